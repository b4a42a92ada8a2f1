/*
 * Builds a script as text: the constructor fixes the head, every command call appends one finished
 * entry, and Text joins head and entries in call order without changing them, so writing can go on
 * afterwards.
 */
#include "gamedata/ScriptWriter.h"

#include <charconv>

namespace gamedata {

ScriptWriter::ScriptWriter(std::string_view manager, std::string_view clip)
{
    head_ = "[MAIN]\r\nANIMATORMANAGER=";
    head_ += manager;
    head_ += "\r\nCLIPNAME=";
    head_ += clip;
    head_ += "\r\n";
}

ScriptWriter& ScriptWriter::Command(std::string_view word, const std::vector<std::string>& tokens)
{
    // With no tokens the entry is still "WORD=".
    std::string line(word);
    line += '=';
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += tokens[i];
    }
    commands_.push_back(std::move(line));
    return *this;
}

ScriptWriter& ScriptWriter::At(float seconds, std::string_view word, const std::vector<std::string>& arguments)
{
    char number[32];
    // This writes no terminating null, so the string is built up to the returned end pointer; 0.5
    // becomes "0.5".
    const auto result = std::to_chars(number, number + sizeof number, seconds);
    std::vector<std::string> tokens{std::string(number, result.ptr)};
    tokens.insert(tokens.end(), arguments.begin(), arguments.end());
    return Command(word, tokens);
}

ScriptWriter& ScriptWriter::Raw(std::string_view line)
{
    commands_.emplace_back(line);
    return *this;
}

std::string ScriptWriter::Text() const
{
    std::string text = head_ + "[COMMAND]\r\n";
    for (const std::string& line : commands_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace gamedata
