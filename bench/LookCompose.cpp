// One look change on the torero screen (GUserNameDirector::ApplyLooks: four
// TGA entries read from their zip packs, layered, flipped and uploaded into
// the preview's texture) against the plain way of the same work: the four
// entries read with raw minizip, a plain TGA decode, blend, paste and flip
// in plain loops and one glTexSubImage2D. On the data set's packs (256 wide)
// and on packs twice that size. Both must upload the same pixels.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4GLRenderer.h"
#include "framework/GImage.h"
#include "game/frontend/GUserNameDirector.h"
#include "gamedata/LookPacks.h"
#include "platform/debug.h"
#include "platform/gl.h"
#include "testkit/HeadlessGL.h"
#include "tests/game/frontend/FrontendRig.h"

namespace {

// The suit row, counted in file order, where the plain way pastes the face. For 256 wide packs the
// face is 100 rows high and ends exactly at the last row (156 + 100 = 256); for 512 wide packs it
// covers rows 156 to 355.
constexpr int kFaceRow = 156;

// Holds a GL context without a visible window. The surface is declared before the renderer, so it
// is made first and destroyed last; ok stays false when either step fails, and Init is not tried
// on a failed surface.
struct Headless {
    Headless() : surface(256, 256)
    {
        plat::GLDrawable drawable = surface.Drawable();
        plat::WindowId window = plat::WindowId::None;
        ok = surface.Ok() && renderer.Init(&drawable, &window, 256, 256, 32, 24, 8, 1, false) == RenderOk;
    }
    testkit::HeadlessSurface surface;
    j4GLRenderer renderer;
    bool ok = false;
};

// The torero screen with packs whose suit is side x side (the face and hair
// side x side * 100 / 256) and a preview texture of the same size, drawn
// once so that it can take uploads.
struct LookRig {
    explicit LookRig(int side)
    {
        plat::SetDebugSink([](std::string_view) {});
        const std::filesystem::path data = dir.Path() / "Data";
        gamedata::GuiScreen screen = gamedata::FindGuiScreen(7);
        // The preview size is changed in a copy of the screen description, before WriteScreens
        // puts it on disk, so that the texture made by SetScreen matches the packs.
        screen.previews[0].surfaceSize = side;
        const std::vector<gamedata::GuiScreen> screens{screen};
        ok = gl.ok && frontendtest::WriteScreens(data, &screens);
        // Integer arithmetic: a side of 256 gives 100 rows and a side of 512 gives 200.
        const int faceHeight = side * 100 / 256;
        using gamedata::LookPack;
        for (const auto& [pack, height] : {std::pair{LookPack::Face, faceHeight}, std::pair{LookPack::Hair, faceHeight},
                                           std::pair{LookPack::Suit, side}, std::pair{LookPack::Adorning, side}}) {
            const std::string file = (data / "BitMaps" / gamedata::GetLookPackInfo(pack).archive).string();
            ok = ok && gamedata::WriteLookPack(file, pack, side, height);
        }
        rig = std::make_unique<frontendtest::Rig>(&dir.Path());
        ok = ok && rig->ui->SetScreen(7);
        director = ok ? dynamic_cast<GUserNameDirector*>(rig->ui->GetDirector()) : nullptr;
        texture = director ? director->PreviewTexture() : nullptr;
        // This replaces ok instead of adding to it, yet loses no earlier failure: a false ok
        // leaves director null, hence texture null, hence ok false here.
        ok = texture && texture->Width == side;
        if (ok) {
            texture->Bind(&gl.renderer, 0, 0);
            // These indexes must pick the same entries that PlainLooks::Run names: hair 3 is
            // T_PELO03, face 4 is T_CARA04, suit 17 is T_TRAJE_17 and adorning 2 is T_ADOR_02.
            // Changing one side alone makes the pixel comparison fail.
            director->looks[GUserNameDirector::kHair].index = 3;
            director->looks[GUserNameDirector::kFace].index = 4;
            director->looks[GUserNameDirector::kSuitBase].index = 17;
            director->looks[GUserNameDirector::kAdorning].index = 2;
            ok = director->ApplyLooks();
        }
    }

    // Members are destroyed in reverse order, so rig goes while its folder and the GL context
    // still exist. director and texture are plain pointers obtained through rig and are not freed
    // here.
    Headless gl;
    testkit::TempDir dir;
    std::unique_ptr<frontendtest::Rig> rig;
    GUserNameDirector* director = nullptr;
    j4Texture* texture = nullptr;
    bool ok = false;
};

// ------------------------------------------------------------ the plain way

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // file row order, red first
};

// Replaces bytes with the whole unpacked entry. The caller keeps the zip open and closes it
// whatever the result.
bool ReadEntry(unzFile zip, const std::string& name, std::vector<std::uint8_t>& bytes)
{
    unz_file_info64 info;
    // The 2 asks minizip for a name match that ignores case.
    if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK || unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0,
                                                                                 nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    bytes.resize(info.uncompressed_size);
    const int read = unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    unzCloseCurrentFile(zip);
    // minizip returns the count of bytes read or a negative error, so this one comparison catches
    // both short reads and errors.
    return read == static_cast<int>(bytes.size());
}

// An uncompressed 32-bit TGA.
bool DecodeTga(const std::vector<std::uint8_t>& bytes, Rgba& image)
{
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32) {
        return false;
    }
    // Sizes are stored low byte first: the bytes 0 and 1 give 0 | 1 << 8 = 256.
    image.width = bytes[12] | bytes[13] << 8;
    image.height = bytes[14] | bytes[15] << 8;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // Pixels follow the 18 byte header and the optional ID field, whose length is in byte 0.
    const std::size_t start = 18 + bytes[0];
    if (bytes.size() < start + count * 4) {
        return false;
    }
    image.pixels.resize(count * 4);
    const std::uint8_t* s = bytes.data() + start;
    std::uint8_t* d = image.pixels.data();
    for (std::size_t i = 0; i < count; ++i, s += 4, d += 4) {
        // TGA stores blue, green, red, alpha; the swap gives the order that GL_RGBA uploads
        // expect.
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = s[3];
    }
    return true;
}

// Lays top over under by top's alpha and leaves the result opaque. The loop counts under's pixels
// only, so top must have at least as many.
void Blend(Rgba& under, const Rgba& top)
{
    const std::size_t count = under.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = &top.pixels[i * 4];
        std::uint8_t* d = &under.pixels[i * 4];
        const float a = static_cast<float>(s[3]) * 0.003921569f;
        for (int k = 0; k < 3; ++k) {
            // The sum is cut to an integer, not rounded, and the later byte comparison depends on
            // it. With alpha 128, 200 over 100 gives about 100.39 + 49.80 = 150.19, stored as 150.
            d[k] = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(s[k]) * a +
                                                              static_cast<float>(d[k]) * (1.0f - a)));
        }
        d[3] = 255;
    }
}

// The caller sets folder with a closing slash, since names are appended directly, and a texture
// whose storage already holds the suit's size, since Run only replaces its contents.
struct PlainLooks {
    std::string folder;
    GLuint texture = 0;
    Rgba result;

    bool Run()
    {
        // Both arrays run face, hair, suit, adorning; the image indexes below rely on that order.
        const char* packs[4] = {"dt_face.grf", "dt_hair.grf", "dt_suit.grf", "dt_adorning.grf"};
        const char* entries[4] = {"T_CARA04.tga", "T_PELO03.tga", "T_TRAJE_17.tga", "T_ADOR_02.tga"};
        Rgba images[4];
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 4; ++i) {
            unzFile zip = unzOpen64((folder + packs[i]).c_str());
            const bool read = zip && ReadEntry(zip, entries[i], bytes);
            if (zip) {
                unzClose(zip);
            }
            if (!read || !DecodeTga(bytes, images[i])) {
                return false;
            }
        }
        Rgba& face = images[0];
        Rgba& suit = images[2];
        // Hair goes over the face and the adorning over the suit before the paste, so the finished
        // face replaces whatever the adorning drew in its rows.
        Blend(face, images[1]);
        Blend(suit, images[3]);
        const std::size_t row = static_cast<std::size_t>(suit.width) * 4;
        // Equal widths let the whole face be copied as one block of full rows. A face of another
        // width, or one reaching past the suit's last row, is left out.
        if (face.width == suit.width && kFaceRow + face.height <= suit.height) {
            std::memcpy(&suit.pixels[kFaceRow * row], face.pixels.data(), face.pixels.size());
        }
        std::vector<std::uint8_t> line(row);
        // Turns the picture upside down by swapping rows from both ends inwards: 0 with 255, 1
        // with 254, and so on. The middle row of an odd height stays in place.
        for (int top = 0, bottom = suit.height - 1; top < bottom; ++top, --bottom) {
            std::memcpy(line.data(), &suit.pixels[top * row], row);
            std::memcpy(&suit.pixels[top * row], &suit.pixels[bottom * row], row);
            std::memcpy(&suit.pixels[bottom * row], line.data(), row);
        }
        plat::gl.BindTexture(GL_TEXTURE_2D, texture);
        plat::gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, suit.width, suit.height, GL_RGBA, GL_UNSIGNED_BYTE,
                               suit.pixels.data());
        // Moved only after the upload has read the pixels; BM_PlainLooks compares this copy with
        // the director's picture.
        result = std::move(suit);
        return true;
    }
};

void BM_ApplyLooks(benchmark::State& state)
{
    LookRig rig(static_cast<int>(state.range(0)));
    if (!rig.ok) {
        state.SkipWithError("no torero screen with an uploadable preview");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.director->ApplyLooks());
        // Waits until GL has completed the upload, so that its cost falls inside the timed
        // iteration.
        plat::gl.Finish();
    }
}

void BM_PlainLooks(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    // The same rig as in BM_ApplyLooks supplies the GL context, the pack files and the picture to
    // compare with.
    LookRig rig(side);
    if (!rig.ok) {
        state.SkipWithError("no torero screen with an uploadable preview");
        return;
    }
    PlainLooks plain;
    plain.folder = (rig.dir.Path() / "Data" / "BitMaps").string() + "/";
    plat::gl.GenTextures(1, &plain.texture);
    plat::gl.BindTexture(GL_TEXTURE_2D, plain.texture);
    // Allocates the storage once, outside the timing, so that each run pays only for the sub-image
    // upload.
    plat::gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GImage* picture = rig.director->GetPicture().get();
    // The rig's constructor has already composed the director's picture. The sizes are compared
    // before the bytes, so memcmp stays within both buffers.
    if (!plain.Run() || !picture || plain.result.pixels.size() != static_cast<std::size_t>(picture->GetSize()) ||
        std::memcmp(plain.result.pixels.data(), picture->GetPixels(), plain.result.pixels.size()) != 0) {
        state.SkipWithError("the plain way composes other pixels");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.Run());
        plat::gl.Finish();
    }
    plat::gl.DeleteTextures(1, &plain.texture);
}

// The argument becomes part of the benchmark's name, as in BM_ApplyLooks/256, which is the form
// the ratio table in main uses.
BENCHMARK(BM_ApplyLooks)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLooks)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"look change, 256 packs, ApplyLooks / plain", "BM_ApplyLooks/256", "BM_PlainLooks/256"},
                                 {"look change, 512 packs, ApplyLooks / plain", "BM_ApplyLooks/512",
                                  "BM_PlainLooks/512"}});
}
