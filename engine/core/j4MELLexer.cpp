#include "engine/core/j4MELLexer.h"

#include "engine/core/j4Escape.h"

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Follows the quoted stretches: quote is 0 outside, else the character that
// closes the stretch.
void Quote(char c, char& quote)
{
    if (c != '"' && c != '\'') {
        return;
    }
    // Inside a stretch the matching quote closes it and the other kind
    // becomes the one that will.
    quote = (quote == 0 || quote != c) ? c : 0;
}

}  // namespace

std::vector<std::string> MELSplitStatements(std::string_view text)
{
    std::vector<std::string> statements;
    std::string current;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            current += c;
            if (i + 1 < text.size()) {
                const char next = text[i + 1];
                // The escaped character is never a quote, and a ";" after a
                // backslash still ends the statement.
                if (next == ';' && quote == 0) {
                    continue;
                }
                current += next;
                ++i;
            }
            continue;
        }
        if (c == ';' && quote == 0) {
            statements.push_back(std::move(current));
            current.clear();
            continue;
        }
        Quote(c, quote);
        current += c;
    }
    if (!current.empty()) {
        statements.push_back(std::move(current));
    }
    return statements;
}

void MELTokenize(std::string_view statement, std::vector<std::string>& tokens)
{
    tokens.clear();
    std::string token;
    bool inToken = false;
    char quote = 0;
    const auto finish = [&] {
        if (inToken) {
            tokens.push_back(std::move(token));
            token.clear();
            inToken = false;
        }
    };
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (c == '\\') {
            token += c;
            inToken = true;
            if (i + 1 < statement.size()) {
                const char next = statement[++i];
                if (quote == 0 && IsSeparator(UnescapeLetter(next))) {
                    finish();
                } else {
                    token += next;
                }
            }
            continue;
        }
        if (quote == 0 && IsSeparator(c)) {
            finish();
            continue;
        }
        if (quote == 0 && c == '=') {
            finish();
            tokens.emplace_back("=");
            continue;
        }
        Quote(c, quote);
        token += c;
        inToken = true;
    }
    finish();
}
