#pragma once
// The text of a ".SCP" cut-scene script: [MAIN] with the animation manager
// and the clip that carry the scene, then [COMMAND] with one entry per
// command in order ("WORD=token,token,..."). Times are written in the C
// locale with the fewest digits that read back to the same float.
#include <string>
#include <string_view>
#include <vector>

namespace gamedata {

class ScriptWriter {
public:
    ScriptWriter(std::string_view manager, std::string_view clip);

    // A load-time command: every token is an argument.
    ScriptWriter& Command(std::string_view word, const std::vector<std::string>& tokens);
    // A timed command at seconds of clip time.
    ScriptWriter& At(float seconds, std::string_view word, const std::vector<std::string>& arguments);
    // Any entry as it is (for scripts that test the reader).
    ScriptWriter& Raw(std::string_view line);

    // The whole script, lines ended by CR LF.
    std::string Text() const;

private:
    std::string head_;
    std::vector<std::string> commands_;
};

}  // namespace gamedata
