/*
 * Converts text to and from a backslash-escaped form by two single passes over zero-terminated
 * strings. The two letter tables have to stay inverse to each other, or a text would not survive
 * the round trip.
 */
#include "engine/core/j4Escape.h"

namespace {

// The letter that follows the backslash for c, or 0 when c is copied as is.
char EscapeLetter(char c)
{
    switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case '"': return '"';
    case '\'': return '\'';
    case '?': return '?';
    case '\\': return '\\';
    default: return 0;
    }
}

}  // namespace

char UnescapeLetter(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    // Quotes, the question mark and the backslash escape to themselves, so they need no case of
    // their own here.
    default: return c;
    }
}

// A three-character text a"b becomes the four characters a\"b; a text of nothing but quotes
// doubles in length, which sets the buffer size.
int EscapeString(char* destination, const char* source)
{
    int n = 0;
    for (; *source; ++source) {
        if (const char letter = EscapeLetter(*source)) {
            destination[n++] = '\\';
            destination[n++] = letter;
        } else {
            destination[n++] = *source;
        }
    }
    destination[n] = '\0';
    return n;
}

int UnescapeString(char* destination, const char* source)
{
    int n = 0;
    for (; *source; ++source) {
        if (*source != '\\') {
            destination[n++] = *source;
            continue;
        }
        // Steps onto the escaped character, so the second of two backslashes is not taken as the
        // start of another escape.
        ++source;
        if (!*source) {
            break;  // a lone backslash at the end is dropped
        }
        destination[n++] = UnescapeLetter(*source);
    }
    destination[n] = '\0';
    return n;
}
