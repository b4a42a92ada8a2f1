// Escaping round trip: UnescapeString(EscapeString(s)) gives s back for any
// text (the bytes up to the first zero).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/j4Escape.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    std::vector<char> escaped(2 * text.size() + 1);
    const int n = EscapeString(escaped.data(), text.c_str());
    std::vector<char> back(static_cast<std::size_t>(n) + 1);
    const int m = UnescapeString(back.data(), escaped.data());
    if (static_cast<std::size_t>(m) != text.size() || std::memcmp(back.data(), text.data(), text.size()) != 0 ||
        std::memchr(escaped.data(), '\n', static_cast<std::size_t>(n))) {
        std::abort();
    }
    // Unescaping any text stays within its length.
    std::vector<char> any(text.size() + 1);
    if (static_cast<std::size_t>(UnescapeString(any.data(), text.c_str())) > text.size()) {
        std::abort();
    }
    return 0;
}
