// The GIF decoder over any bytes.
#include <cstdint>

#include "framework/GImage.h"
#include "framework/GImageList.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::MemoryFile file(data, size);
    GImageList frames;
    frames.LoadGif(&file);
    frames.DeleteAll();
    return 0;
}
