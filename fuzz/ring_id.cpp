// Bullring file names from any bytes: the ring id is 0 to 22, and the same
// name in another case or folder gives the same id.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/records/GBullRingNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::uint32_t id = IdentifyBullRing(file);
    std::string lower = file;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (id > 22 || IdentifyBullRing(lower) != id || IdentifyBullRing("Data\\BullRings\\" + file) != id) {
        std::abort();
    }
    return 0;
}
