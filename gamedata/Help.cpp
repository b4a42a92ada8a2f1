// "Help\index.html": the default keys, opened by the menus' help entry.
#include "gamedata/Families.h"

namespace gamedata {

// Writes a fixed page and reads no key settings, so a default key changed elsewhere must be
// changed by hand in the table below too.
bool BuildHelp(DataSink& sink)
{
    // The adjacent literals join into one string at compile time. The text is plain ASCII, which
    // is also valid UTF-8 and so agrees with the charset the page declares.
    static constexpr const char* kPage =
        "<!DOCTYPE html>\n"
        "<html><head><meta charset=\"utf-8\"><title>Keys</title></head><body>\n"
        "<h1>Keys</h1>\n"
        "<h2>Menus</h2>\n"
        "<ul><li>Return: start a corrida, or go back to it from the in-game menu</li>\n"
        "<li>Escape: leave the corrida; on the main menu, quit</li></ul>\n"
        "<h2>The torero (default keys, changed in RIREZI.CFG)</h2>\n"
        "<table>\n"
        "<tr><td>Home</td><td>walk forward</td></tr>\n"
        "<tr><td>End</td><td>walk backward</td></tr>\n"
        "<tr><td>Delete</td><td>turn left</td></tr>\n"
        "<tr><td>Page Down</td><td>turn right</td></tr>\n"
        "<tr><td>Insert</td><td>side step left</td></tr>\n"
        "<tr><td>Page Up</td><td>side step right</td></tr>\n"
        "<tr><td>Left Alt</td><td>run, held with a walking key</td></tr>\n"
        "<tr><td>S</td><td>jump</td></tr>\n"
        "<tr><td>A</td><td>move the head</td></tr>\n"
        "<tr><td>Space</td><td>cite</td></tr>\n"
        "<tr><td>X</td><td>change</td></tr>\n"
        "<tr><td>D</td><td>pase</td></tr>\n"
        "<tr><td>W</td><td>align</td></tr>\n"
        "</table>\n"
        "</body></html>\n";
    // The sink's result is passed straight on, so a false from WriteText becomes the result of the
    // whole step.
    return sink.WriteText("Help\\index.html", kPage);
}

}  // namespace gamedata
