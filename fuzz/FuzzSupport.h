#pragma once
// Shared by the fuzz targets: quiet debugger output (rejected input is the
// normal case here) and scratch files for readers that take a path.
#include <unistd.h>

#include "platform/debug.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plat::SetDebugSink([](std::string_view) {});
    return 0;
}

namespace fuzz {

// A path of this process's own in a scratch folder (memory-backed where
// there is one).
inline std::string ScratchPath(const char* name)
{
    const std::filesystem::path dir =
        std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    return (dir / ("rirezi-fuzz-" + std::to_string(::getpid()) + "-" + name)).string();
}

inline std::string ScratchFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchPath(name);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace fuzz
