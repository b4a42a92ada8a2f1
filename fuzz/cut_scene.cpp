// ".SCP" cut-scene scripts on any bytes: loaded onto the cut-scene fixture
// scene (fresh for every input, so renames, clones and visibility never
// carry over), played, run through a few frames with a long one among them,
// and unloaded.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4CutScene.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/CutSceneFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path dir = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                ("rirezi-fuzz-" + std::to_string(::getpid()) + "-cutscene");
    static const bool written = (fs::create_directories(dir), testkit::WriteCutSceneFixture(dir.string()));
    if (!written) {
        return 0;
    }
    const fs::path script = dir / "FUZZ.SCP";
    std::ofstream(script, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    GJ4Scene scene;
    scene.SetFolder((dir / testkit::kCutSceneFile).string().c_str());
    if (scene.LoadGraph(testkit::kCutSceneFile) == nullptr) {
        return 0;
    }
    scene.LoadGroupGraph(testkit::kCutSceneExtrasFile, true, 0, "Extras");
    GJ4Viewport viewport;
    viewport.scene = &scene;
    {
        GJ4CutScene cut;
        if (cut.Load(&viewport, nullptr, nullptr, script.string().c_str())) {
            cut.Play(true);
            for (float t : {0.5f, 1.0f, 3.7f, 2.0f, 9.0f}) {
                cut.Controller()->SetManagerClipTime(cut.ClipName().c_str(), t);
                cut.Update();
            }
            cut.IsFinished();
            cut.Stop();
        }
        cut.Unload();
    }
    GJ4CutScene::ClearClonedGraphs();
    return 0;
}
