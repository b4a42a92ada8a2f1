// The graph file streams: exact bytes of the binary and text forms, the text
// reader's look-ahead, and every value type through every form.
#include "engine/core/j4GraphStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4BinaryGraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Quaternion.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// A node that calls itself a camera, for the base section of the examples.
class FakeCamera : public j4Base {
public:
    // The type name is what the base section opens with, so the expected bytes and lines below
    // carry j4Camera although the node is no real camera.
    const char* GetTypeName() const override { return "j4Camera"; }
};

// An enumeration value is an index into this table, which ends at the null entry: 2 is written as
// Cubic and 0 as Open, while 3 falls on the terminator and has no name.
const char* const kModes[] = {"Open", "Closed", "Cubic", nullptr};
// Bit i of a flag set stands for entry i: 5 has bits 0 and 2 set and is written A|C, and 0 is
// written NULL. Bit 3 lands on the null entry, so 8 has no words.
const char* const kBits[] = {"A", "B", "C", nullptr};

using WriteFn = std::function<void(j4GraphWriter&)>;

// Runs write on a new writer that OpenGraphWriter picks by the extension of fileName, then returns
// the bytes of the file. A write that answers false is not noticed here, so a caller that cares
// keeps the answer itself. If no writer opens, the expectation fails and an empty string comes
// back.
std::string Written(const char* fileName, const WriteFn& write)
{
    testkit::TempDir dir;
    const std::string path = dir.File(fileName);
    {
        // The inner scope destroys the writer before the file is read; output still buffered in an
        // open writer could be missing from the bytes compared.
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        EXPECT_TRUE(writer);
        if (!writer) {
            return {};
        }
        write(*writer);
    }
    return testkit::ReadBytes(path);
}

// The extension alone selects the form, so the same WriteFn can be run through either.
std::string Binary(const WriteFn& write) { return Written("values.znb", write); }
std::string Text(const WriteFn& write) { return Written("values.zna", write); }

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned char because a plain char may be signed: 0xFE would then be negative and
    // give a negative index. As unsigned it gives digits[15] and digits[14], FE.
    for (unsigned char c : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Expected strings list bytes in file order, low byte first. Names take no room in this form:
// Translate with (1, 2, 3) is just three 4-byte floats, 1.0f being 3F800000 and so stored as 00 00
// 80 3F. A string is a 4-byte length and its characters without a terminator; an empty one is the
// length alone.
TEST(j4BinaryGraphStreamTest, EncodesValuesAsTheFormSays)
{
    Ref<FakeCamera> camera = MakeNode<FakeCamera>("perspShape");
    // An assignment would turn 5 into true, stored as 1, so the odd byte is copied in. The
    // expected 01 shows that the writer puts out a truth value and not the byte in memory.
    bool five;
    const std::uint8_t byteFive = 5;
    std::memcpy(&five, &byteFive, 1);

    struct Case {
        const char* what;
        WriteFn write;
        const char* hex;
    };
    // The camera's section can be taken apart by hand: length 8 and j4Camera, then 46 9E 23 48,
    // which is 0x48239E46 or 1210293830, the NodeID of the text form's case, then length 10 and
    // perspShape, then StartTime and EndTime as two zero floats. No byte marks where the section
    // begins or ends.
    const Case cases[] = {
        {"Vector3D (1, 2, 3)",
         [](j4GraphWriter& w) {
             const Vector3D v{1, 2, 3};
             w.Write("Translate", &v, 1);
         },
         "00 00 80 3F 00 00 00 40 00 00 40 40"},
        {"abc",
         [](j4GraphWriter& w) {
             const j4String s("abc");
             w.Write("Name", &s, 1);
         },
         "03 00 00 00 61 62 63"},
        {"empty string",
         [](j4GraphWriter& w) {
             const j4String s;
             w.Write("Name", &s, 1);
         },
         "00 00 00 00"},
        {"bool holding 5", [&](j4GraphWriter& w) { w.Write("Flag", &five, 1); }, "01"},
        {"camera base section", [&](j4GraphWriter& w) { camera->Write(&w); },
         "08 00 00 00 6A 34 43 61 6D 65 72 61 46 9E 23 48 0A 00 00 00 70 65 72 73 70 53 68 61 70 65 "
         "00 00 00 00 00 00 00 00"},
        {"64-bit and 16-bit integers",
         [](j4GraphWriter& w) {
             // The low byte of -2 is FE and comes first, with seven FF behind it; 0x1234 likewise
             // becomes 34 12. The two values follow each other without padding.
             const std::int64_t wide = -2;
             const std::uint16_t narrow = 0x1234;
             w.Write("Wide", &wide, 1);
             w.Write("Narrow", &narrow, 1);
         },
         "FE FF FF FF FF FF FF FF 34 12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Binary(c.write)), c.hex) << c.what;
    }
}

TEST(j4BinaryGraphStreamTest, ReadsAnyNonzeroByteAsTrueAndRejectsImpossibleLengths)
{
    testkit::TempDir dir;
    testkit::DebugCapture debug;
    j4BinaryGraphReader reader;
    // Nine bytes: two flags, a length of 0x7FFFFFFF with its low byte first, and abc. The literal
    // is split because \x7F would otherwise take in abc as further hex digits, and the size is
    // given because the second byte is zero, which would end a C string.
    ASSERT_TRUE(reader.Open(dir.Write("b.znb", std::string("\x07\x00\xFF\xFF\xFF\x7F" "abc", 9)).c_str(), nullptr));
    // Both start as the opposite of what the bytes 07 and 00 mean, so a reader that stored nothing
    // would be noticed.
    bool flags[2] = {false, true};
    EXPECT_TRUE(reader.Read("Flag", flags, 2));
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    j4String text("kept");
    EXPECT_FALSE(reader.Read("Name", &text, 1));  // 2 GB of text in a 9-byte file
    EXPECT_STREQ(text.Text(), "kept");
    EXPECT_TRUE(debug.Contains("runs past the end"));

    float values[4];
    // A negative count is refused outright. Four floats need 16 bytes, more than the whole file
    // holds, so the read after it fails wherever the refused string left the position.
    EXPECT_FALSE(reader.Read("Values", values, -1));
    EXPECT_FALSE(reader.Read("Values", values, 4));  // short read
}

// Each section level indents by two spaces. A single value follows its name on the line, while
// several values stand one to a line below the name. Floats get twelve decimals and strings their
// length first. The comparison is of raw bytes, so a writer that let the platform translate its
// line ends would fail on Windows.
TEST(j4TextGraphWriterTest, WritesTheLinesOfTheFormByteForByte)
{
    Ref<FakeCamera> camera = MakeNode<FakeCamera>("perspShape");
    const Vector3D translate{1, 2, 3};
    const float keyTimes[3] = {0, 0.5f, 1};
    const std::uint32_t modes[2] = {2, 0};
    const std::uint32_t flags[2] = {0, 5};
    const j4String empty;
    // A signed byte is written through 16 unsigned bits: -1 becomes 0xFFFF, which is 65535. The
    // reader has to undo this.
    const std::int8_t minusOne = -1;
    // A reference that was given neither a node nor an id is written as NULL, the word the reader
    // turns into id 0.
    const j4NodeRef unresolved;
    const bool yes = true;
    // A float would get twelve decimals; a double is written with the digits it needs to read back
    // as the same value, so 0.1 stays 0.1.
    const double tenth = 0.1;
    // Written as two 32-bit numbers, here 1 and then 2. Halves in the other order would come back
    // as 0x0000000100000002.
    const std::uint64_t wide = 0x0000000200000001ull;

    struct Case {
        const char* what;
        WriteFn write;
        const char* text;
    };
    const Case cases[] = {
        {"camera base section in one open section",
         [&](j4GraphWriter& w) {
             // GRAPH is not closed here, and the expected text stops after the inner end_section:
             // a writer that goes away adds no end_section of its own. The base section opens and
             // closes itself inside camera->Write.
             w.BeginSection("GRAPH");
             camera->Write(&w);
         },
         "begin_section_GRAPH\n"
         "  begin_section_BASE_ATTRIBUTES\n"
         "    NodeType 8 j4Camera\n"
         "    NodeID 1210293830\n"
         "    NodeName 10 perspShape\n"
         "    StartTime 0.000000000000\n"
         "    EndTime 0.000000000000\n"
         "  end_section\n"},
        {"Vector3D at depth 1",
         [&](j4GraphWriter& w) {
             w.BeginSection("S");
             w.Write("Translate", &translate, 1);
         },
         "begin_section_S\n  Translate 1.000000000000, 2.000000000000, 3.000000000000\n"},
        {"three floats at depth 2",
         [&](j4GraphWriter& w) {
             w.BeginSection("S");
             w.BeginSection("T");
             // Elements stand as deep as their name, four spaces at depth 2. EndSection steps back
             // before it writes, so the first end_section has two spaces and the last none.
             w.Write("KeyTime", keyTimes, 3);
             w.EndSection();
             w.EndSection();
         },
         "begin_section_S\n  begin_section_T\n    KeyTime\n    0.000000000000\n    0.500000000000\n"
         "    1.000000000000\n  end_section\nend_section\n"},
        {"enumerations with count 2 stand unindented",
         [&](j4GraphWriter& w) {
             w.BeginSection("S");
             // Form itself is indented, but the names below it start at the line's beginning. The
             // reader's cases load this same shape, so writer and reader have to change together.
             w.WriteEnum("Form", modes, kModes, 2);
         },
         "begin_section_S\n  Form\nCubic\nOpen\n"},
        {"flag sets", [&](j4GraphWriter& w) { w.WriteFlags("Bits", flags, kBits, 2); }, "Bits\nNULL\nA|C\n"},
        {"empty string", [&](j4GraphWriter& w) { w.Write("Name", &empty, 1); }, "Name 0 \n"},
        {"signed byte -1", [&](j4GraphWriter& w) { w.Write("Value", &minusOne, 1); }, "Value 65535\n"},
        {"unresolved reference", [&](j4GraphWriter& w) { w.Write("Node", &unresolved, 1); }, "Node NULL\n"},
        {"bool", [&](j4GraphWriter& w) { w.Write("Flag", &yes, 1); }, "Flag True\n"},
        {"double, exactly", [&](j4GraphWriter& w) { w.Write("Ratio", &tenth, 1); }, "Ratio 0.1\n"},
        {"64-bit, low half first", [&](j4GraphWriter& w) { w.Write("Wide", &wide, 1); }, "Wide 1 2\n"},
        {"no name", [&](j4GraphWriter& w) { w.Write(nullptr, &minusOne, 1); }, "65535\n"},
        {"count 0", [&](j4GraphWriter& w) { w.Write("None", keyTimes, 0); }, "None\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.write), c.text) << c.what;
    }
}

TEST(j4TextGraphWriterTest, AValueWithoutANameFailsTheWriteAndWritesNothing)
{
    testkit::DebugCapture debug;
    // Index 3 is the null entry after Cubic, and 8 is a bit for which kBits has no name. The file
    // must stay empty: the value has to be checked before its name goes out, or a reader would
    // find Form with nothing behind it.
    const std::uint32_t outside = 3;
    const std::uint32_t bit3 = 8;
    // The binary writer refuses the same value, so the two forms agree on which enumerations can
    // be saved.
    for (const char* file : {"a.zna", "a.znb"}) {
        // Starts as true so that the false seen afterwards can only come from the call inside the
        // lambda.
        bool written = true;
        EXPECT_EQ(Written(file, [&](j4GraphWriter& w) { written = w.WriteEnum("Form", &outside, kModes, 1); }), "")
            << file;
        EXPECT_FALSE(written) << file;
    }
    bool written = true;
    EXPECT_EQ(Text([&](j4GraphWriter& w) { written = w.WriteFlags("Bits", &bit3, kBits, 1); }), "");
    EXPECT_FALSE(written);
}

// Runs each case once per line end, with a new reader for each run. The reader keeps its position
// between calls, so the reads of a case depend on the order in which they stand.
class j4TextGraphReaderTest : public ::testing::TestWithParam<const char*> {
protected:
    // The text with the parameter's line end.
    void Load(std::string text)
    {
        const std::string end = GetParam();
        std::string out;
        for (char c : text) {
            // The cases are written once with a plain newline and also read as CRLF. Offsets then
            // differ between the runs, which is why a position is compared with an earlier Tell
            // and not with a fixed number.
            if (c == '\n') {
                out += end;
            } else {
                out += c;
            }
        }
        reader_.OpenText(out);
    }

    j4TextGraphReader reader_;
};

// GoogleTest takes only letters, digits and underscores in a generated name, so the line ends are
// spelled out.
INSTANTIATE_TEST_SUITE_P(LineEnds, j4TextGraphReaderTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param[0] == '\r' ? "CRLF" : "LF"); });

TEST_P(j4TextGraphReaderTest, ReadsEveryValueShapeItsWriterMakes)
{
    // The reads below follow the order of these lines, since a name is looked for from the present
    // position onward. Length 11 takes in the space of hello world.
    Load("begin_section_S\n"
         "  Name 11 hello world\n"
         "  Form\nCubic\nOpen\n"
         "  Nodes\nperspShape\nNULL\n"
         "  Value 65535\n"
         "  Bits A|C\n"
         "  Flag maybe\n"
         "  Times\n  0.5\n  -1.25e2\n"
         "  Turn 0.000000000000, 0.000000000000, 0.707106769085, 0.707106769085\n"
         "  Wide 1 2\n"
         "  Unknown Sideways\n"
         "end_section\n");

    ASSERT_TRUE(reader_.BeginSection("S"));
    j4String name;
    // Starting values differ from the results where something must be stored: 9 has to become 2
    // and 0, the id 77 has to be cleared by NULL, and unknown has to go from 5 to 0.
    std::uint32_t form[2] = {9, 9};
    j4NodeRef nodes[2];
    nodes[1].SetFromID(77);
    std::int8_t value = 0;
    std::uint32_t bits = 0;
    bool flag = true;
    float times[2] = {};
    j4Quaternion turn{};
    std::uint64_t wide = 0;
    std::uint32_t unknown = 5;
    EXPECT_TRUE(reader_.Read("Name", &name, 1));
    EXPECT_TRUE(reader_.ReadEnum("Form", form, kModes, 2));
    EXPECT_TRUE(reader_.Read("Nodes", nodes, 2));
    EXPECT_TRUE(reader_.Read("Value", &value, 1));
    EXPECT_TRUE(reader_.ReadFlags("Bits", &bits, kBits, 1));
    // A word that is neither True nor False still counts as read, so true comes back with the old
    // value kept. Sideways further down also succeeds, but it stores 0.
    EXPECT_TRUE(reader_.Read("Flag", &flag, 1));
    EXPECT_TRUE(reader_.Read("Times", times, 2));
    EXPECT_TRUE(reader_.Read("Turn", &turn, 1));
    EXPECT_TRUE(reader_.Read("Wide", &wide, 1));
    EXPECT_TRUE(reader_.ReadEnum("Unknown", &unknown, kModes, 1));
    EXPECT_TRUE(reader_.EndSection());

    EXPECT_STREQ(name.Text(), "hello world");
    EXPECT_EQ(form[0], 2u);
    EXPECT_EQ(form[1], 0u);
    // A name in the text becomes the id that NameToID gives it; no node is looked up yet, hence
    // not resolved.
    EXPECT_EQ(nodes[0].GetID(), NameToID("perspShape"));
    EXPECT_FALSE(nodes[0].IsResolved());
    EXPECT_EQ(nodes[1].GetID(), 0u);
    // 65535 is cut to its low 8 bits, 0xFF, which is -1 as a signed byte.
    EXPECT_EQ(value, -1);
    EXPECT_EQ(bits, 5u);
    EXPECT_TRUE(flag);  // neither True nor False: unchanged
    EXPECT_EQ(times[0], 0.5f);
    EXPECT_EQ(times[1], -125.0f);
    EXPECT_FLOAT_EQ(turn.w, 0.707106769085f);
    EXPECT_EQ(wide, 0x0000000200000001ull);
    EXPECT_EQ(unknown, 0u);
}

TEST_P(j4TextGraphReaderTest, AMissingNameConsumesItsSectionsEnd)
{
    Load("begin_section_A\n  X 1\nend_section\nbegin_section_B\n  Z 2\nend_section\n");
    std::int32_t x = 0;
    std::int32_t y = 42;
    ASSERT_TRUE(reader_.BeginSection("A"));
    EXPECT_TRUE(reader_.Read("X", &x, 1));
    EXPECT_EQ(x, 1);
    // The search for Y meets A's end_section, takes it and gives up, leaving y alone and the
    // reader between the two sections.
    EXPECT_FALSE(reader_.Read("Y", &y, 1));
    EXPECT_EQ(y, 42);
    EXPECT_TRUE(reader_.EndSection());  // B's, as the section's own was consumed
    const std::int64_t at = reader_.Tell();
    // EndSection went over begin_section_B and Z 2 to the next end_section, so B now lies behind
    // the reader and cannot be found. Unlike a missing value, a missing section costs no position.
    EXPECT_FALSE(reader_.BeginSection("B"));
    EXPECT_EQ(reader_.Tell(), at);  // the end of the file restores the position
    // Both end_section lines are used up, one by the search for Y and one by the EndSection
    // before.
    EXPECT_FALSE(reader_.EndSection());
}

TEST_P(j4TextGraphReaderTest, BadLengthsAndEndsOfFileFail)
{
    testkit::DebugCapture debug;
    // Each line tries one limit: -3 is negative, 99999 goes beyond the text, 3 takes only abc out
    // of abcdef, 4 needs a fifth byte for the terminator, and Pair ends after its comma. A refused
    // value does not block those behind it, as the next name is still found.
    Load("Name -3 abc\nLong 99999 abc\nShort 3 abcdef\nText 4 abcd\nPair 1.5,");
    j4String name("kept");
    char buffer[4] = "xy";
    EXPECT_FALSE(reader_.Read("Name", &name, 1));
    EXPECT_FALSE(reader_.Read("Long", &name, 1));
    EXPECT_STREQ(name.Text(), "kept");
    EXPECT_TRUE(reader_.Read("Short", &name, 1));
    EXPECT_STREQ(name.Text(), "abc");
    EXPECT_FALSE(reader_.ReadText("Text", buffer, sizeof buffer));  // 4 characters do not fit 4 bytes
    EXPECT_STREQ(buffer, "xy");
    Vector2D pair{};
    // A failed read may have stored part of its values: x is already 1.5 when y turns out to be
    // missing, so false does not mean untouched.
    EXPECT_FALSE(reader_.Read("Pair", &pair, 1));
    EXPECT_EQ(pair.x, 1.5f);
    std::int32_t count = 0;
    EXPECT_FALSE(reader_.Read("Count", &count, 1));
}

// A fixed sequence of reads of every kind, written down as text with the
// reader's position after each: two readers that read a text alike give the
// same record.
std::string ReadRecord(j4GraphReader& r)
{
    std::string record;
    // Position and remaining size go in beside the answer and the values, so two readers that
    // return the same data but stop at different places still give different records.
    auto note = [&](const char* what, bool ok, const std::string& values) {
        record += std::string(what) + (ok ? " ok " : " no ") + values + " @" + std::to_string(r.Tell()) + " left " +
                  std::to_string(r.Remaining()) + "\n";
    };
    j4String name("-");
    std::uint32_t form[2] = {9, 9};
    j4NodeRef nodes[2];
    std::int8_t value = 0;
    std::uint32_t bits = 0;
    bool flag = false;
    float times[2] = {};
    j4Quaternion turn{};
    std::uint64_t wide = 0;
    std::int32_t count = 0;
    double precise = 0;
    char text[16] = "-";
    // Each call has a statement of its own before note. Inside note's argument list it could run
    // after the values were turned into text, as C++ leaves the order of arguments open.
    bool ok = r.BeginSection("S");
    note("begin S", ok, "");
    ok = r.Read("Name", &name, 1);
    note("Name", ok, name.Text() ? name.Text() : "");
    ok = r.ReadEnum("Form", form, kModes, 2);
    note("Form", ok, std::to_string(form[0]) + "," + std::to_string(form[1]));
    ok = r.Read("Nodes", nodes, 2);
    note("Nodes", ok, std::to_string(nodes[0].GetID()) + "," + std::to_string(nodes[1].GetID()));
    ok = r.Read("Value", &value, 1);
    note("Value", ok, std::to_string(value));
    ok = r.ReadFlags("Bits", &bits, kBits, 1);
    note("Bits", ok, std::to_string(bits));
    ok = r.Read("Flag", &flag, 1);
    note("Flag", ok, std::to_string(flag));
    ok = r.Read("Times", times, 2);
    note("Times", ok, std::to_string(times[0]) + "," + std::to_string(times[1]));
    ok = r.Read("Turn", &turn, 1);
    note("Turn", ok, std::to_string(turn.z) + "," + std::to_string(turn.w));
    ok = r.Read("Wide", &wide, 1);
    note("Wide", ok, std::to_string(wide));
    ok = r.Read("Count", &count, 1);
    note("Count", ok, std::to_string(count));
    ok = r.Read("Precise", &precise, 1);
    note("Precise", ok, std::to_string(precise));
    ok = r.Read("Nope", &count, 1);  // missing: the section's end is consumed
    note("Nope", ok, std::to_string(count));
    // S gets no EndSection: the search for Nope has already used up its end_section, so the reader
    // stands before T.
    ok = r.BeginSection("T");
    note("begin T", ok, "");
    ok = r.ReadText("Label", text, sizeof text);
    note("Label", ok, text);
    ok = r.EndSection();
    note("end T", ok, "");
    // A section that is not there sends the look-ahead to the end of the
    // file and back.
    ok = r.BeginSection("Q");
    note("begin Q", ok, "");
    ok = r.Read("Tail", &name, 1);
    note("Tail", ok, name.Text() ? name.Text() : "");
    ok = r.EndSection();
    note("end", ok, "");
    return record;
}

// The lines follow the order of the calls in ReadRecord, without Nope and Q, which are absent.
// Label's length is 9 while its text has 10 characters, so one letter stays behind for the search
// for end_section to pass over. A change to the last line also changes the 27 used below.
const char kRecordText[] =
    "begin_section_S\n"
    "  Name 11 hello world\n"
    "  Form\nCubic\nOpen\n"
    "  Nodes\nperspShape\nNULL\n"
    "  Value 65535\n"
    "  Bits A|C\n"
    "  Flag True\n"
    "  Times\n  0.5\n  -1.25e2\n"
    "  Turn 0.000000000000, 0.000000000000, 0.707106769085, 0.707106769085\n"
    "  Wide 1 2\n"
    "  Count -123456789\n"
    "  Precise 2.5e-3\n"
    "end_section\n"
    "begin_section_T\n"
    "  Label 9 left  open\n"
    "end_section\n"
    "Tail 99 runs past the end\n";

TEST(j4TextGraphReaderWindowTest, AnyWindowReadsLikeTheWholeText)
{
    testkit::DebugCapture debug;
    j4TextGraphReader whole;
    whole.OpenText(kRecordText);
    const std::string expected = ReadRecord(whole);
    // Two readers that both failed from the start would agree as well, so the record of the whole
    // text is first checked for some successes and failures that must be in it.
    ASSERT_NE(expected.find("Name ok hello world"), std::string::npos) << expected;
    ASSERT_NE(expected.find("begin T ok"), std::string::npos) << expected;
    // The last line has 26 characters with its newline, and one more is the newline after
    // end_section. EndSection stops directly behind the word, so the reader stands 27 characters
    // before the end, and the failed search for Q must bring it back there.
    const std::string back = "@" + std::to_string(std::strlen(kRecordText) - 27) + " ";
    ASSERT_NE(expected.find("begin Q no  " + back), std::string::npos) << expected;
    ASSERT_NE(expected.find("Tail no"), std::string::npos) << expected;

    // Windows of every size up to past the text's length put its edges inside
    // words, numbers, names' lines and texts, and between a look-ahead's
    // start and its return.
    for (std::size_t window = 1; window <= sizeof kRecordText; ++window) {
        SCOPED_TRACE(window);
        // The first argument is the window, the second the longest stretch the reader will hold.
        // Twenty is enough for each word here, the longest having 15 characters, such as
        // begin_section_S, so the limit must not show in the record.
        j4TextGraphReader narrow(window, 20);
        narrow.OpenText(kRecordText);
        EXPECT_EQ(ReadRecord(narrow), expected);
    }

    // From a file, through the ordinary window.
    testkit::TempDir dir;
    const std::string path = dir.Write("record.zna", kRecordText);
    std::unique_ptr<j4GraphReader> file(OpenGraphReader(path.c_str(), nullptr));
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadRecord(*file), expected);
    // And from a file through a narrow one, which goes back in the file.
    j4TextGraphReader narrowFile(5, 20);
    ASSERT_TRUE(narrowFile.Open(path.c_str(), nullptr));
    EXPECT_EQ(ReadRecord(narrowFile), expected);
}

TEST(j4TextGraphReaderWindowTest, StretchesLongerThanTheLookAheadArePassedOver)
{
    testkit::DebugCapture debug;
    const std::string longWord(40, 'w');
    j4TextGraphReader reader(8, 16);
    // The word of 40 characters exceeds both the window of 8 and the limit of 16. It stands as the
    // line of a node reference, as a value that is not asked for, and as the value of a flag; only
    // the first has to be held whole, and so only that read fails.
    reader.OpenText("Node\n" + longWord + "\nGate " + longWord + "\nFlag " + longWord + "\nFlag False\nNext 5\n");
    j4NodeRef node;
    node.SetFromID(3);
    EXPECT_FALSE(reader.Read("Node", &node, 1));  // a name's line too long to hold
    EXPECT_EQ(node.GetID(), 3u);
    EXPECT_NE(debug.Text().find("longer than 16"), std::string::npos);
    bool flag = true;
    EXPECT_TRUE(reader.Read("Flag", &flag, 1));  // the long word matched nothing on the way
    EXPECT_TRUE(flag);                            // a long word is neither True nor False
    // Asking again finds the second Flag, as the first was used up although its word was not
    // understood.
    EXPECT_TRUE(reader.Read("Flag", &flag, 1));
    EXPECT_FALSE(flag);
    std::int32_t next = 0;
    EXPECT_TRUE(reader.Read("Next", &next, 1));
    EXPECT_EQ(next, 5);
    EXPECT_EQ(reader.Remaining(), 1u);  // the last line's end
}

// Every value type written and read back through one form.
class j4GraphStreamRoundTripTest : public ::testing::TestWithParam<const char*> {};

// Adding 1 skips the dot of the extension, which may not stand in a test name.
INSTANTIATE_TEST_SUITE_P(Forms, j4GraphStreamRoundTripTest, ::testing::Values(".zna", ".znb"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST_P(j4GraphStreamRoundTripTest, EveryValueTypeReadsBackEqual)
{
    struct Values {
        j4String strings[2];
        std::uint32_t form[2];
        std::uint32_t bits;
        j4Quaternion turn;
        Vector4D color[2];
        Vector3D points[2];
        Vector2D uv;
        bool flags[3];
        std::int8_t s8[2];
        std::uint8_t u8;
        std::int16_t s16[2];
        std::uint16_t u16;
        std::int64_t s64[2];
        std::uint64_t u64;
        std::uint32_t u32[2];
        std::int32_t s32[2];
        double reals[3];
        float floats[3];
        char text[32];
    };
    // Members not set below stay zero: strings[1] is the empty string of its array, and flags[1]
    // the false between two trues.
    Values out{};
    out.strings[0].Assign("hello world");
    out.form[0] = 2;
    out.form[1] = 1;
    out.bits = 6;
    out.turn = {0, 0.6f, 0, 0.8f};
    out.color[0] = {0.25f, 0.5f, 0.75f, 1};
    out.color[1] = {-1, 2, -3, 4};
    // Floats go to text with twelve decimals and must return bit for bit. Near 1e-3 neighbouring
    // floats are about 1.2e-10 apart, so rounding by at most 5e-13 still finds the same one;
    // around 1e-6 they lie too close together for that.
    out.points[0] = {0.1f, -2.5e-3f, 123456.789f};
    out.points[1] = {1e-3f, 7, -8};
    out.uv = {0.5f, 5};
    out.flags[0] = true;
    out.flags[2] = true;
    // The integers sit at or near the ends of their ranges, where a wrong width or sign shows:
    // 4000000000, for one, is above the largest int32_t.
    out.s8[0] = -128;
    out.s8[1] = 127;
    out.u8 = 255;
    out.s16[0] = -32768;
    out.s16[1] = 12345;
    out.u16 = 65535;
    out.s64[0] = std::numeric_limits<std::int64_t>::min();
    out.s64[1] = -1;
    out.u64 = std::numeric_limits<std::uint64_t>::max();
    out.u32[0] = 4000000000u;
    out.u32[1] = 7;
    // 2147483648 does not fit an int, so the smallest int is formed by a subtraction.
    out.s32[0] = -2147483647 - 1;
    out.s32[1] = 99;
    out.reals[0] = 0.1;
    // Twelve decimals would turn this into 0, so the doubles depend on being written exactly.
    out.reals[1] = 1e-300;
    out.reals[2] = 1.0 / 3.0;
    out.floats[0] = 0.1f;
    out.floats[1] = -0.75f;
    out.floats[2] = 1e6f;
    std::strcpy(out.text, "textures\\00A1B2C3.tga");

    testkit::TempDir dir;
    const std::string path = dir.File(std::string("all") + GetParam());
    {
        std::unique_ptr<j4GraphWriter> w(OpenGraphWriter(path.c_str(), 0));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->BeginSection("ALL"));
        EXPECT_TRUE(w->Write("Strings", out.strings, 2));
        EXPECT_TRUE(w->WriteEnum("Form", out.form, kModes, 2));
        EXPECT_TRUE(w->WriteFlags("Bits", &out.bits, kBits, 1));
        EXPECT_TRUE(w->Write("Turn", &out.turn, 1));
        EXPECT_TRUE(w->Write("Color", out.color, 2));
        EXPECT_TRUE(w->Write("Points", out.points, 2));
        EXPECT_TRUE(w->Write("UV", &out.uv, 1));
        EXPECT_TRUE(w->Write("Flags", out.flags, 3));
        EXPECT_TRUE(w->Write("S8", out.s8, 2));
        EXPECT_TRUE(w->Write("U8", &out.u8, 1));
        EXPECT_TRUE(w->Write("S16", out.s16, 2));
        EXPECT_TRUE(w->Write("U16", &out.u16, 1));
        EXPECT_TRUE(w->Write("S64", out.s64, 2));
        EXPECT_TRUE(w->Write("U64", &out.u64, 1));
        EXPECT_TRUE(w->Write("U32", out.u32, 2));
        EXPECT_TRUE(w->Write("S32", out.s32, 2));
        EXPECT_TRUE(w->Write("Reals", out.reals, 3));
        EXPECT_TRUE(w->Write("Floats", out.floats, 3));
        EXPECT_TRUE(w->WriteText("Text", out.text));
        EXPECT_TRUE(w->EndSection());
    }

    std::unique_ptr<j4GraphReader> r(OpenGraphReader(path.c_str(), nullptr));
    ASSERT_TRUE(r);
    Values in{};
    // The reads repeat the order of the writes. The binary form holds no names, so a swapped pair
    // would take each other's bytes and no missing name would give it away.
    EXPECT_TRUE(r->BeginSection("ALL"));
    EXPECT_TRUE(r->Read("Strings", in.strings, 2));
    EXPECT_TRUE(r->ReadEnum("Form", in.form, kModes, 2));
    EXPECT_TRUE(r->ReadFlags("Bits", &in.bits, kBits, 1));
    EXPECT_TRUE(r->Read("Turn", &in.turn, 1));
    EXPECT_TRUE(r->Read("Color", in.color, 2));
    EXPECT_TRUE(r->Read("Points", in.points, 2));
    EXPECT_TRUE(r->Read("UV", &in.uv, 1));
    EXPECT_TRUE(r->Read("Flags", in.flags, 3));
    EXPECT_TRUE(r->Read("S8", in.s8, 2));
    EXPECT_TRUE(r->Read("U8", &in.u8, 1));
    EXPECT_TRUE(r->Read("S16", in.s16, 2));
    EXPECT_TRUE(r->Read("U16", &in.u16, 1));
    EXPECT_TRUE(r->Read("S64", in.s64, 2));
    EXPECT_TRUE(r->Read("U64", &in.u64, 1));
    EXPECT_TRUE(r->Read("U32", in.u32, 2));
    EXPECT_TRUE(r->Read("S32", in.s32, 2));
    EXPECT_TRUE(r->Read("Reals", in.reals, 3));
    EXPECT_TRUE(r->Read("Floats", in.floats, 3));
    EXPECT_TRUE(r->ReadText("Text", in.text, sizeof in.text));
    EXPECT_TRUE(r->EndSection());
    EXPECT_LE(r->Remaining(), 1u);  // the text form's last line end

    EXPECT_STREQ(in.strings[0].Text(), "hello world");
    EXPECT_EQ(in.strings[1].Length(), 0u);
    EXPECT_EQ(in.form[0], 2u);
    EXPECT_EQ(in.form[1], 1u);
    EXPECT_EQ(in.bits, 6u);
    // memcmp asks for the same bits, which is stricter than ==, under which -0 and 0 are equal.
    EXPECT_EQ(std::memcmp(&in.turn, &out.turn, sizeof in.turn), 0);
    EXPECT_EQ(std::memcmp(in.color, out.color, sizeof in.color), 0);
    EXPECT_EQ(std::memcmp(in.points, out.points, sizeof in.points), 0);
    EXPECT_EQ(std::memcmp(&in.uv, &out.uv, sizeof in.uv), 0);
    EXPECT_EQ(std::memcmp(in.flags, out.flags, sizeof in.flags), 0);
    EXPECT_EQ(std::memcmp(in.s8, out.s8, sizeof in.s8), 0);
    EXPECT_EQ(in.u8, out.u8);
    EXPECT_EQ(std::memcmp(in.s16, out.s16, sizeof in.s16), 0);
    EXPECT_EQ(in.u16, out.u16);
    EXPECT_EQ(std::memcmp(in.s64, out.s64, sizeof in.s64), 0);
    EXPECT_EQ(in.u64, out.u64);
    EXPECT_EQ(std::memcmp(in.u32, out.u32, sizeof in.u32), 0);
    EXPECT_EQ(std::memcmp(in.s32, out.s32, sizeof in.s32), 0);
    EXPECT_EQ(std::memcmp(in.reals, out.reals, sizeof in.reals), 0);
    EXPECT_EQ(std::memcmp(in.floats, out.floats, sizeof in.floats), 0);
    EXPECT_STREQ(in.text, out.text);
}

TEST_P(j4GraphStreamRoundTripTest, CountsBeyondTheFileAreRefused)
{
    testkit::TempDir dir;
    testkit::DebugCapture debug;
    const std::string path = dir.File(std::string("c") + GetParam());
    {
        std::unique_ptr<j4GraphWriter> w(OpenGraphWriter(path.c_str(), 0));
        // In the binary form the file has 20 bytes: a count, two floats and two more counts. 1 <<
        // 30 items cannot be in it even at one byte each.
        const std::int32_t counts[3] = {2, -1, 1 << 30};
        const float values[2] = {1, 2};
        w->Write("Count", &counts[0], 1);
        w->Write("Values", values, 2);
        w->Write("Negative", &counts[1], 1);
        w->Write("Huge", &counts[2], 1);
    }
    std::unique_ptr<j4GraphReader> r(OpenGraphReader(path.c_str(), nullptr));
    ASSERT_TRUE(r);
    std::int32_t count = -7;
    // Two items of 4 bytes need 8, and 16 are left behind the count in the binary form, so 2 is
    // accepted.
    EXPECT_TRUE(r->ReadCount("Count", &count, sizeof(float)));
    EXPECT_EQ(count, 2);
    float values[2];
    EXPECT_TRUE(r->Read("Values", values, count));
    EXPECT_FALSE(r->ReadCount("Negative", &count, 1));
    EXPECT_FALSE(r->ReadCount("Huge", &count, 1));
    // Both refusals left the 2 of the first count in place.
    EXPECT_EQ(count, 2);
}

TEST(j4GraphStreamTest, ReadersAndWritersAreChosenByExtension)
{
    testkit::TempDir dir;
    // Capitals in the extension make no difference, here or for the writers below.
    const std::string binary = dir.Write("Graph.ZNB", std::string(4, '\0'));
    const std::string other = dir.Write("graph.txt", "x");
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(binary.c_str(), nullptr));
    EXPECT_NE(dynamic_cast<j4BinaryGraphReader*>(reader.get()), nullptr);
    EXPECT_FALSE(reader->IsGrfArchive());
    // The file exists, but its extension names no form, so no reader is made. A missing file and a
    // folder also give null.
    EXPECT_EQ(OpenGraphReader(other.c_str(), nullptr), nullptr);
    EXPECT_EQ(OpenGraphReader(dir.File("missing.zna").c_str(), nullptr), nullptr);
    EXPECT_EQ(OpenGraphReader(dir.Path().c_str(), nullptr), nullptr);

    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(dir.File("Out.ZNB").c_str(), 0));
    EXPECT_NE(dynamic_cast<j4BinaryGraphWriter*>(writer.get()), nullptr);
    std::unique_ptr<j4GraphWriter> text(OpenGraphWriter(dir.File("out.Zna").c_str(), 0));
    EXPECT_NE(dynamic_cast<j4TextGraphWriter*>(text.get()), nullptr);
    // An archive can be opened for reading but not for writing. The last path has a good extension
    // and gives null because its folder does not exist.
    EXPECT_EQ(OpenGraphWriter(dir.File("out.grf").c_str(), 0), nullptr);
    EXPECT_EQ(OpenGraphWriter(dir.File("noextension").c_str(), 0), nullptr);
    EXPECT_EQ(OpenGraphWriter(dir.File("no.such/folder.zna").c_str(), 0), nullptr);
}

TEST(j4GraphStreamTest, AnArchiveOpensThroughTheEntryNamedAfterIt)
{
    testkit::TempDir dir;
    const std::string archive = dir.File("dt_gui.grf");
    {
        testkit::NodeSet empty;
        ASSERT_TRUE(testkit::WriteGraphArchive(empty, archive, {{"textures\\00A1B2C3.tga", "TGA"}}));
    }
    // With no entry given, the reader takes the one called after the archive, dt_gui.znb for
    // dt_gui.grf, and capitals match it too. The cast gives both elements the type const char*,
    // without which the list's type could not be deduced.
    for (const char* entry : {static_cast<const char*>(nullptr), "DT_GUI.ZNB"}) {
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(archive.c_str(), entry));
        ASSERT_TRUE(reader) << (entry ? entry : "default entry");
        EXPECT_TRUE(reader->IsGrfArchive());
        EXPECT_EQ(reader->GetFileName(), archive);
        char camera[8] = "x";
        // An empty graph has an empty camera name, so the x has to be replaced by an empty text.
        EXPECT_TRUE(reader->ReadText("ACTIVE_CAMERA", camera, sizeof camera));
        EXPECT_STREQ(camera, "");
    }
    EXPECT_EQ(OpenGraphReader(archive.c_str(), "other.znb"), nullptr);

    j4ZipGraphReader unopened;
    std::int32_t value = 3;
    // A reader whose Open failed can still be asked for values and answers false.
    EXPECT_FALSE(unopened.Open(archive.c_str(), "other.znb"));
    EXPECT_FALSE(unopened.Read("Count", &value, 1));
}

}  // namespace
