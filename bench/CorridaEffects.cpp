// The corrida's per-frame painting against the same copies done plain, both
// into the recording renderer (so only our own work differs): a crowd frame
// (40 stand groups each showing a frame in its own 25-texel column) and a
// print pass (ten feet, each a 2 x 2 patch wherever it moved).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Shader.h"
#include "framework/GBaseTime.h"
#include "framework/GImage.h"
#include "game/corrida/GBullBlood.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Texture.h"
#include "testkit/FakeCorridaActors.h"
#include "testkit/RecordingRenderer.h"
#include "Ratio.h"

namespace {

// Compares the cost of the game's texture painting with the least work that sends similar uploads.
// Target builds a texture, shader and mesh bound to a recording renderer; the game-side benchmarks
// drive animated textures or foot prints into it, and the plain ones call UpdateTextureRegion
// directly. The first iteration of each game-side benchmark checks that uploads were recorded, so
// a pass that paints nothing is reported as an error and not as a fast time. Each iteration ends
// by clearing the recorded calls, on both sides alike, so the record doesn't grow with the run.
constexpr int kWidth = 256;
constexpr int kHeight = 16;
constexpr int kGroups = 40;

// A clock that stays at 0, so no time passes for the animated textures and the loop alone picks
// the frame.
class BenchClock : public GBaseTime {
public:
    GBaseTime* CreateClock() override { return new BenchClock; }
    std::uint32_t GetMilliseconds() override { return 0; }
};

template <class T>
T* New()
{
    T* node = new T;
    node->BindAttributeTable();
    return node;
}

// A 32-bit texture on a mesh's shader, drawn once by the renderer.
struct Target {
    // A side of 0 gives the 256 x 16 crowd strip, any other value a square of that side.
    // Registration comes first because the nodes are created right after it.
    explicit Target(testkit::RecordingRenderer& renderer, int side = 0)
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        texture = New<GJ4Texture>();
        texture->AllocatePixelMaps(1);
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = side ? side : kWidth;
        texture->Height = side ? side : kHeight;
        // Four bytes per texel: 16,384 bytes for the strip, 262,144 for a 256 x 256 square.
        texture->PixelMapArray[0] =
            AllocatePixelMap(static_cast<std::size_t>(texture->Width) * static_cast<std::size_t>(texture->Height) * 4);
        // Bound once size, format and pixels are set; the plain benchmarks then upload through
        // PixelMapHandleArray[0].
        texture->Bind(&renderer, 0, 0);
        shader = New<j4Shader>();
        shader->nRenderPasses = 1;
        shader->nBlendStages[0] = 1;
        shader->pTexture[0][0].Assign(texture);
        mesh = New<j4Mesh>();
        mesh->Allocate(4, 1);
        mesh->SetIndexListCount(1);
        mesh->Shaders[0].Assign(shader);
    }
    // Gives up the references from New in the reverse order of building: the mesh that uses the
    // shader, the shader that uses the texture, then the texture.
    ~Target()
    {
        mesh->Release();
        shader->Release();
        texture->Release();
    }
    GJ4Texture* texture;
    j4Shader* shader;
    j4Mesh* mesh;
};

// Three images of one column each, filled with the byte values 40, 100 and 160 so that they
// differ. The caller must delete them.
std::vector<GImage*> Frames()
{
    std::vector<GImage*> frames;
    for (int f = 0; f < 3; ++f) {
        auto* image = new GImage;
        image->Create(25, kHeight, 4, false);
        std::memset(image->GetPixels(), 40 + 60 * f, static_cast<std::size_t>(image->GetSize()));
        frames.push_back(image);
    }
    return frames;
}

void BM_CrowdFrame(benchmark::State& state)
{
    testkit::RecordingRenderer renderer;
    Target target(renderer);
    std::vector<GImage*> frames = Frames();
    std::vector<std::unique_ptr<GJ4AnimatedTexture>> groups;
    for (int g = 0; g < kGroups; ++g) {
        auto sequence = std::make_unique<GJ4AnimatedTexture>(new BenchClock);
        // All forty groups share the same three images, which stay this function's to delete.
        sequence->BorrowFrames(frames);
        // Ten columns 25.5 texels apart, cut to whole texels: group 13 takes column 3, and 76.5
        // becomes 76. The last column starts at 229 and ends at 254, inside the 256 texels. Four
        // groups share each column.
        sequence->Setup(target.mesh, static_cast<int>((g % 10) * 25.5), 0, 0, false, 35, false, 0);
        groups.push_back(std::move(sequence));
    }
    int frame = 0;
    for (auto _ : state) {
        // Every group shows its next frame in its column.
        for (auto& group : groups) {
            // The frame number changes with every iteration, so a group is never asked for the
            // frame it was just given.
            group->ShowFrame(frame % 3);
        }
        // Exactly one upload per group is expected on the first iteration; later ones skip the
        // count. SkipWithError doesn't leave the loop by itself, hence the break.
        if (frame == 0 && renderer.Count("UpdateTextureRegion") != kGroups) {
            state.SkipWithError(("the groups did not upload: " + std::to_string(renderer.Count("UpdateTextureRegion"))).c_str());
            break;
        }
        ++frame;
        renderer.ClearCalls();
    }
    // The groups are destroyed only after this, at the end of the function, so they must not
    // delete the images themselves.
    for (GImage* image : frames) {
        delete image;
    }
}

void BM_CrowdPlain(benchmark::State& state)
{
    testkit::RecordingRenderer renderer;
    Target target(renderer);
    std::vector<GImage*> frames = Frames();
    std::vector<std::uint8_t> copy(25 * kHeight * 4);
    int frame = 0;
    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) {
            // Copies one column of 25 x 16 texels, 1600 bytes, into a buffer before the upload, so
            // the plain side also pays for a copy per group.
            std::memcpy(copy.data(), frames[static_cast<std::size_t>(frame % 3)]->GetPixels(), copy.size());
            renderer.UpdateTextureRegion(target.texture->PixelMapHandleArray[0], 0,
                                         static_cast<int>((g % 10) * 25.5), 0, 25, kHeight, TextureABGR8888,
                                         copy.data());
        }
        ++frame;
        renderer.ClearCalls();
    }
    for (GImage* image : frames) {
        delete image;
    }
}

void BM_PrintPass(benchmark::State& state)
{
    testkit::RecordingRenderer renderer;
    Target sandTexture(renderer, 256);
    j4Transform* sandNode = New<j4Transform>();
    // A box 40 units across against 256 texels makes 6.4 texels per unit, so the 0.16 units a foot
    // moves per iteration come to about one texel.
    sandNode->BoundingBoxMin = {-20, 0, -20};
    sandNode->BoundingBoxMax = {20, 0, 20};
    GJ4ObjBase sand(sandNode);
    testkit::FakeCorridaTorero torero;
    testkit::FakeCorridaBull bull;
    testkit::FakeCorridaPicador picador;
    GFootPrints prints;
    prints.SetTorero(&torero);
    prints.SetBull(&bull);
    prints.SetPicador(&picador);
    prints.SetSand(&sand);
    prints.SetSandTexture(sandTexture.texture);
    prints.Load(nullptr, nullptr, nullptr);
    // The actors, the sand and its texture are all set before Load and this single Update; the
    // loop times only the placing of the feet and PrintPass.
    prints.Update();
    int frame = 0;
    for (auto _ : state) {
        // Every foot moves on by a texel or so.
        const float step = static_cast<float>(frame % 200) * 0.16f - 16.0f;
        // Two feet here and four each for the bull and the picador make ten. At frame 0 step is
        // -16: the torero stands at z = -16, the bull's hooves at z = -15 to -12, and the
        // picador's legs, which move the other way, at z = 16.
        for (int i = 0; i < 2; ++i) {
            torero.feet.Place(i, {step + i, 0, step});
        }
        for (int i = 0; i < 4; ++i) {
            bull.hooves.Place(i, {step, 0, step + 1 + i});
            picador.legs.Place(i, {step + 2 + i, 0, -step});
        }
        prints.PrintPass();
        // One upload is enough to show that the feet print.
        if (frame == 0 && renderer.Count("UpdateTextureRegion") == 0) {
            state.SkipWithError("the feet did not print");
            break;
        }
        ++frame;
        renderer.ClearCalls();
    }
    prints.Unload();
    sandNode->Release();
}

void BM_PrintPlain(benchmark::State& state)
{
    testkit::RecordingRenderer renderer;
    Target sandTexture(renderer, 256);
    // 2 x 2 texels of four bytes each.
    std::vector<std::uint8_t> patch(16, 100);
    plat::Rand15Generator random(1);
    int frame = 0;
    for (auto _ : state) {
        // Starts again after 200 frames, so the patches stay inside the 256 texels: the last foot
        // reaches x = 199 + 9 and covers two texels from there.
        const int step = frame % 200;
        for (int foot = 0; foot < 10; ++foot) {
            // The same varied sand colour as the prints draw.
            for (std::size_t i = 0; i < patch.size(); ++i) {
                const int a = random.Next() % 9;
                // Two draws spread each byte around 100: 8 then 0 give 108, 0 then 8 give 92.
                patch[i] = static_cast<std::uint8_t>(100 + a - random.Next() % 9);
            }
            renderer.UpdateTextureRegion(sandTexture.texture->PixelMapHandleArray[0], 0, step + foot, step, 2, 2,
                                         TextureABGR8888, patch.data());
        }
        ++frame;
        renderer.ClearCalls();
    }
}

// The names set here are the ones main uses to pair the benchmarks; change both together.
BENCHMARK(BM_CrowdFrame)->Name("Crowd/frame");
BENCHMARK(BM_CrowdPlain)->Name("Crowd/plain");
BENCHMARK(BM_PrintPass)->Name("Prints/pass");
BENCHMARK(BM_PrintPlain)->Name("Prints/plain");

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"crowd frame / plain column copies (target <= 1.5)", "Crowd/frame", "Crowd/plain"},
                                 {"print pass / plain patch copies (target <= 1.5)", "Prints/pass", "Prints/plain"}});
}
