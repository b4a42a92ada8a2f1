#pragma once
// The file system as the game expects it: "\" separators and names matched
// without regard to case. Every open in the tree goes through ResolvePath.
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Turns a path of the system's own form (Data\Sounds\SN_OLE_01.WAV) into a
// real path: "\" becomes "/", and each component that exists on disk under a
// different letter case is replaced by its name on disk (ASCII letters only).
// Components that match nothing are kept as given, so the result of a path to
// a file not created yet is still usable for creating it. Directory listings
// are cached; a name missing from a cached listing re-reads that directory.
std::string ResolvePath(std::string_view path);

// Forgets every cached directory listing.
void ClearPathCache();

}  // namespace plat

namespace plat {

// The names of the regular files in a folder (the system's own form) whose
// names end in `suffix` without regard to ASCII case, in the order the file
// system reports them. Empty when the folder cannot be read.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view suffix);

}  // namespace plat
