// The score file: its bytes, and what reading makes of damaged ones.
#include <gtest/gtest.h>

#include "framework/GDateTime.h"
#include "game/records/GRecordFiles.h"
#include "game/records/GScoreBook.h"
#include "testkit/TempDir.h"
#include "tests/game/records/RecordBytes.h"

namespace {

using namespace recordtest;

// Two cards as the book writes them: ring 9 with a date and a pase in
// tercio 1; the school's ring with none.
Bytes TwoCardFile()
{
    Builder f;
    f.b = ScoreHeader("Ana");
    // The date is given day first: 17, 12, 2026, then hour, minute and second. After the head
    // comes the general list, then three tercios, each with its number and its own list, even when
    // that is empty.
    f.CardHead(9, 17, 12, 2026, 6, 41, 53)
        .List({{9, 0, 0, 0, 0}, {26, 0, 0, 0, 0}})
        .U32(1)
        .List({{35, 0x10, 0, 0, 0x81}})
        .U32(2)
        .List({})
        .U32(3)
        .List({{70, 0x12, 0, 0, 0x82}});
    // A card without a date still has its ring as the first general record.
    f.CardHead(23).List({{23, 0, 0, 0, 0}}).U32(1).List({}).U32(2).List({}).U32(3).List({});
    // Sealing comes last because the checksum depends on the finished bytes.
    return Sealed(f.b);
}

GScoreBook TwoCardBook()
{
    GScoreBook book("Ana");
    GDateTime date;
    date.year = 2026;
    date.month = 12;
    date.day = 17;
    date.hour = 6;
    date.minute = 41;
    date.second = 53;
    // Creating the card already enters ring 9 in the general list, so only record 26 is added here
    // although the file shows both. Tercio 2 is left alone and is written as an empty list.
    auto a = CreateScoreCard(9, &date);
    a->GetGeneralRecords().Add(26, 0, 0, 0, 0);
    a->GetTercioScore(1)->GetRecords().Add(35, 0x10, 0, 0, 0x81);
    a->GetTercioScore(3)->GetRecords().Add(70, 0x12, 0, 0, 0x82);
    book.AddCard(std::move(a));
    book.AddCard(CreateScoreCard(23, nullptr));
    return book;
}

TEST(GScoreBookFile, WritesTheFileByteForByte)
{
    const Bytes expected = TwoCardFile();
    GScoreBook book = TwoCardBook();
    // The encoding in memory is compared first, so a failure further down points to the saving or
    // loading.
    EXPECT_EQ(book.Encode(), expected);

    testkit::TempDir dir;
    const std::string path = dir.File("NS_Ana.STF");
    ASSERT_TRUE(book.Save(path, GRecordFiles::Disk()));
    const std::string written = testkit::ReadBytes(path);
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
    EXPECT_EQ(book.GetChecksum(), Checksum(expected));
    // The temporary file must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.File("~BOOK.TMP")));

    GScoreBook again;
    ASSERT_TRUE(again.Load(path, GRecordFiles::Disk()));
    EXPECT_EQ(again.GetName(), "Ana");
    EXPECT_EQ(again.Encode(), expected);
    EXPECT_EQ(again.GetChecksum(), Checksum(expected));
}

TEST(GScoreBookFile, DamagedFiles)
{
    const Bytes good = TwoCardFile();
    // The second card is 13 bytes of head, 4 of count, 8 for its one record and 3 x 8 for the
    // empty tercios, 49 in all. Counting back from the end finds its first byte.
    const std::size_t secondCard = good.size() - (13 + 4 + 8 + 3 * 8);
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        std::size_t cards;
    };
    // Changes a copy and seals it again, so the damage reaches the check it is meant for instead
    // of failing on the checksum. The two checksum cases pass false to keep the old one.
    auto with = [&](auto change, bool seal = true) {
        Bytes f = good;
        change(f);
        return seal ? Sealed(f) : f;
    };
    // Damage to the header refuses the file, while damage to a card ends the reading there and
    // keeps the cards before it. That is why a bad ring in the first card leaves none, although
    // the second is intact. The header takes 266 bytes, so cutting there leaves a valid book
    // without cards.
    const Case cases[] = {
        {"magic", with([](Bytes& f) { f[0] ^= 1; }), false, 0},
        {"version", with([](Bytes& f) { f[4] = 1; }), false, 0},
        {"checksum", with([](Bytes& f) { f[8] ^= 0x40; }, false), false, 0},
        {"a byte changed after the checksum", with([](Bytes& f) { f[300] ^= 1; }, false), false, 0},
        {"short header", with([](Bytes& f) { f.resize(200); }), false, 0},
        {"no card", with([](Bytes& f) { f.resize(266); }), true, 0},
        {"ring 0 in the second card", with([&](Bytes& f) { f[secondCard] = 0; }), true, 1},
        {"ring 24 in the first card", with([](Bytes& f) { f[266] = 24; }), true, 0},
        {"last card cut short", with([](Bytes& f) { f.resize(f.size() - 3); }), true, 1},
        {"count 0xFFFFFFFF", with([&](Bytes& f) { std::fill_n(f.begin() + secondCard + 13, 4, 0xFF); }), true, 1},
        {"trailing bytes", with([](Bytes& f) { f.push_back(7); }), true, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from a filled book with a name of its own, so both a replaced and an
        // untouched content can be told apart.
        GScoreBook book = TwoCardBook();
        book.SetName("kept");
        EXPECT_EQ(book.Decode(c.file), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(book.Cards().size(), c.cards) << c.what;
            EXPECT_EQ(book.GetName(), "Ana") << c.what;
            EXPECT_EQ(book.GetChecksum(), StoredChecksum(c.file)) << c.what;
        } else {
            EXPECT_EQ(book.Cards().size(), 2u) << c.what;  // a refused file changes nothing
            EXPECT_EQ(book.GetName(), "kept") << c.what;
        }
    }
}

TEST(GScoreBookFile, NamesWithoutZeroAndCardsWithoutGeneralRecords)
{
    Builder f;
    f.b = ScoreHeader("");
    // The name field starts at byte 10 and is 256 bytes long, so this fills it to its last byte.
    std::fill_n(f.b.begin() + 10, 256, 'A');  // no zero in the field
    // A national card whose general list is empty: worth two ears, but with
    // no ring it passes only filter 0.
    f.CardHead(7).List({}).U32(1).List({{43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80},
                                        {43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80},
                                        {43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80},
                                        {43, 0x10, 0, 0, 0x80}, {43, 0x10, 0, 0, 0x80}})
        .U32(2).List({}).U32(3).List({});
    GScoreBook book;
    ASSERT_TRUE(book.Decode(Sealed(f.b)));
    EXPECT_EQ(book.GetName(), std::string(255, 'A'));
    ASSERT_EQ(book.Cards().size(), 1u);
    // The ring is taken from the general list, which is empty here, and not from the 7 in the
    // card's head.
    EXPECT_EQ(book.Cards()[0]->GetRing(), 0u);
    // Eleven records at 300 each make 3300.
    EXPECT_EQ(book.Cards()[0]->Total(), 3300);
    EXPECT_EQ(book.CountEars(0), 2u);
    EXPECT_EQ(book.CountEars(2), 0u);

    // Written back, the name is 255 bytes and a zero; a card keeps its ring.
    const Bytes out = book.Encode();
    EXPECT_EQ(out[10 + 254], 'A');
    EXPECT_EQ(out[10 + 255], 0);
    // Byte 266 is the first after the header, the ring in the card's head, so the 7 survives
    // although GetRing gives 0.
    EXPECT_EQ(out[266], 7);
}

}  // namespace
