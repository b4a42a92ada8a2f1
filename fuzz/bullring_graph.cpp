// Ring graphs on any bytes (binary or text graph files): read as the group
// "BULLRING" of a scene whose main graph is the generated camera graph, then
// bound by the ring (with the generated people) and released; every
// hierarchy node of the graph is also given to a burladero list.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "fuzz/FuzzSupport.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "gamedata/GameData.h"
#include "testkit/FakePlatform.h"
#include "tools/tables/GameDataOptions.h"

namespace {

namespace fs = std::filesystem;

class Clock : public GBaseTime {
public:
    GBaseTime* CreateClock() override { return new Clock; }
    // Time stands still at 1000 ms, so nothing driven by this clock depends on how fast the
    // machine runs.
    uint32_t GetMilliseconds() override { return 1000; }
};

// Reports the scratch folder as the current directory, so that the data paths made from it lead to
// the generated "Data" tree.
class Folder : public testkit::FakeSystem {
public:
    explicit Folder(std::string path) : path_(std::move(path)) {}
    char* GetCurrentDirectory(char* buffer) override
    {
        // strncpy adds no terminator when the source fills the count, so the last byte is set by
        // hand; a longer path is cut. The caller's buffer must hold kSystemBufferSize bytes.
        std::strncpy(buffer, path_.c_str(), kSystemBufferSize - 1);
        buffer[kSystemBufferSize - 1] = '\0';
        return buffer;
    }

private:
    std::string path_;
};

class Application : public GApplicationCommon {
public:
    uint32_t GetMode() override { return 2; }
    GPlatformFactory* GetPlatformFactory() override { return nullptr; }
    GSystem* GetSystem() override { return nullptr; }
    // The clock is a member, so the pointer is good only as long as the application and is not the
    // caller's to delete.
    GBaseTime* GetBaseTime() override { return &clock; }
    GTimer* GetTimer() override { return nullptr; }
    GInputDeviceManager* GetInputDeviceManager() override { return nullptr; }
    GInputLogic* GetInputLogic() override { return nullptr; }
    GSoundManager* GetSoundManager() override { return nullptr; }
    GFontManager* GetFontManager() override { return nullptr; }
    Clock clock;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fs::path base = fuzz::ScratchPath("bullring");
    // Built once per process, stopping at the first family that fails. A failure is remembered,
    // and every later input then returns at once.
    static const bool made = [] {
        for (const char* family : {"camera", "people"}) {
            if (!gamedata::BuildFamily(*gamedata::FindFamily(family), base / "Data", tools::GameDataOptions()).ok) {
                return false;
            }
        }
        return true;
    }();
    if (!made || size < 4) {
        return 0;
    }
    // The reader goes by the extension: binary graphs start with a count,
    // text graphs with printable characters.
    const bool text = data[0] >= 0x20 && data[0] < 0x7F;
    // A first byte of 0x62 ('b') picks RING.zna, 0x05 picks RING.znb. The size test above has to
    // come first, as it makes data[0] readable.
    const fs::path file = base / "Data" / "Misc" / (text ? "RING.zna" : "RING.znb");
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr) {
            return 0;
        }
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    static Folder folder(base.string());
    // Made from the folder object, so that one is declared first and, being static too, is
    // destroyed later.
    static GDataPath paths(folder);
    static Application application;

    GJ4Scene scene;
    scene.SetFolder((base / "Data" / "Misc" / "MO_Camera.GRF").c_str());
    if (scene.LoadGraph("MO_Camera.GRF") == nullptr) {
        return 0;
    }
    // The main graph has to be in place before this: the input's graph only joins the scene as a
    // group.
    j4Graph* ring = scene.LoadGroupGraph(file.filename().c_str(), true, 0, "BULLRING");
    if (ring == nullptr) {
        return 0;
    }
    GJ4Viewport closeUp;
    {
        // The inner block ends the ring's life before that of the viewport and the scene it was
        // given.
        GBullRing bullRing;
        bullRing.SetDataPath(&paths);
        bullRing.SetApplication(&application);
        bullRing.SetCloseUpViewport(&closeUp);
        if (bullRing.Load(&scene, nullptr, nullptr)) {
            bullRing.AnimateGate(1, true);
            bullRing.Update();
            bullRing.PlaceGatekeeper(2);
        }
        // Also runs after a failed Load, so releasing a half-loaded ring is tried too.
        bullRing.Unload(true);
    }
    GBurladeroList list;
    const int count = ring->GetChildCount();
    // Direct children only, and at most the first 64: a graph with 1000 children costs 64 builds,
    // which bounds the time per input.
    for (int i = 0; i < count && i < 64; ++i) {
        list.Build(ring->GetChild(i));
    }
    // Runs even when the graph has no children, so the search also meets a list nothing was built
    // into.
    list.FindNearest({0, 0, 0});
    list.Clear();
    return 0;
}
