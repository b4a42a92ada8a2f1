// The GIF decoder over any bytes.
#include <cstdint>

#include "framework/GImage.h"
#include "framework/GImageList.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Large logical screens only cost allocation time (the size limit has a
    // unit test); small ones keep the fuzzer fast.
    if (size >= 10 && static_cast<long>(data[6] | (data[7] << 8)) * (data[8] | (data[9] << 8)) > 256 * 256) {
        return 0;
    }
    testkit::MemoryFile file(data, size);
    GImageList frames;
    frames.LoadGif(&file);
    frames.DeleteAll();
    return 0;
}
