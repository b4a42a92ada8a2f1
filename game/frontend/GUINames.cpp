/*
 * Builds screen file names and takes shader and texture names out of noted names, byte by byte.
 */
#include "game/frontend/GUINames.h"

#include <cstdio>

std::string ScreenFileName(std::int32_t screen)
{
    char name[32];
    // Screen 7 gives "MO_GUI#007.grf"; even an 11-character number fits the 32 bytes.
    std::snprintf(name, sizeof name, "MO_GUI#%03d.grf", static_cast<int>(screen));
    return name;
}

std::string ShaderNameOfNode(std::string_view node)
{
    // Without a mark, find returns npos and substr keeps the whole name.
    return std::string(node.substr(0, node.find(kNoteMark))) + "_S1";
}

std::vector<std::string> StateTextureNames(std::string_view shaderName)
{
    std::vector<std::string> names;
    const std::size_t mark = shaderName.find(kNoteMark);
    if (mark == std::string_view::npos) {
        return names;
    }
    std::string_view note = shaderName.substr(mark + 1);
    for (;;) {
        const std::size_t end = note.find(kNoteSeparator);
        // An npos end takes the rest, so a note of two separators alone gives three empty names.
        names.emplace_back(note.substr(0, end));
        if (end == std::string_view::npos) {
            return names;
        }
        note.remove_prefix(end + 1);
    }
}
