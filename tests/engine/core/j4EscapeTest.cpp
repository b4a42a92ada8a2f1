/*
 * Checks that escaping and unescaping text undo each other. Two helpers size the output buffer for
 * the worst case, fill it with '#' so that a missing terminator shows up as a wrong length, and
 * compare the returned count with strlen. The tests feed them literal pairs, odd backslashes and a
 * worst-case string.
 */
#include "engine/core/j4Escape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Escape(const std::string& in)
{
    std::vector<char> out(2 * in.size() + 1, '#');
    const int n = EscapeString(out.data(), in.c_str());
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(out.data()));
    return out.data();
}

std::string Unescape(const std::string& in)
{
    std::vector<char> out(in.size() + 1, '#');
    const int n = UnescapeString(out.data(), in.c_str());
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(out.data()));
    return out.data();
}

TEST(j4EscapeTest, EscapesEveryCharacterOfTheTableAndNothingElse)
{
    struct Case {
        std::string plain;
        std::string escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"a = b * 2;", "a = b * 2;"},
        {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
        {"say \"hi\" it's ok?", "say \\\"hi\\\" it\\'s ok\\?"},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {"line1\nline2\r\n", "line1\\nline2\\r\\n"},
        {"\x01\xF3", "\x01\xF3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escape(c.plain), c.escaped);
        // The same pair is run backwards, so an escape that cannot be undone fails here.
        EXPECT_EQ(Unescape(c.escaped), c.plain);
    }
}

TEST(j4EscapeTest, UnescapeTakesUnknownLettersAsThemselvesAndDropsATrailingBackslash)
{
    EXPECT_EQ(Unescape("\\q"), "q");
    EXPECT_EQ(Unescape("end\\"), "end");
    // Three backslashes: the first two make one, the third has nothing after it and is dropped.
    EXPECT_EQ(Unescape("\\\\\\"), "\\");
    EXPECT_EQ(Unescape("\\?\\'\\\""), "?'\"");
}

TEST(j4EscapeTest, WorstCaseFitsTwiceTheLengthPlusOne)
{
    const std::string plain(100, '\\');
    const std::string escaped = Escape(plain);
    EXPECT_EQ(escaped.size(), 200u);
    EXPECT_EQ(Unescape(escaped), plain);
}

}  // namespace
