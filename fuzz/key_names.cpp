// Key names from any bytes: a name the configuration accepts builds every
// rule of the torero's bindings; one it refuses leaves the key as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/GInputLogic.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/GGameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int index = data[0] % GGameConfig::kKeyCount;
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    GGameConfig config(nullptr);
    const std::string before = config.GetKeyName(index);
    const bool accepted = config.SetKeyName(index, name);
    if (accepted != GGameConfig::IsUsableKeyName(name) || (accepted ? name : before) != config.GetKeyName(index)) {
        std::abort();
    }
    GInputLogic logic;
    if (!config.BuildToreroKeyBindings(&logic) || logic.Rules().size() != 51) {
        std::abort();
    }
    return 0;
}
