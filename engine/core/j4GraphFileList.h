#pragma once
// The program-wide list of files met while graphs are read or written
// (texture images, curve files, clip files). Nothing in the program reads it
// back; it is kept for the tools that gather a scene's files.
#include <cstdint>
#include <vector>

// Kinds of recorded files.
enum j4GraphFileKind : std::uint32_t {
    GraphFileTexture = 2,  // a texture image written by a texture node
    GraphFileCurves = 3,   // a curve file written by the scene graph
    GraphFileClip = 4,     // a clip file written by the scene graph
};

struct j4GraphFileRecord {
    std::uint32_t kind;
    char path[256];  // zero-filled after the text
};

// Appends one entry. False, adding nothing, when the path is null or does not
// fit 255 characters.
bool RecordGraphFile(std::uint32_t kind, const char* path);

// A copy of the list, oldest first.
std::vector<j4GraphFileRecord> GetRecordedGraphFiles();
