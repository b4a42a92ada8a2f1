// Script text: statements, tokens and the values variables make of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/j4MELLexer.h"
#include "engine/core/j4MELVariable.h"
#include "engine/core/j4StringMap.h"

namespace {

using Strings = std::vector<std::string>;

// The ";" is dropped but blanks and line ends around it stay in the statements. Empty statements
// are kept between semicolons, yet a closing ";" adds none at the end: "a;\nb;" gives two
// statements, ";;a" three.
TEST(j4MELTextTest, StatementsEndAtSemicolonsOutsideQuotes)
{
    const struct {
        const char* text;
        Strings statements;
    } cases[] = {
        {"a;b", {"a", "b"}},
        {"a;\nb;", {"a", "\nb"}},
        {"x \"1;2\" y; z", {"x \"1;2\" y", " z"}},
        {"x '1;2'; z", {"x '1;2'", " z"}},
        {"a\\;b", {"a\\", "b"}},  // a backslash does not protect the ";"
        {";;a", {"", "", "a"}},
        {"", {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(MELSplitStatements(test.text), test.statements) << test.text;
    }
}

TEST(j4MELTextTest, TokensSplitAtBlanksAndEqualsOutsideQuotes)
{
    // "=" separates and is also a token of its own, so "$a=5" gives three tokens, while blanks
    // vanish. Quotes stay part of their token. In the backslash n and t cases the letter is
    // consumed as the separator and the backslash stays on the token before it.
    const struct {
        const char* statement;
        Strings tokens;
    } cases[] = {
        {"$a=5", {"$a", "=", "5"}},
        {"  int\t$i =\r\n 3 ", {"int", "$i", "=", "3"}},
        {"setAttr n.S \"a b=c\"", {"setAttr", "n.S", "\"a b=c\""}},
        {"x 'a \"b' c", {"x", "'a \"b' c"}},  // each quote of the other kind keeps it open
        {"x \"it's\" y z", {"x", "\"it's\" y z"}},
        {"a\\nb c", {"a\\", "b", "c"}},  // backslash n separates like a line end
        {"a\\tb", {"a\\", "b"}},
        {"a\\ab", {"a\\ab"}},  // alert is no separator
        {"a\\\"b c", {"a\\\"b", "c"}},  // an escaped quote opens nothing
        {"\"a\\\"b\" c", {"\"a\\\"b\"", "c"}},
        {"", {}},
    };
    // MELTokenize must replace the contents of the vector, not append to it. The stale entry tests
    // this for the first case, and each later case inherits the tokens of the one before.
    std::vector<std::string> tokens{"left over"};
    for (const auto& test : cases) {
        MELTokenize(test.statement, tokens);
        EXPECT_EQ(tokens, test.tokens) << test.statement;
    }
}

TEST(j4MELTextTest, VariablesTakeTheirValueFromTextAndKind)
{
    using V = j4MELVariable;
    // The wanted kind converts the value where it can. A vector becomes a number through its
    // length, so <<3,4,0>> gives sqrt(9 + 16) = 5, and a single number fills all three parts of a
    // vector. Fractions are cut off for an int, and a value too large for 32 bits stops at
    // 2147483647. Text that cannot be read as a value leaves KindNone, whatever was wanted.
    const struct {
        const char* text;
        std::int32_t wanted;
        std::int32_t kind;
        const char* printed;
    } cases[] = {
        {"3", V::KindInt, V::KindInt, "3"},
        {"2.5", V::KindFloat, V::KindFloat, "2.500000"},
        {"<<1,2,3>>", V::KindVector, V::KindVector, "1.000000 2.000000 3.000000"},
        {"\"ab\"", V::KindString, V::KindString, "ab"},
        {"2.5", V::KindNone, V::KindFloat, "2.500000"},  // an assignment takes the value's kind
        {"7", V::KindNone, V::KindInt, "7"},
        {"abc", V::KindNone, V::KindNone, ""},
        {"-1", V::KindFloat, V::KindNone, ""},  // a sign starts no number
        {"abc", V::KindInt, V::KindNone, ""},
        {"", V::KindString, V::KindString, ""},
        {"2.75", V::KindInt, V::KindInt, "2"},
        {"\"12x\"", V::KindInt, V::KindInt, "12"},
        {"\"1.5\"", V::KindFloat, V::KindFloat, "1.500000"},
        {"<<3,4,0>>", V::KindInt, V::KindInt, "5"},
        {"<<3,4,0>>", V::KindFloat, V::KindFloat, "5.000000"},
        {"4", V::KindString, V::KindString, "4"},
        {"4.5", V::KindString, V::KindString, "4.500000"},
        {"<<1,2,3>>", V::KindString, V::KindString, "1.000000 2.000000 3.000000"},
        {"2", V::KindVector, V::KindVector, "2.000000 2.000000 2.000000"},
        {"\"1 2 3\"", V::KindVector, V::KindVector, "1.000000 2.000000 3.000000"},
        {"\"9\"", V::KindVector, V::KindVector, "9.000000 9.000000 9.000000"},
        {"<<1,2,3;4,5,6>>", V::KindNone, V::KindVectorList, ""},
        {"99999999999", V::KindInt, V::KindInt, "2147483647"},
    };
    for (const auto& test : cases) {
        const j4MELVariable v(test.text, test.wanted);
        EXPECT_EQ(v.Kind, test.kind) << test.text << " as " << test.wanted;
        EXPECT_EQ(v.ToString(), test.printed) << test.text << " as " << test.wanted;
    }
    // A float variable fills IntValue too, with the fraction cut off.
    EXPECT_EQ(j4MELVariable("2.5", V::KindFloat).IntValue, 2);
}

TEST(j4MELTextTest, StringMapIgnoresCaseAndReplaces)
{
    j4StringMap<int> map;
    map.Insert("setAttr", 1);
    map.Insert("play", 2);
    // An assertion, because the next line dereferences the result.
    ASSERT_NE(map.Find("SETATTR"), nullptr);
    EXPECT_EQ(*map.Find("SETATTR"), 1);
    map.Insert("SetAttr", 3);
    // The differently spelled key replaced the value 1 with 3 and added no entry, so the count
    // covers setAttr and play only.
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(*map.Find("setattr"), 3);
    EXPECT_TRUE(map.Remove("PLAY"));
    // Remove reports whether it found the key, so a second removal returns false.
    EXPECT_FALSE(map.Remove("play"));
    EXPECT_EQ(map.Find("play"), nullptr);
    // A null key is allowed and simply finds nothing.
    EXPECT_EQ(map.Find(nullptr), nullptr);
}

}  // namespace
