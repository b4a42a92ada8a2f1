#pragma once
// C-style escaping of texts that graph files store on one line: the script
// node's text and the expression node's expression.
//
//   7 -> \a   8 -> \b   9 -> \t   10 -> \n   11 -> \v   12 -> \f   13 -> \r
//   " -> \"   ' -> \'   ? -> \?   a backslash -> two backslashes

// Copies source into destination with the characters above escaped and ends
// it with a zero byte. destination must hold 2 * strlen(source) + 1 bytes.
// Returns the number of characters written, without the zero.
int EscapeString(char* destination, const char* source);

// The reverse: a backslash followed by a, b, f, n, r, t or v gives that
// control character, a backslash followed by any other character gives that
// character, and a backslash at the very end is dropped. destination must
// hold strlen(source) + 1 bytes. Returns the number of characters written,
// without the zero.
int UnescapeString(char* destination, const char* source);

// The character a backslash followed by c stands for (the rule above).
char UnescapeLetter(char c);
