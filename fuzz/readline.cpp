// GFile::ReadLine over any file: every line ends in CR LF, holds at most
// 255 characters before it, and the reading always ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/GFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchFile("lines", data, size);
    {
        GFile file;
        if (file.Open(path.c_str(), true)) {
            std::string line;
            std::size_t lines = 0;
            while (file.ReadLine(line)) {
                if (line.size() < 2 || line.size() > GFile::kMaxLine + 2 || line.compare(line.size() - 2, 2, "\r\n") != 0 ||
                    ++lines > size + 1) {
                    std::abort();
                }
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
