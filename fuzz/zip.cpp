// GZipArchive over any file: open, find entries by name, read them whole.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/GFileCompress.h"
#include "framework/GZipArchive.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchFile("zip", data, size);
    GZipArchive zip;
    if (zip.Open(path.c_str())) {
        for (const char* name : {"graph.znb", "TEXTURES\\00000001.TGA", "a", "b.txt"}) {
            // The caller owns the entry. One that is missing or cannot be opened is skipped, and
            // the remaining names are still tried.
            std::unique_ptr<GFileCompress> entry(zip.OpenFile(name));
            if (!entry || !entry->OpenForReading()) {
                continue;
            }
            std::vector<std::uint8_t> buffer(4096);
            std::uint32_t count = static_cast<std::uint32_t>(buffer.size());
            while (entry->ReadPartial(buffer.data(), count)) {
                // The count goes back to the full 4096 before the next call, so a value changed by
                // one read does not limit the next.
                count = static_cast<std::uint32_t>(buffer.size());
            }
            entry->Close();
        }
        // Closed before the scratch file is removed.
        zip.Close();
    }
    std::remove(path.c_str());
    return 0;
}
