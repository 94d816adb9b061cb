// Collects the assertion reports raised while a test runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "corvid/base/arvex.h"

struct Report {
    std::string Condition;
    std::string File;
    std::string Info;
};

class ReportCapture {
public:
    ReportCapture()
    {
        std::lock_guard<std::mutex> guard(Mutex());
        Log().clear();
        SetAssertHook(&Record);
    }
    ~ReportCapture() { SetAssertHook(nullptr); }
    ReportCapture(const ReportCapture &) = delete;
    ReportCapture &operator=(const ReportCapture &) = delete;

    std::vector<Report> Take()
    {
        std::lock_guard<std::mutex> guard(Mutex());
        std::vector<Report> r;
        r.swap(Log());
        return r;
    }

    // "condition|info" of every report, in order, then forgotten.
    std::vector<std::string> Summary()
    {
        std::vector<std::string> s;
        for (const Report &r : Take())
            s.push_back(r.Condition + "|" + r.Info);
        return s;
    }

private:
    static std::mutex &Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Report> &Log()
    {
        static std::vector<Report> log;
        return log;
    }
    static void Record(const char *condtext, const char *file, int line, const char *info)
    {
        std::lock_guard<std::mutex> guard(Mutex());
        Log().push_back({condtext ? condtext : "", file ? file : "", info ? info : "<null>"});
    }
};
