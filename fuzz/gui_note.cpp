// Node and shader names through the GUI naming rules: the state texture
// names joined back with their separator give the note again, and a shader
// name never keeps its note. Taken as a ring list's state texture name, the
// name gives a bull-ring graph file of its category, the category's first
// ring when it holds no stem.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/frontend/GBullRingsDirector.h"
#include "game/frontend/GUINames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const auto names = StateTextureNames(name);
    const std::size_t mark = name.find(kNoteMark);
    if (mark == std::string_view::npos) {
        if (!names.empty()) {
            std::abort();
        }
    } else {
        std::string joined;
        for (std::size_t i = 0; i < names.size(); ++i) {
            joined += (i ? std::string(1, kNoteSeparator) : std::string()) + names[i];
        }
        if (joined != name.substr(mark + 1)) {
            std::abort();
        }
    }
    const std::string shader = ShaderNameOfNode(name);
    if (shader.find(kNoteMark) != std::string::npos || shader.size() < 3 ||
        shader.compare(shader.size() - 3, 3, "_S1") != 0) {
        std::abort();
    }
    for (std::int32_t category = 0; category < 4; ++category) {
        const std::string file = GBullRingsDirector::RingFileName(category, std::string(name));
        if (file.size() < 11 || file.compare(0, 3, "MO_") != 0 || file.compare(file.size() - 4, 4, ".grf") != 0) {
            std::abort();
        }
        if ((name.size() <= 2 || name == "default") &&
            file != GBullRingsDirector::RingFileName(category, "default")) {
            std::abort();
        }
    }
    return 0;
}
