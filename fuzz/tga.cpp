// The TGA reader over any bytes.
#include <cstdint>

#include "framework/GImage.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::MemoryFile file(data, size);
    GImage image;
    // Flip and alpha scaling run only after a successful load, on whatever size of picture the
    // reader accepted.
    if (image.LoadTga(&file, true)) {
        image.FlipVertical();
        image.ScaleAlpha(0.5f);
    }
    return 0;
}
