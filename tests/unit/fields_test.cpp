// The fields of "|" lists: FIELDS hands out what STRING::Token gives field by field,
// ListFields the non-empty ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvid/base/fields.h"

namespace {

std::string S(const STRING &s) { return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen); }

STRING Bytes(const std::string &b)
{
    STRING s;
    s.Make(static_cast<int>(b.size()), b.data());
    return s;
}

std::vector<std::string> Walked(const STRING &list, char separator)
{
    std::vector<std::string> out;
    FIELDS fields(list, separator);
    STRING field;
    while (fields.Next(field))
        out.push_back(S(field));
    EXPECT_FALSE(fields.Next(field));
    return out;
}

std::vector<std::string> Tokens(const STRING &list, char separator)
{
    const char seps[2] = {separator, 0};
    std::vector<std::string> out;
    for (int i = 0;; i++) {
        STRING t = list.Token(i, seps);
        if (t.IsNull())
            return out;
        out.push_back(S(t));
    }
}

TEST(Fields, EveryFieldInOrderAsTokenGivesThem)
{
    struct Case {
        std::string list;
        char separator;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", '|', {""}},
        {"one", '|', {"one"}},
        {"a|b;Notes|c", '|', {"a", "b;Notes", "c"}},
        {"|a||b|", '|', {"", "a", "", "b", ""}},
        {"|", '|', {"", ""}},
        {"x;y|z", ';', {"x", "y|z"}},
        {std::string("a|b\0|c", 6), '|', {"a", "b"}},
        {std::string("\0a", 2), '|', {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        STRING list = Bytes(c.list);
        EXPECT_EQ(Walked(list, c.separator), c.fields);
        EXPECT_EQ(Walked(list, c.separator), Tokens(list, c.separator));
    }
    EXPECT_TRUE(Walked(STRING(), '|').empty());
}

TEST(Fields, TheListIsHeldByTheWalk)
{
    STRING list("first|second");
    FIELDS fields(list);
    list = "changed";
    STRING field;
    ASSERT_TRUE(fields.Next(field));
    EXPECT_EQ(S(field), "first");
    ASSERT_TRUE(fields.Next(field));
    EXPECT_EQ(S(field), "second");
    EXPECT_FALSE(fields.Next(field));
    EXPECT_EQ(S(field), "second");
}

TEST(Fields, ListFieldsLeavesOutEmptyOnes)
{
    struct Case {
        STRING list;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {STRING("a||b|"), {"a", "b"}},
        {STRING(), {}},
        {STRING("|"), {}},
        {STRING(""), {}},
        {STRING("readme.txt"), {"readme.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(S(c.list));
        std::vector<std::string> got;
        for (const STRING &f : ListFields(c.list))
            got.push_back(S(f));
        EXPECT_EQ(got, c.fields);
    }
    std::vector<STRING> semi = ListFields("k;v;;w", ';');
    ASSERT_EQ(semi.size(), 3u);
    EXPECT_EQ(S(semi[2]), "w");
}

}  // namespace
