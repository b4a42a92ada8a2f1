// Flare archives ("flare.grf" bytes) through the lens flare's loading, and a
// loaded flare drawn on the recording renderer.
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "game/shell/GJ4LensFlare.h"
#include "testkit/RecordingRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testkit::RecordingRenderer renderer;
    const std::filesystem::path folder = fuzz::ScratchPath("flare");
    std::filesystem::create_directories(folder);
    const std::string archive = (folder / "flare.grf").string();
    if (std::FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    GJ4LensFlare flare(folder.string().c_str());
    try {
        flare.Load();
        renderer.SetPointLight(0, 1, 1, 1, 0, 0, -100, 1, 0);
        flare.Draw(&renderer, Matrix4D::Identity, 45.0f);
        renderer.ClearCalls();
    } catch (const std::logic_error&) {
        // a missing or unreadable texture: the scene runs without a flare
    }
    std::filesystem::remove_all(folder);
    return 0;
}
