// GScriptFile reading any file and handing out every entry.
#include <cstdint>
#include <string>

#include "framework/GScriptFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader takes a path, so the bytes go through a scratch file.
    const std::string path = fuzz::ScratchFile("script", data, size);
    {
        // The inner block ends the reader's life before its file is removed.
        GScriptFile script(path.c_str());
        std::string key, value;
        // A reader that stopped advancing would show here as a hang.
        while (script.NextEntry(key, value)) {
        }
        script.GetValue("MAIN", "CLIPNAME", value);
        if (script.FindSection("COMMAND")) {
            while (script.NextEntry(key, value)) {
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
