// The catalogue's lists and voices, and that every pass name is one the
// school knows byte for byte.
#include <gtest/gtest.h>

#include "game/frontend/GLearnCatalogue.h"
#include "game/school/GEscuelaParams.h"

namespace {

TEST(LearnCatalogue, ListsAndVoicesByCategory)
{
    struct Case {
        std::int32_t category;
        std::size_t rows;
        const char* first;
        std::int32_t voice;
        const char* blank;
    };
    const Case kCases[] = {
        {0, 13, "Belmontina", 0x400001, " "}, {1, 1, "Picar", 0x400004, ""}, {2, 1, "Clavar", 0x400000, ""},
        {3, 15, "Vuelta", 0x400003, ""},      {4, 1, "Matar", 0x400002, ""},
    };
    for (const Case& c : kCases) {
        const auto names = LearnCatalogue::PassNames(c.category);
        // Stops before the first name is read, since a list of the wrong length might be empty.
        ASSERT_EQ(names.size(), c.rows) << c.category;
        EXPECT_STREQ(names[0], c.first) << c.category;
        EXPECT_EQ(LearnCatalogue::CategoryVoice(c.category), c.voice) << c.category;
        EXPECT_STREQ(LearnCatalogue::BlankRowText(c.category), c.blank) << c.category;
        for (const char* name : names) {
            // The banner of a made-up name serves as the mark for unknown, so the test need not
            // know its value. One wrong byte in a list would give that same banner.
            EXPECT_NE(PaseNameToBanner(name), PaseNameToBanner("no such pass")) << name;
            EXPECT_FALSE(LearnCatalogue::IsBlankRow(name)) << name;
        }
    }
    // The accented letter is the single byte 0xF3, not a two-byte UTF-8 sequence.
    EXPECT_STREQ(LearnCatalogue::PassNames(0)[12], "Ver\xF3nica");
    EXPECT_TRUE(LearnCatalogue::PassNames(5).empty());
    EXPECT_TRUE(LearnCatalogue::PassNames(-1).empty());
    // An unknown category has no passes but still gets a voice, that of category 0.
    EXPECT_EQ(LearnCatalogue::CategoryVoice(7), 0x400001);
    EXPECT_TRUE(LearnCatalogue::IsBlankRow(" "));
    EXPECT_TRUE(LearnCatalogue::IsBlankRow(""));
    // Only an empty text or exactly one space counts as blank. Two spaces are treated as a name.
    EXPECT_FALSE(LearnCatalogue::IsBlankRow("  "));
}

}  // namespace
