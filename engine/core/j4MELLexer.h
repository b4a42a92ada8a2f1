#pragma once
// How script text is cut into statements and tokens.
//
// Statements end at a ";" outside quotes. Tokens are separated by spaces,
// tabs, CR and LF outside quotes, and an "=" outside quotes is a token of its
// own. A double or single quote opens a quoted stretch that the same quote
// character closes; a quote of the other kind inside it becomes the one that
// will close it. Quotes stay in the tokens. A backslash is kept with the
// character after it, which never counts as a quote; outside quotes that
// character still separates when it is one, "\n", "\r" and "\t" counting as
// the control characters they name. There are no comments.
#include <string>
#include <string_view>
#include <vector>

// The statements of a text, in order, empty ones included.
std::vector<std::string> MELSplitStatements(std::string_view text);
// The tokens of one statement (the vector is emptied first).
void MELTokenize(std::string_view statement, std::vector<std::string>& tokens);
