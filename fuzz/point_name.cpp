// A path mark's node name on any bytes, read for its clip and numbers.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/shell/GJ4PathFollower.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Node names are texts: they end at the first zero byte.
    const std::string name(reinterpret_cast<const char*>(data), size);
    GPointNameData out;
    GJ4PathFollower::ParsePointName(name.c_str(), out, "Idle");
    return 0;
}
