// Small fixtures of the order-form tests: tables from "key=value" lines, a language table,
// and a question that records what it was asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "corvid/base/stringarray.h"
#include "setup/core/orderdata.h"

namespace ordertest {

inline std::string S(const STRING &s)
{
    return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen);
}

// Fills a table; a line "key" without "=" leaves the key NULL.
inline void Fill(STRINGARRAY &table, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            table.Get(line.c_str());
            continue;
        }
        *table.Get(line.substr(0, eq).c_str()) = line.substr(eq + 1).c_str();
    }
}

// Texts by number; a number not in the table reads as "<number>".
inline ORDERTEXTS Texts(const std::map<int, std::string> &table)
{
    return [table](int number) {
        auto it = table.find(number);
        return it == table.end() ? STRING(("<" + std::to_string(number) + ">").c_str()) : STRING(it->second.c_str());
    };
}

// Records every question and answers from a list (then No).
struct ASKED {
    std::vector<std::string> Questions;
    std::vector<int> Answers;

    ORDERASK Ask()
    {
        return [this](const STRING &question) {
            size_t i = Questions.size();
            Questions.push_back(S(question));
            return i < Answers.size() ? Answers[i] : 0;
        };
    }
};

}  // namespace ordertest
