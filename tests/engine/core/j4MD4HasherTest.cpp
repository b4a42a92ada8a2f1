/*
 * Checks the MD4 hasher against known digests, and the 32-bit name ids that are folded from such
 * digests. The digest test takes a hasher through Update and FinalDigest and compares the result
 * as hex text, while the id test goes through both forms of NameToID. The last test ties the two
 * together: NameToID of a whole message must equal FinalXor of a hasher fed the same bytes in
 * pieces. A hasher can be fed as soon as it is constructed, but after FinalXor it is given Init
 * before it is fed again.
 */
#include "engine/core/j4MD4Hasher.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Hex(const uint8_t digest[16])
{
    std::string text;
    // Room for two hex digits and the terminating zero that snprintf writes.
    char byte[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        text += byte;
    }
    return text;
}

TEST(j4MD4Hasher, DigestsOfTheRfc1320TestSuite)
{
    struct Case {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const Case& c : cases) {
        j4MD4Hasher hasher;
        hasher.Update(c.message, std::string(c.message).size());
        uint8_t digest[16];
        hasher.FinalDigest(digest);
        EXPECT_EQ(Hex(digest), c.digest) << '"' << c.message << '"';
    }
}

// The id is the XOR of the digest's four words, each read with its low byte first. For the empty
// name the digest 31d6cfe0 d16ae931 b73c59d7 e0c089c0 gives E0CFD631 ^ 31E96AD1 ^ D7593CB7 ^
// C089C0E0 = C6F640B7.
TEST(NameToID, XorsTheDigestWords)
{
    struct Case {
        const char* name;
        uint32_t id;
    } cases[] = {
        {"", 0xC6F640B7u},
        {"abc", 0x5DA10E2Eu},
        {"perspShape", 1210293830u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameToID(c.name), c.id) << '"' << c.name << '"';
        EXPECT_EQ(NameToID(c.name, std::string(c.name).size()), c.id) << '"' << c.name << '"';
    }
    EXPECT_EQ(NameToID(nullptr), 0xC6F640B7u);       // no name hashes as empty
    EXPECT_NE(NameToID("abc", 4), 0x5DA10E2Eu);       // the terminating zero counts when passed
    EXPECT_NE(NameToID("PerspShape"), 1210293830u);   // case-sensitive
    // Names are bytes: Windows-1252 characters hash as they are.
    EXPECT_NE(NameToID("Ver\xF3nica"), NameToID("Veronica"));
}

TEST(j4MD4Hasher, PiecewiseUpdatesEqualTheOneShotId)
{
    // Splits on both sides of the padding boundary (56) and the block (64),
    // over messages of every length up to three blocks.
    std::string message;
    for (int i = 0; i < 200; ++i) {
        // 37 and 90 share no factor, so the characters run through all 90 values from '!' to 'z'
        // before they repeat. That period differs from the block size, so bytes taken from the
        // wrong block change the id.
        message += static_cast<char>('!' + (i * 37) % 90);
    }
    for (std::size_t length = 0; length <= message.size(); ++length) {
        const uint32_t expected = NameToID(message.data(), length);
        for (std::size_t split : {0, 1, 55, 56, 63, 64, 65, 127, 128}) {
            // The lengths are unsigned, so without this check length - split would wrap to a huge
            // count.
            if (split > length) {
                continue;
            }
            j4MD4Hasher hasher;
            hasher.Update(message.data(), split);
            hasher.Update(message.data() + split, length - split);
            EXPECT_EQ(hasher.FinalXor(), expected) << "length " << length << " split " << split;
        }
    }

    j4MD4Hasher hasher;
    hasher.Update("a", 1);
    hasher.Update("bc", 2);
    EXPECT_EQ(hasher.FinalXor(), 0x5DA10E2Eu);
    // After FinalXor the context needs Init again; with it, it is fresh.
    hasher.Init();
    hasher.Update("abc", 3);
    EXPECT_EQ(hasher.FinalXor(), 0x5DA10E2Eu);
}

}  // namespace
