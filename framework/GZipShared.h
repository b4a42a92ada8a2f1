#pragma once
// State that a GZipArchive shares with the entries it made (internal).
#include <minizip/unzip.h>

#include <string>
#include <string_view>
#include <unordered_map>

class GFileCompress;

struct GZipShared {
    unzFile handle = nullptr;
    // The entry whose data stream is open: minizip reads one entry at a time.
    const GFileCompress* reader = nullptr;
    // Entry positions by folded name (lower case, "/" separators); the
    // first of several entries with the same folded name wins.
    std::unordered_map<std::string, unz64_file_pos> index;

    static std::string Fold(std::string_view name)
    {
        std::string folded(name);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            } else if (c == '\\') {
                c = '/';
            }
        }
        return folded;
    }
};
