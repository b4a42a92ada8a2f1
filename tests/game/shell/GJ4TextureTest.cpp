// Game textures and animated textures on the recording renderer: loading
// from archives, uploads with and without blending (their rectangles, levels
// and pixels), residency, frame sequences, their timing and playlists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "framework/GImage.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Texture.h"
#include "gamedata/FramePacks.h"
#include "testkit/GraphFixture.h"
#include "testkit/ImageBytes.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/ShadowScene.h"
#include "testkit/TempDir.h"
#include "testkit/ZipWriter.h"
#include "RendererFakes.h"

namespace {

using testkit::Bytes;

// Keeps the pixels of every region update.
class RegionRenderer : public testkit::RecordingRenderer {
public:
    int32_t UpdateTextureRegion(int32_t id, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, int32_t format,
                                const void* pixels) override
    {
        // The base class has to run first, since it fills LastRegionPixels. The copy is kept
        // because the next update replaces that buffer, while the tests compare several levels or
        // frames afterwards.
        const int32_t result = RecordingRenderer::UpdateTextureRegion(id, level, x, y, w, h, format, pixels);
        regions.push_back(LastRegionPixels);
        return result;
    }
    std::vector<std::vector<std::uint8_t>> regions;
};

// A w x h image of one RGBA colour.
std::unique_ptr<GImage> Solid(int w, int h, std::array<std::uint8_t, 4> rgba, int bytes = 4)
{
    auto image = std::make_unique<GImage>();
    image->Create(w, h, static_cast<std::uint32_t>(bytes), false);
    for (int i = 0; i < w * h; ++i) {
        // Copies the first bytes of the colour, so a size of 3 drops alpha and gives a 24-bit
        // image. Pixels are written without gaps between rows, and bytes must not exceed the four
        // that rgba holds.
        std::memcpy(image->GetPixels() + i * bytes, rgba.data(), static_cast<std::size_t>(bytes));
    }
    return image;
}

// The pixels go to TgaBytes in red, green, blue, alpha order, the same order Solid uses.
Bytes SolidTga(int w, int h, std::array<std::uint8_t, 4> rgba)
{
    Bytes pixels;
    for (int i = 0; i < w * h; ++i) {
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    }
    return testkit::TgaBytes(w, h, pixels);
}

std::string Text(const Bytes& bytes)
{
    // Zip entries take their content as a string. Building it from a range keeps zero bytes, where
    // a C string would end at the first one.
    return std::string(bytes.begin(), bytes.end());
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderNodeTypes();
        // An 8 x 4 texture of opaque (10, 20, 30) with one transparent texel.
        Bytes pixels;
        // All 8 x 4 = 32 texels get the same opaque colour, so a blended result can be worked out
        // without regard to where the frame lands.
        for (int i = 0; i < 32; ++i) {
            pixels.insert(pixels.end(), {10, 20, 30, 255});
        }
        archive_ = dir_.File("pack.zip");
        // Three kinds of entry: a usable 32-bit image, an entry that exists but does not decode,
        // and a 24-bit image of 2 x 2 x 3 = 12 bytes for the blend that must be refused.
        ASSERT_TRUE(testkit::WriteZip(archive_, {{"skin.tga", Text(testkit::TgaBytes(8, 4, pixels)), true, ""},
                                                 {"junk.tga", "not an image", true, ""},
                                                 {"rgb.tga", Text(testkit::TgaBytes(2, 2, Bytes(12, 7), {2, "", 0, 0, 24})), true, ""}}));
    }
    // Loads with minification filter 1, so the texture is not mipmapped unless a test changes
    // that. EXPECT is used because ASSERT macros need a function returning void; after a failed
    // load the texture is still returned.
    testkit::Ref<GJ4Texture> Loaded(const char* entry = "skin.tga")
    {
        testkit::Ref<GJ4Texture> texture(new GJ4Texture);
        EXPECT_TRUE(texture->LoadFromFile(archive_.c_str(), entry, 1, 0)) << entry;
        return texture;
    }

    testkit::TempDir dir_;
    std::string archive_;
    // A fixture member, so it outlives the textures that the test bodies create and bind to it.
    RegionRenderer engine_;
};

TEST_F(TextureTest, LoadingTakesTheTgaOrReportsWhatIsMissing)
{
    testkit::Ref<GJ4Texture> texture(new GJ4Texture);
    // One texture goes through all the failures and then loads properly, which shows that a failed
    // load does not spoil the object for a later one.
    EXPECT_FALSE(texture->LoadFromFile(dir_.File("none.zip").c_str(), "skin.tga", 1, 0));
    EXPECT_EQ(texture->PixelMapArray, nullptr);  // left as it was
    EXPECT_FALSE(texture->LoadFromFile(archive_.c_str(), "missing.tga", 1, 0));
    EXPECT_FALSE(texture->LoadFromFile(archive_.c_str(), "junk.tga", 1, 0));
    // After these failures the array exists but its first entry is null, so a test of the array
    // alone does not tell whether there are pixels.
    ASSERT_NE(texture->PixelMapArray, nullptr);
    EXPECT_EQ(texture->PixelMapArray[0], nullptr);

    // The last two arguments are the minification and magnification filters. Filter 5 is a
    // mipmapped one, hence MipMapped below.
    ASSERT_TRUE(texture->LoadFromFile(archive_.c_str(), "skin.tga", 5, 1));
    EXPECT_EQ(texture->Width, 8);
    EXPECT_EQ(texture->Height, 4);
    EXPECT_EQ(texture->Format, TextureARGB8888);
    EXPECT_EQ(texture->MinFilterMode, 5);
    EXPECT_EQ(texture->MagFilterMode, 1);
    EXPECT_TRUE(texture->MipMapped);
    EXPECT_FALSE(texture->IsManaged);
    EXPECT_TRUE(texture->WrapU && texture->WrapV);
    // -1 marks a level that has no renderer texture yet; loading alone does not create one.
    EXPECT_EQ(texture->PixelMapHandleArray[0], -1);
    EXPECT_EQ(texture->PixelMapArray[0][0], 30);  // stored blue, green, red, alpha
}

TEST_F(TextureTest, UploadsGoToTheDrawnTextureClippedToIt)
{
    testkit::Ref<GJ4Texture> texture = Loaded();
    auto red = Solid(2, 2, {255, 0, 0, 255});
    // An upload goes to the renderer's texture, and there is none before the first Bind. The call
    // fails and sends nothing.
    EXPECT_FALSE(texture->UploadImage(0, 0, red.get(), false));  // never drawn
    EXPECT_EQ(engine_.Count("UpdateTextureRegion"), 0u);
    texture->Bind(&engine_, 0, 0);
    // Read after Bind, which replaces the -1. It is a double because the recorder keeps its
    // arguments as doubles.
    const double id = texture->PixelMapHandleArray[0];

    struct Case {
        int x, y;
        int bytes;
        std::vector<double> rectangle;  // x, y, w, h
        std::vector<std::uint8_t> first;
    };
    // The image is 2 x 2 and the texture 8 x 4. At (7, 3) one column (8 - 7) and one row (4 - 3)
    // remain; at (-1, -1) the first row and column are cut off, so the rectangle starts at 0 and
    // is 1 x 1.
    const Case cases[] = {
        {1, 2, 4, {1, 2, 2, 2}, {255, 0, 0, 255}},
        {7, 3, 4, {7, 3, 1, 1}, {255, 0, 0, 255}},  // only the texel on the texture
        {-1, -1, 3, {0, 0, 1, 1}, {255, 0, 0, 255}},  // 24-bit: opaque
    };
    for (const Case& c : cases) {
        engine_.ClearCalls();
        auto image = Solid(2, 2, {255, 0, 0, 255}, c.bytes);
        ASSERT_TRUE(texture->UploadImage(c.x, c.y, image.get(), false)) << c.x;
        ASSERT_EQ(engine_.Count("UpdateTextureRegion"), 1u);
        const std::vector<double>& args = engine_.Calls().back().args;
        // The recorded arguments are id, level, x, y, width, height and format. A single call at
        // level 0 is expected, as the texture is not mipmapped.
        EXPECT_EQ(std::vector<double>(args.begin(), args.begin() + 2), (std::vector<double>{id, 0})) << c.x;
        EXPECT_EQ(std::vector<double>(args.begin() + 2, args.begin() + 6), c.rectangle) << c.x;
        EXPECT_EQ(args[6], TextureABGR8888);  // red, green, blue, alpha bytes
        EXPECT_EQ(std::vector<std::uint8_t>(engine_.LastRegionPixels.begin(), engine_.LastRegionPixels.begin() + 4),
                  c.first);
    }
    // Column 8 is the first one past the width, so nothing is left after clipping and the result
    // is false.
    EXPECT_FALSE(texture->UploadImage(8, 0, red.get(), false));  // nothing on the texture
}

TEST_F(TextureTest, ABlendedUploadKeepsTheTextureWhereTheFrameIsClearAndWritesEveryLevel)
{
    testkit::Ref<GJ4Texture> texture = Loaded();
    texture->MinFilterMode = 5;  // mipmapped
    texture->Bind(&engine_, 0, 0);
    // Left column clear, right column half-transparent white.
    auto frame = Solid(2, 2, {255, 255, 255, 128});
    // The top byte is alpha, here 0, while the colour stays white. An upload that ignored alpha
    // would therefore write 255 where the test expects the texture's own 10, 20, 30.
    frame->SetPixel(0, 0, 0x00FFFFFFu);
    frame->SetPixel(0, 1, 0x00FFFFFFu);
    ASSERT_TRUE(texture->UploadImage(2, 2, frame.get(), true));
    const auto calls = engine_.CallsOf("UpdateTextureRegion");
    // The levels follow the size of the frame, not of the texture: 2 x 2 halves to 1 x 1 and stops
    // there.
    ASSERT_EQ(calls.size(), 2u);  // levels 2 x 2 and 1 x 1
    EXPECT_EQ(std::vector<double>(calls[0].args.begin() + 1, calls[0].args.begin() + 6),
              (std::vector<double>{0, 2, 2, 2, 2}));
    EXPECT_EQ(std::vector<double>(calls[1].args.begin() + 1, calls[1].args.begin() + 6),
              (std::vector<double>{1, 1, 1, 1, 1}));  // offset (2 x 4 / 8, 2 x 2 / 4)
    // Blending rounds down: 10 + 245 * 128 / 255 is 132.98 and becomes 132, and 20 and 30 become
    // 137 and 142 in the same way. Alpha stays at the texture's 255.
    const std::vector<std::uint8_t>& level0 = engine_.regions[0];
    EXPECT_EQ(std::vector<std::uint8_t>(level0.begin(), level0.begin() + 4), (std::vector<std::uint8_t>{10, 20, 30, 255}));
    // 128 / 255 of white over (10, 20, 30).
    EXPECT_EQ(std::vector<std::uint8_t>(level0.begin() + 4, level0.begin() + 8),
              (std::vector<std::uint8_t>{132, 137, 142, 255}));
    EXPECT_EQ(texture->PixelMapArray[0][8 * 4 * 0 + 0], 30);  // the pixel map is not changed

    // A 24-bit map cannot take a blend.
    testkit::Ref<GJ4Texture> rgb = Loaded("rgb.tga");
    // Bound and uploaded to a place inside the texture, so the refusal can come neither from a
    // missing renderer texture nor from clipping.
    rgb->Bind(&engine_, 0, 0);
    EXPECT_FALSE(rgb->UploadImage(0, 0, frame.get(), true));
}

TEST_F(TextureTest, ResidencyFollowsTheRendererTexture)
{
    testkit::Ref<GJ4Texture> empty(new GJ4Texture);
    // 0 means no pixels are loaded, 1 that they are loaded but not resident in the renderer, and 2
    // that they are resident.
    EXPECT_EQ(empty->GetResidency(), 0);
    testkit::Ref<GJ4Texture> texture = Loaded();
    EXPECT_EQ(texture->GetResidency(), 1);  // never drawn
    texture->Bind(&engine_, 0, 0);
    EXPECT_EQ(texture->GetResidency(), 2);
    engine_.residency = 1;
    EXPECT_EQ(texture->GetResidency(), 1);
    {
        // Declared before the texture that binds to it, so the texture is released first when the
        // block ends.
        testkit::RecordingRenderer gone;
        testkit::Ref<GJ4Texture> other = Loaded();
        other->Bind(&gone, 0, 0);
        other->Bind(&engine_, 0, 0);  // a second renderer takes over
        // engine_.residency is still 1 from above, while the other renderer keeps the default that
        // gave 2 earlier. The 1 shows which of them the texture now asks.
        EXPECT_EQ(other->GetResidency(), 1);
    }
    EXPECT_FALSE(texture->AssignToShape(nullptr));
}

// -------------------------------------------------------- animated textures

class AnimatedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.Path() / "Ring");
        const std::string path = (dir_.Path() / "Ring" / "shadow.grf").string();
        ASSERT_TRUE(testkit::WriteShadowScene(path));
        ASSERT_TRUE(scene_.SetFolder(path.c_str()));
        ASSERT_NE(scene_.LoadGraph("shadow.grf"), nullptr);
        board_ = static_cast<j4Mesh*>(scene_.FindNode("board"));
        // Uploads to a texture that was never bound fail, so the board's texture is bound here,
        // before a sequence shows its first frame on it.
        static_cast<j4Texture*>(scene_.FindNode("boardTexture"))->Bind(&engine_, 0, 0);
        engine_.ClearCalls();
    }
    // The frames shown so far, told by their red byte.
    std::vector<int> Shown() const
    {
        std::vector<int> shown;
        for (const auto& pixels : engine_.regions) {
            // Frames paints frame i with red i * 10, so dividing by ten gives the index back. This
            // works up to index 25, after which the red byte would overflow.
            shown.push_back(pixels[0] / 10);
        }
        return shown;
    }
    std::vector<GImage*> Frames(int count)
    {
        std::vector<GImage*> frames;
        for (int i = 0; i < count; ++i) {
            // images_ owns the pixels and the returned pointers merely refer to them. They stay
            // valid when a second call makes the vector grow, as the images themselves do not
            // move.
            images_.push_back(Solid(4, 4, {static_cast<std::uint8_t>(i * 10), 0, 0, 255}));
            frames.push_back(images_.back().get());
        }
        return frames;
    }

    testkit::TempDir dir_;
    GJ4Scene scene_;
    j4Mesh* board_ = nullptr;
    RegionRenderer engine_;
    std::uint32_t ms_ = 1000;
    // Reads the time from ms_, so time stands still until a test advances it by hand.
    shelltest::SharedClock clock_{&ms_};
    std::vector<std::unique_ptr<GImage>> images_;
};

TEST_F(AnimatedTest, NumberedFramesRunUpToTheFirstMissingOne)
{
    const std::string pack = dir_.File("Blood.zip");
    std::vector<testkit::ZipEntry> entries;
    for (int n = 1; n <= 5; ++n) {
        entries.push_back({"Blood0" + std::to_string(n) + ".TGA", Text(SolidTga(4, 4, {0, 0, 0, 255})), true, ""});
    }
    // Number 6 is missing, so loading stops after five frames and never reaches this one.
    entries.push_back({"Blood07.TGA", Text(SolidTga(4, 4, {0, 0, 0, 255})), true, ""});
    entries.push_back({"Other02.TGA", Text(SolidTga(4, 4, {0, 0, 0, 255})), true, ""});
    ASSERT_TRUE(testkit::WriteZip(pack, entries));
    GJ4AnimatedTexture sequence;
    EXPECT_TRUE(sequence.LoadTgaFrames(pack.c_str(), "Blood", ".TGA"));
    EXPECT_EQ(sequence.GetFrameCount(), 5);
    EXPECT_TRUE(sequence.loadedFromFile);
    EXPECT_FALSE(sequence.LoadTgaFrames(pack.c_str(), "Other", ".TGA"));  // no Other01
    // The failed load has also dropped the five frames loaded before it.
    EXPECT_EQ(sequence.GetFrameCount(), 0);

    // A bottom-up TGA's rows come out top first; GIF frames too.
    const Bytes rows = {255, 0, 0, 255, 0, 0, 255, 255};  // bottom row red, top row blue (1 x 2)
    ASSERT_TRUE(testkit::WriteZip(pack, {{"Up01.TGA", Text(testkit::TgaBytes(1, 2, rows)), true, ""}}));
    ASSERT_TRUE(sequence.LoadTgaFrames(pack.c_str(), "Up", ".TGA"));
    // Byte 2 is blue: 255 in the blue row and 0 in the red one, so this single byte tells which
    // row came first.
    EXPECT_EQ(sequence.Frame(0)->GetPixels()[2], 255);  // top row first: blue
    gamedata::FrameImage a{2, 2, Bytes(16, 200)}, b{2, 2, Bytes(16, 100)};
    ASSERT_TRUE(gamedata::AddGifFrames(dir_.File("Flag.zip"), "Flag.GIF", {a, b}));
    ASSERT_TRUE(sequence.LoadGifFrames(dir_.File("Flag.zip").c_str(), "Flag", ".GIF"));
    EXPECT_EQ(sequence.GetFrameCount(), 2);
}

TEST_F(AnimatedTest, AReverseSequenceCountsItsLoopsAndStops)
{
    GJ4AnimatedTextureSet set;
    // Two loops, in reverse, with a period of 100 ms. Each pass of the loop below advances the
    // clock by one full period; its limit of 20 calls only keeps a sequence that never stops from
    // hanging the test.
    ASSERT_TRUE(set.AddSequenceFromImages(Frames(3), board_, &clock_, 0, 0, 2, true, 100, false, 0));
    ASSERT_TRUE(set.Play());
    for (int call = 0; call < 20 && set.IsPlaying(); ++call) {
        ms_ += 100;
        set.Update();
    }
    EXPECT_EQ(Shown(), (std::vector<int>{2, 1, 0, 2, 1, 0}));
    EXPECT_FALSE(set.IsPlaying());
    EXPECT_EQ(set.Current(), set.At(0));  // the last (only) sequence stays current
}

TEST_F(AnimatedTest, AFramePeriodOf100At33MillisecondsChangesEveryFifthCall)
{
    GJ4AnimatedTexture sequence(clock_.CreateClock());
    sequence.BorrowFrames(Frames(4));
    sequence.Setup(board_, 0, 0, 0, false, 100, false, 0);
    sequence.Start();
    std::vector<int> changes;
    for (int call = 1; call <= 15; ++call) {
        ms_ += 33;
        if (sequence.Step()) {
            changes.push_back(call);
        }
    }
    // 100 ms have already passed at the fourth call (4 * 33 = 132), yet the change is expected at
    // the fifth, at 165 ms, and so on from there. A plain check of the time since the last change
    // would give 4, 8, 12, so this fixes the exact cadence.
    EXPECT_EQ(changes, (std::vector<int>{5, 10, 15}));
    EXPECT_TRUE(sequence.playing);  // loop count 0: endless
    // Without a target, or past the frames, nothing is shown.
    EXPECT_FALSE(sequence.ShowFrame(4));
    sequence.target = nullptr;
    EXPECT_FALSE(sequence.ShowFrame(0));
}

TEST_F(AnimatedTest, APlaylistEndsOnItsLastSequencesLastFrame)
{
    GJ4AnimatedTextureSet set;
    // With a period of 0 the frames advance on each Update without any time passing, so this test
    // never touches ms_.
    ASSERT_TRUE(set.AddSequenceFromImages(Frames(2), board_, &clock_, 0, 0, 1, false, 0, false, 0));
    ASSERT_TRUE(set.AddSequenceFromImages(Frames(3), board_, &clock_, 0, 0, 1, false, 0, false, 0));
    EXPECT_FALSE(GJ4AnimatedTextureSet().Play());
    ASSERT_TRUE(set.Play());
    int calls = 0;
    // Update itself ends the loop by returning false at the end of the playlist; the count is a
    // guard against an endless one. The five uploads are two frames of the first sequence and
    // three of the second, both numbered from 0.
    while (set.Update() && ++calls < 50) {
    }
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 0, 1, 2}));
    EXPECT_FALSE(set.IsPlaying());
    EXPECT_EQ(set.Current(), set.At(1));
    EXPECT_FALSE(set.At(1)->playing);
    // SetTarget and Clear succeed while the set holds sequences. The first Clear empties it, after
    // which both report false.
    EXPECT_TRUE(set.SetTarget(nullptr));
    EXPECT_TRUE(set.Clear());
    EXPECT_FALSE(set.Clear());
    EXPECT_FALSE(set.SetTarget(nullptr));
}

TEST_F(AnimatedTest, SequencesLoadByExtensionAndLeaveTheCallersTextAlone)
{
    const std::string pack = dir_.File("Pack.zip");
    ASSERT_TRUE(testkit::WriteZip(pack, {{"Wave01.TGA", Text(SolidTga(4, 4, {9, 9, 9, 255})), true, ""}}));
    gamedata::FrameImage a{2, 2, Bytes(16, 200)};
    ASSERT_TRUE(gamedata::AddGifFrames(pack, "Wave.gif", {a}));
    GJ4AnimatedTextureSet set;
    // A writable array, so that a load which changed the extension's case in place would be
    // noticed. The archive's entry ends in .TGA, so lower case has to match it too.
    char lower[] = ".tga";
    EXPECT_TRUE(set.AddSequence(pack.c_str(), "Wave", lower, board_, &clock_, 0, 0, 1, false, 100, false, 0));
    EXPECT_STREQ(lower, ".tga");
    EXPECT_TRUE(set.AddSequence(pack.c_str(), "Wave", ".gif", board_, &clock_, 0, 0, 1, false, 100, false, 0));
    // An unknown extension and a name with no frames both fail, and neither leaves an empty
    // sequence behind: the count stays at the two that loaded.
    EXPECT_FALSE(set.AddSequence(pack.c_str(), "Wave", ".png", board_, &clock_, 0, 0, 1, false, 100, false, 0));
    EXPECT_FALSE(set.AddSequence(pack.c_str(), "Gone", ".TGA", board_, &clock_, 0, 0, 1, false, 100, false, 0));
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_EQ(set.At(1)->GetFrameCount(), 1);
}

}  // namespace
