// Numbers in RIREZI.INI, the torero's parameter table and its reading, and
// the corrida's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "framework/GIniFile.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/corrida/GCorridaSettings.h"
#include "game/corrida/GDecimalText.h"
#include "testkit/TempDir.h"

// The actor contracts are declarations only; their headers must stand alone.
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullFightCommon.h"
#include "game/corrida/GCorridaActorFactory.h"
#include "game/corrida/GPicadorBullFightEvent.h"

namespace {

// Runs the number reader alone first, then the parameter table on its built-in texts, then the
// table and the settings on small INI files written for each case. The order follows the data:
// text becomes a number, numbers and names become clip records, and records depend on the rows
// before them. The table tests share one row numbering, used alike for raw texts, row kinds and
// decoded clips. A table keeps what it has read, so tests that need defaults start from a fresh
// one. Floats are compared exactly throughout.
TEST(DecimalText, LongestLeadingNumber)
{
    struct Case {
        const char* text;
        float value;
        // Not the float cut down: the integer reading stops at the first character after the
        // digits, so "2E-1" is 0.2 as a float but 2 as an integer, and "  +2.5e1x" is 25 and 2.
        std::int32_t integer;
    };
    // A result that does not fit becomes 0 instead of being clamped. "1e999" is 0 as a float yet 1
    // as an integer, while "99999999999" is 1e11 as a float yet 0 as an integer. The last two
    // texts sit on either side of the int32 limits: -2147483648 still fits, 2147483648 does not.
    // Hex, "inf" and "nan" count as no more than their leading decimal digits, which gives 0.
    const Case cases[] = {
        {"1.0f", 1.0f, 1},         {"16.9", 16.9f, 16},     {"-0.12f", -0.12f, 0},  {"  +2.5e1x", 25.0f, 2},
        {".5", 0.5f, 0},           {"5.", 5.0f, 5},         {".", 0.0f, 0},         {"-", 0.0f, 0},
        {"1e", 1.0f, 1},           {"1e+", 1.0f, 1},        {"2E-1", 0.2f, 2},      {"abc", 0.0f, 0},
        {"", 0.0f, 0},             {"0x10", 0.0f, 0},       {"inf", 0.0f, 0},       {"nan", 0.0f, 0},
        {"-infinity", 0.0f, 0},    {"1e999", 0.0f, 1},      {"-1e39", 0.0f, -1},    {"3e38", 3e38f, 3},
        {"\t\n7", 7.0f, 7},        {"99999999999", 1e11f, 0}, {"-2147483648", -2147483648.0f, INT32_MIN},
        {"2147483648", 2147483648.0f, 0},
    };
    for (const Case& c : cases) {
        // Exact equality also rules out a NaN result, since NaN compares unequal to everything, so
        // the "nan" text must really come back as 0.
        EXPECT_EQ(DecimalFloat(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(DecimalInt(c.text), c.integer) << '"' << c.text << '"';
    }
}

// One expected record. The row is the index into the decoded clips themselves, not a position in
// this list, which starts at row 10.
struct ExpectedClip {
    std::size_t row;
    // An empty string means the row must decode with hasName false; row 62 is the one such entry.
    const char* name;
    float f1, f2;  // -1 for the still-standing rows, which carry no numbers
};

// The torero's records as his own description gives them, kept apart from the
// table's default texts.
const ExpectedClip kExpected[] = {
    {10, "Olivo", 0.5f, 0.9f},
    {11, "Cogida_Front", 0.5f, 0.9f},
    {12, "Cogida_Back", 0.5f, 0.9f},
    {13, "Cogida_Right", 0.5f, 0.9f},
    {14, "Cogida_Left", 0.5f, 0.9f},
    {15, "Capote_Right", -1.0f, -1.0f},
    {16, "Capote_Left", -1.0f, -1.0f},
    {17, "Capote_Back", -1.0f, -1.0f},
    {18, "Capote_Back", -1.0f, -1.0f},
    {19, "Walk_Capote_Forward", 0.002f, 0.03487f},
    {20, "Walk_Capote_Backward", 0.002f, 0.02093f},
    {21, "Walk_Capote_Right", 0.002f, 0.016f},
    {22, "Walk_Capote_Left", 0.002f, 0.016f},
    {23, "Walk_Capote_Back_Forward", 0.002f, 0.03487f},
    {24, "Walk_Capote_Back_Backward", 0.002f, 0.02093f},
    {25, "Walk_Capote_Back_Right", 0.002f, 0.016f},
    {26, "Walk_Capote_Back_Left", 0.002f, 0.016f},
    {27, "Run_Capote_Forward", 0.008f, 0.11f},
    {28, "Run_Capote_Backward", 0.0085f, 0.11f},
    {29, "Run_Capote_Right", 0.005f, 0.0316f},
    {30, "Run_Capote_Left", 0.005f, 0.0316f},
    {31, "Walk_Capote_Right", 0.05f, 0.05f},
    {32, "Walk_Capote_Left", 0.05f, 0.05f},
    {33, "Veronica_Right", 0.5f, 0.75f},
    {34, "Veronica_Left", 0.5f, 0.75f},
    {35, "Belmontina_Right", 0.5f, 0.8f},
    {36, "Belmontina_Left", 0.5f, 0.8f},
    {37, "Navarra_Right", 0.5f, 0.8f},
    {38, "Navarra_Left", 0.5f, 0.8f},
    {39, "Chicuelina_Right", 0.5f, 0.8f},
    {40, "Chicuelina_Left", 0.5f, 0.8f},
    {41, "Gaonera_Right", 0.5f, 0.8f},
    {42, "Gaonera_Left", 0.5f, 0.8f},
    {43, "Delantal_Right", 0.5f, 0.8f},
    {44, "Delantal_Left", 0.5f, 0.8f},
    {45, "Larga_Cordobesa_Right", 0.5f, 0.8f},
    {46, "Larga_Cordobesa_Left", 0.5f, 0.8f},
    {47, "Larga_Right", 0.5f, 0.8f},
    {48, "Larga_Left", 0.5f, 0.8f},
    {49, "Farol_Right", 0.5f, 0.8f},
    {50, "Farol_Left", 0.5f, 0.8f},
    {51, "Portagayola_Right", 0.5f, 0.8f},
    {52, "Portagayola_Left", 0.5f, 0.8f},
    {53, "Capotazo_Right", 0.5f, 0.8f},
    {54, "Capotazo_Left", 0.5f, 0.8f},
    {55, "Cite_Capote_Right", 0.5f, 0.8f},
    {56, "Cite_Capote_Left", 0.5f, 0.8f},
    {57, "Cite_Capote_Back", 0.5f, 0.8f},
    {58, "Mariposa_Right", 0.5f, 0.8f},
    {59, "Mariposa_Left", 0.5f, 0.8f},
    {60, "Quite_Right", 0.5f, 0.8f},
    {61, "Quite_Left", 0.5f, 0.8f},
    {62, "", 0.01f, 0.04f},
    {63, "Banderillas_Neutro", -1.0f, -1.0f},
    {64, "Walk_Banderillas_Forward_Alone", 0.002f, 0.03487f},
    {65, "Walk_Banderillas_Backward", 0.002f, 0.02093f},
    {66, "Walk_Banderillas_Right", 0.002f, 0.016f},
    {67, "Walk_Banderillas_Left", 0.002f, 0.016f},
    {68, "Run_Banderillas_Forward_Alone", 0.011f, 0.12f},
    {69, "Run_Banderillas_Backward", 0.0105f, 0.091f},
    {70, "Run_Banderillas_Right", 0.01f, 0.1f},
    {71, "Run_Banderillas_Left", 0.01f, 0.1f},
    {72, "Walk_Banderillas_Forward", 0.002f, 0.03487f},
    {73, "Walk_Banderillas_Backward", 0.002f, 0.02093f},
    {74, "Walk_Banderillas_Right", 0.002f, 0.016f},
    {75, "Walk_Banderillas_Left", 0.002f, 0.016f},
    {76, "Run_Banderillas_Forward", 0.011f, 0.12f},
    {77, "Run_Banderillas_Backward", 0.011f, 0.091f},
    {78, "Run_Banderillas_Right", 0.016f, 0.14f},
    {79, "Run_Banderillas_Left", 0.016f, 0.14f},
    {80, "Banderillas_Right_Low", 0.8f, 0.11f},
    {81, "Banderillas_Right_Medium", 0.75f, 0.1f},
    {82, "Banderillas_Right_High", 0.75f, 0.1f},
    {83, "Banderillas_Left_Low", 0.8f, 0.11f},
    {84, "Banderillas_Left_Medium", 0.75f, 0.1f},
    {85, "Banderillas_Left_High", 0.75f, 0.1f},
    {86, "Cite_Banderillas_Right", 0.5f, 0.7f},
    {87, "Cite_Banderillas_Pie_Right", 0.5f, 0.7f},
    {88, "Cite_Banderillas_Salto_Right", 0.5f, 0.7f},
    {89, "Cite_Banderillas_Left", 0.5f, 0.7f},
    {90, "Cite_Banderillas_Pie_Left", 0.5f, 0.7f},
    {91, "Cite_Banderillas_Salto_Left", 0.5f, 0.7f},
    {92, "Walk_Muleta_Right_Forward", 0.02f, 0.03487f},
    {93, "Walk_Muleta_Left_Forward", 0.02f, 0.02093f},
    {94, "Walk_Muleta_Right_Backward", 0.02f, 0.02093f},
    {95, "Walk_Muleta_Left_Backward", 0.02f, 0.02093f},
    {96, "Walk_Muleta_Right_Right", 0.02f, 0.016f},
    {97, "Walk_Muleta_Left_Right", 0.02f, 0.016f},
    {98, "Walk_Muleta_Right_Left", 0.02f, 0.016f},
    {99, "Walk_Muleta_Left_Left", 0.02f, 0.016f},
    {100, "Run_Muleta_Right_Forward", 0.011f, 0.12f},
    {101, "Run_Muleta_Left_Forward", 0.011f, 0.12f},
    {102, "Run_Muleta_Right_Backward", 0.011f, 0.061f},
    {103, "Run_Muleta_Left_Backward", 0.011f, 0.061f},
    {104, "Run_Muleta_Right_Right", 0.005f, 0.0316f},
    {105, "Run_Muleta_Left_Right", 0.005f, 0.0316f},
    {106, "Run_Muleta_Right_Left", 0.005f, 0.0316f},
    {107, "Run_Muleta_Left_Left", 0.005f, 0.0316f},
    {108, "Vuelta_Right", 1.0f, 0.8f},
    {109, "Vuelta_Left", 1.0f, 0.8f},
    {110, "Telefono_Right", 1.0f, 0.8f},
    {111, "Telefono_Left", 1.0f, 0.8f},
    {112, "Derechazo", 0.45f, 0.8f},
    {113, "Natural", 0.45f, 0.8f},
    {114, "Testud_Left", 1.0f, 0.8f},
    {115, "Testud_Left", 1.0f, 0.8f},
    {116, "Desprecio", 0.3f, 0.8f},
    {117, "Desprecio", 0.3f, 0.8f},
    {118, "Tiron_Right", 0.5f, 0.8f},
    {119, "Pedresina", 0.4f, 0.8f},
    {120, "Pedresina", 0.4f, 0.8f},
    {121, "Doblon_Right", 0.3f, 0.8f},
    {122, "Doblon_Left", 0.3f, 0.8f},
    {123, "Abanico_Right", 1.0f, 0.8f},
    {124, "Abanico_Left", 1.0f, 0.8f},
    {125, "Doblon_Pecho_Right", 0.15f, 0.8f},
    {126, "Doblon_Pecho_Left", 0.2f, 0.8f},
    {127, "Pecho_Right", 0.2f, 0.8f},
    {128, "Pecho_Left", 0.2f, 0.8f},
    {129, "Molinete_Right", 0.2f, 0.8f},
    {130, "Molinete_Left", 0.2f, 0.8f},
    {131, "Trincherazo", 0.12f, 0.8f},
    {132, "Trincherazo", 0.12f, 0.8f},
    {133, "Kikiriki", 0.10f, 0.8f},
    {134, "Kikiriki", 0.10f, 0.8f},
    {135, "Desarme_Right", 0.5f, 0.8f},
    {136, "Desarme_Left", 0.5f, 0.8f},
    {137, "Cogida_Atras_Front", 0.5f, 0.9f},
    {138, "Cogida_Atras_Back", 0.5f, 0.9f},
    {139, "Cogida_Atras_Right", 0.5f, 0.9f},
    {140, "Cogida_Atras_Left", 0.5f, 0.9f},
};

// Decodes a table that has read no file, so a changed default text shows up here as a mismatch
// against the separate list above.
TEST(DAvezodParamTable, DefaultsDecodeToTheToreroRecords)
{
    const DAvezodParamTable table;
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kEstabilizeSpeed), 1.0f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kBurladeroMinDist), 2.0f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kBurladeroAngle), 0.6f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kBarreraMinDist), 1.5f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kBarreraAngle), 0.4f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kMuerteRadius), 0.5f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kMuerteAngle), 0.5f);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kTrapoDist), -0.12f);
    // The loss has its own accessor because it is a bounded whole number; the file cases further
    // down show it held between 0 and 100.
    EXPECT_EQ(table.LifeDec(), 16);
    EXPECT_EQ(table.Scalar(DAvezodParamTable::kLocatorSpeed), 1.4f);

    const auto clips = table.DecodeClips();
    // Rows 10 to 140 inclusive make 140 - 10 + 1 = 131 entries, so a line dropped from the list
    // stops the test instead of quietly going unchecked.
    ASSERT_EQ(std::size(kExpected), 131u);
    for (const ExpectedClip& e : kExpected) {
        const DAvezodParamClip& c = clips[e.row];
        const bool named = *e.name != '\0';
        EXPECT_EQ(c.hasName, named) << e.row;
        EXPECT_EQ(c.name, e.name) << e.row;
        // Rows marked -1 (15 to 18 and 63) are checked for their name alone; whatever numbers the
        // decoder leaves in them is not part of the contract tested here.
        if (e.f1 >= 0.0f) {
            EXPECT_EQ(c.f1, e.f1) << e.row;
            EXPECT_EQ(c.f2, e.f2) << e.row;
        }
    }
    // The kind depends on the row number alone, so no table is needed. The rows picked are at the
    // edges: 9 is the last scalar before the clips, 62 has two numbers but no name, and its
    // neighbours 63 and 64 are a bare name and a full record.
    EXPECT_EQ(DAvezodParamTable::KindOf(15), DAvezodParamTable::Kind::Name);
    EXPECT_EQ(DAvezodParamTable::KindOf(63), DAvezodParamTable::Kind::Name);
    EXPECT_EQ(DAvezodParamTable::KindOf(62), DAvezodParamTable::Kind::Knees);
    EXPECT_EQ(DAvezodParamTable::KindOf(64), DAvezodParamTable::Kind::Record);
    EXPECT_EQ(DAvezodParamTable::KindOf(9), DAvezodParamTable::Kind::Scalar);
}

// Gives each test its own temporary folder, as the framework builds a new fixture object per test,
// so no INI file carries over from one test to another.
class ParamIni : public ::testing::Test {
protected:
    // Writes the given lines under [RIREZI] and returns the file's path. The name is fixed, so a
    // second call in the same test replaces the earlier file. Callers end each line with \r\n
    // themselves.
    std::string Ini(const std::string& rirezi)
    {
        // Another section comes first, so the reader has to find its own section and not simply
        // take the first keys in the file.
        return dir.Write("RIREZI.INI", "[GENERAL]\r\nTESTMODE=1\r\n[RIREZI]\r\n" + rirezi);
    }
    testkit::TempDir dir;
};

TEST_F(ParamIni, ValuesFromTheFile)
{
    // Rows 33 VERONICA_RIGHT, 34 VERONICA_LEFT, 35 BELMONTINA_RIGHT and so
    // on; each case sets a few rows and reads what they decode to.
    struct Row {
        std::size_t row;
        bool hasName;
        const char* name;
        float f1, f2;
    };
    struct Case {
        const char* what;
        const char* text;
        // May be empty, as in the negative loss case, where only the two scalars below are
        // checked.
        std::vector<Row> rows;
        // Compared in every case, so a text that sets neither scalar must still give the defaults,
        // 16 and 1.0.
        std::int32_t lifeDec;
        float stabilize;
    };
    // Clips decode in row order and a missing field is taken from the row before. With
    // "V,0.25,0.5" in row 33 and "W,3" in row 34, row 34 becomes W, 3, 0.5. Row 10 has no clip
    // before it, so its missing numbers are 0. A value that is present but not a number does
    // replace the default: LIFE_DEC=abc gives 0, not 16. LIFE_DEC=1e30 gives 100, so the exponent
    // counts before the limit is applied; the leading digits alone would give 1.
    const Case cases[] = {
        {"numbers with and without f", "veronica_right=V,1.0f,2\r\nLIFE_DEC=16.9\r\nESTABILIZESPEED=2.5f\r\n",
         {{33, true, "V", 1.0f, 2.0f}}, 16, 2.5f},
        {"not numbers", "VERONICA_RIGHT=V,abc,nan\r\nLIFE_DEC=abc\r\nESTABILIZESPEED=inf\r\n",
         {{33, true, "V", 0.0f, 0.0f}}, 0, 0.0f},
        {"out of range", "VERONICA_RIGHT=V,1e999,-1e999\r\nLIFE_DEC=1e30\r\n", {{33, true, "V", 0.0f, 0.0f}}, 100,
         1.0f},
        {"negative loss", "LIFE_DEC=-5\r\n", {}, 0, 1.0f},
        {"a bare name keeps the numbers before it", "VERONICA_RIGHT=V,0.25,0.5\r\nVERONICA_LEFT=W\r\n",
         {{33, true, "V", 0.25f, 0.5f}, {34, true, "W", 0.25f, 0.5f}}, 16, 1.0f},
        {"one number sets f1 only", "VERONICA_RIGHT=V,0.25,0.5\r\nVERONICA_LEFT=W,3\r\n",
         {{34, true, "W", 3.0f, 0.5f}}, 16, 1.0f},
        // Empty fields are skipped: the first number left becomes the name
        // and what is missing is kept from the row before (row 33's
        // defaults "Veronica_Right,0.5f,0.75f").
        {"empty fields are skipped", "VERONICA_LEFT=,,0.125\r\n", {{34, true, "0.125", 0.5f, 0.75f}}, 16, 1.0f},
        {"a leading comma", "VERONICA_LEFT=,2,4\r\n", {{34, true, "2", 4.0f, 0.75f}}, 16, 1.0f},
        {"empty keeps the row before", "VERONICA_LEFT=\r\n", {{34, true, "Veronica_Right", 0.5f, 0.75f}}, 16,
         1.0f},
        {"a missing name keeps the one before", "VERONICA_RIGHT=V,1,2\r\nVERONICA_LEFT=,,\r\n",
         {{34, true, "V", 1.0f, 2.0f}}, 16, 1.0f},
        {"KNEES keeps its two numbers", "", {{62, false, "", 0.01f, 0.04f}, {63, true, "Banderillas_Neutro", 0.0f, 0.0f}}, 16,
         1.0f},
        {"the first clip row may lack numbers", "OLIVO=O\r\n", {{10, true, "O", 0.0f, 0.0f}}, 16, 1.0f},
        {"extra fields are ignored", "OLIVO=O,1,2,3\r\n", {{10, true, "O", 1.0f, 2.0f}}, 16, 1.0f},
        {"unknown keys are ignored", "NOT_A_KEY=x\r\nOLIVO=O,1,2\r\n", {{10, true, "O", 1.0f, 2.0f}}, 16, 1.0f},
    };
    for (const Case& c : cases) {
        // A new table for each case, because values read from one file would otherwise stay in
        // force for the next.
        DAvezodParamTable table;
        // Must succeed even when the section holds no keys, as in the KNEES case, or holds an
        // unknown one; the section's presence is enough.
        ASSERT_TRUE(table.ReadFile(Ini(c.text))) << c.what;
        const auto clips = table.DecodeClips();
        for (const Row& r : c.rows) {
            EXPECT_EQ(clips[r.row].hasName, r.hasName) << c.what;
            EXPECT_EQ(clips[r.row].name, r.name) << c.what;
            // Row 63 is a bare name, so the zeros listed for it are only fillers and are not
            // compared.
            if (r.row != 63) {
                EXPECT_EQ(clips[r.row].f1, r.f1) << c.what;
                EXPECT_EQ(clips[r.row].f2, r.f2) << c.what;
            }
        }
        EXPECT_EQ(table.LifeDec(), c.lifeDec) << c.what;
        EXPECT_EQ(table.Scalar(DAvezodParamTable::kEstabilizeSpeed), c.stabilize) << c.what;
    }
}

TEST_F(ParamIni, AValueReadOnceStaysForLaterReads)
{
    // One table serves all the reads below; what each read leaves behind is the thing under test,
    // so their order matters.
    DAvezodParamTable table;
    EXPECT_FALSE(table.ReadFile(dir.File("RIREZI.INI")));  // no file: defaults
    // A failed read must not create the file either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("RIREZI.INI")));
    // Value gives the row's raw text, before any splitting into name and numbers.
    EXPECT_STREQ(table.Value(10), "Olivo,0.5f,0.9f");

    const std::string path = Ini("OLIVO=First,1,1\r\nCOGIDA_BACK=Back,2,2\r\n");
    // Taken before the read, so that the comparison after it can show any rewriting of the file.
    const std::string bytes = testkit::ReadBytes(path);
    ASSERT_TRUE(table.ReadFile(path));
    EXPECT_EQ(testkit::ReadBytes(path), bytes);  // read-only: the file is not rewritten
    // The new file leaves out COGIDA_BACK. Row 10 must take the new text while row 12 keeps
    // "Back,2,2" from the first file and does not fall back to its default.
    dir.Write("RIREZI.INI", "[RIREZI]\r\nOLIVO=Second,3,3\r\n");
    ASSERT_TRUE(table.ReadFile(path));
    EXPECT_STREQ(table.Value(10), "Second,3,3");
    EXPECT_STREQ(table.Value(12), "Back,2,2");
    dir.Write("RIREZI.INI", "[GENERAL]\r\nX=1\r\n");
    // A file without the section gives the same false as no file at all, and the rows keep their
    // values.
    EXPECT_FALSE(table.ReadFile(path));  // no section
    EXPECT_STREQ(table.Value(12), "Back,2,2");
}

// Unlike the torero's table, a tercio time that is not a positive number leaves the default in
// place: 0, -3, "abc" and the overflowing 1e999 all keep 5, 4 or 7 minutes.
TEST_F(ParamIni, CorridaSettings)
{
    struct Case {
        const char* text;
        std::int32_t cheat;
        float t1, t2, t3;
        bool test;
    };
    // Small positive times are accepted as they are, such as 0.05, and "9min" reads as 9. The
    // cheat level is a whole number, so 2.9 gives 2 and 99999999999, too large for it, gives 0.
    // Any nonzero test mode, including -1, turns it on, while "x" reads as 0 and leaves it off.
    // Keys match in upper, lower or mixed case.
    const Case cases[] = {
        {"", 0, 5.0f, 4.0f, 7.0f, false},
        {"CHEATCODELEVEL=4\r\nTIME_TERCIO2=2.5\r\nTESTMODE=7\r\n", 4, 5.0f, 2.5f, 7.0f, true},
        {"cheatcodelevel=2.9\r\ntime_tercio1=0.05\r\nTestMode=0\r\n", 2, 0.05f, 4.0f, 7.0f, false},
        {"TIME_TERCIO1=0\r\nTIME_TERCIO2=-3\r\nTIME_TERCIO3=1e999\r\n", 0, 5.0f, 4.0f, 7.0f, false},
        {"TIME_TERCIO3=abc\r\nTESTMODE=x\r\nCHEATCODELEVEL=99999999999\r\n", 0, 5.0f, 4.0f, 7.0f, false},
        {"TIME_TERCIO3=9min\r\nTESTMODE=-1\r\n", 0, 5.0f, 4.0f, 9.0f, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write("RIREZI.INI", std::string("[General]\r\n") + c.text);
        GIniFile ini(path.c_str(), true);
        GCorridaSettings settings;
        // Both start away from their defaults, so the cases that expect 0 and false prove that
        // ReadConfig resets them even when the keys are absent.
        settings.cheatLevel = 3;
        settings.testMode = true;
        // Succeeds for every case, including an empty section and values that are all turned down.
        EXPECT_TRUE(settings.ReadConfig(ini));
        EXPECT_EQ(settings.cheatLevel, c.cheat) << c.text;
        // The array is indexed by tercio number, so the three times are in elements 1 to 3.
        EXPECT_EQ(settings.tercioMinutes[1], c.t1) << c.text;
        EXPECT_EQ(settings.tercioMinutes[2], c.t2) << c.text;
        EXPECT_EQ(settings.tercioMinutes[3], c.t3) << c.text;
        EXPECT_EQ(settings.testMode, c.test) << c.text;
    }
}

}  // namespace
