// Linked into every test program. Leaks inside system libraries that SDL
// loads (the D-Bus connection it keeps for the screen saver) are theirs, not
// ours: LeakSanitizer ignores exactly those libraries.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
