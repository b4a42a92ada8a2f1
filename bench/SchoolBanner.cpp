// The school's pase banner, loaded once per lesson: LoadBanner (the entry
// found in the open banner pack, its TGA decoded with mipmaps and uploaded
// into the banner's texture in the headless GL context) beside a plain TGA
// decode of the same entry from the same open archive (no mipmaps, no
// upload). The goal: LoadBanner within 1.5 times the plain decode.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4GLRenderer.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "framework/GFileCompress.h"
#include "framework/GImage.h"
#include "framework/GZipArchive.h"
#include "game/school/GEscuelaParams.h"
#include "game/shell/GDataPath.h"
#include "gamedata/GameData.h"
#include "testkit/FakePlatform.h"
#include "testkit/GraphFixture.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr int kSide = 64;

// The constructor builds all that both benchmarks need, in dependency order: GL context, data
// files, scene, params, pack. Any failure ends the program through Fail, so a Rig that exists is
// complete. Members are destroyed in reverse order, so params and the scene go before the renderer
// and surface.
struct Rig {
    Rig()
    {
        plat::GLDrawable drawable = surface.Drawable();
        plat::WindowId window = plat::WindowId::None;
        // Init runs only when the surface is Ok, because || stops at the first true operand.
        if (!surface.Ok() || renderer.Init(&drawable, &window, kSide, kSide, 32, 24, 8, 1, false) != RenderOk) {
            Fail("no headless GL");
        }
        if (!gamedata::BuildFamily(*gamedata::FindFamily("school"), dir.Path() / "Data", tools::GameDataOptions()).ok) {
            Fail("the school's data does not build");
        }
        system.folder = dir.Path().string() + "/";
        paths = std::make_unique<GDataPath>(system);
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        const std::string path = dir.File("Data/Misc/MO_BANNER_ESCUELA.grf");
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        scene = testkit::MakeNode<j4SceneGraph>();
        // A null reader is caught first, so ReadGraph never receives one. The reader itself lives
        // until the constructor returns.
        if (!reader || !scene->ReadGraph(reader.get(), 0)) Fail("the banner scene does not read");
        params.dataPath = paths.get();
        params.bannerShape = static_cast<j4Mesh*>(scene->FindNode(NameToID("Banner_PaseShape")));
        // One frame puts the banner's texture into GL, so that loads upload.
        scene->SetTime(0.04f);
        static_cast<j4Camera*>(scene->GetActiveCamera())->Apply(&renderer);
        renderer.SetPassMask(0xFFFFFFFF);
        // GetChild returning null past the last child is what ends this loop, so no child count is
        // needed.
        for (int i = 0; j4HierarchyBase* child = scene->GetChild(i); ++i) child->Render(&renderer, 0, 1);
        params.bannerIndex = 0;
        // The timed loop ignores LoadBanner's result, so one load is checked here, where a failure
        // can still stop the program.
        if (!params.LoadBanner()) Fail("the banner does not load");
        if (!pack.Open(dir.File("Data/BitMaps/BannerPases.grf").c_str())) Fail("the banner pack does not open");
    }
    ~Rig()
    {
        // Params holds a raw pointer to a mesh inside the scene, so it lets go before the scene is
        // cleared. The destructor body runs before any member is destroyed, so the renderer and
        // surface still exist here.
        params.ReleasePresentation();
        scene->Clear();
        SetCurrentGraph(nullptr);
    }
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "SchoolBanner: %s\n", what);
        std::abort();
    }

    testkit::HeadlessSurface surface{kSide, kSide};
    j4GLRenderer renderer;
    testkit::TempDir dir;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> paths;
    testkit::Ref<j4SceneGraph> scene;
    GEscuelaParams params;
    GZipArchive pack;
};

Rig& TheRig()
{
    // Built on the first call and shared by both benchmarks, which fetch it before their loops so
    // that the set-up is not timed.
    static Rig rig;
    return rig;
}

void LoadBanner(benchmark::State& state)
{
    Rig& rig = TheRig();
    int banner = 0;
    for (auto _ : state) {
        rig.params.bannerIndex = banner;
        benchmark::DoNotOptimize(rig.params.LoadBanner());
        // Steps through banners 0 to 30 and wraps: after 30, (30 + 1) % 31 gives 0.
        banner = (banner + 1) % 31;
    }
}

void PlainDecode(benchmark::State& state)
{
    Rig& rig = TheRig();
    int banner = 0;
    char entry[32];
    for (auto _ : state) {
        // The index is padded to three digits: banner 7 gives "T_Banner_007.tga", 16 characters
        // and a terminator, well within the 32 bytes.
        std::snprintf(entry, sizeof entry, "T_Banner_%03d.tga", banner);
        std::unique_ptr<GFileCompress> file(rig.pack.OpenFile(entry));
        if (!file || !file->OpenForReading()) Rig::Fail("no entry");
        GImage image;
        benchmark::DoNotOptimize(image.LoadTga(file.get(), false));
        banner = (banner + 1) % 31;
    }
}

BENCHMARK(LoadBanner);
BENCHMARK(PlainDecode);

}  // namespace

int main(int argc, char** argv)
{
    // The last two strings must match the function names given to BENCHMARK, so renaming a
    // function means changing it here too.
    return bench::RunWithRatios(argc, argv, {{"Pase banner: LoadBanner / plain TGA decode", "LoadBanner", "PlainDecode"}});
}
