/*
 * Gathers services of Linux, the C library and SDL behind plain functions: message boxes, strings,
 * memory figures, locale, processes, time, files, text conversion and shared libraries. Most of
 * them stand alone. Message boxes go to a replaceable back-end under a mutex, or to the debug
 * output when none is set. StartProcess remembers children it does not wait for and collects the
 * finished ones at its next call; that list has no lock, so calls must not overlap.
 */
#include "platform/sys.h"

#include <SDL.h>
#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/debug.h"

extern char** environ;

namespace plat {
namespace {

// Empty until a back-end is set. Both users hold BackendMutex while they touch it.
MessageBoxBackend& Backend()
{
    static MessageBoxBackend backend;
    return backend;
}

std::mutex& BackendMutex()
{
    static std::mutex m;
    return m;
}

const char* IconName(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Stop:
        return "stop";
    case BoxIcon::Question:
        return "question";
    case BoxIcon::Exclamation:
        return "exclamation";
    case BoxIcon::Information:
        return "information";
    case BoxIcon::None:
        break;
    }
    return "none";
}

// SDL takes UTF-8, so both strings are converted first. SDL has no question icon, so a question is
// shown as information.
void ShowSdlBox(const MessageBoxRequest& request)
{
    Uint32 flags = 0;
    switch (request.icon) {
    case BoxIcon::Stop:
        flags = SDL_MESSAGEBOX_ERROR;
        break;
    case BoxIcon::Exclamation:
        flags = SDL_MESSAGEBOX_WARNING;
        break;
    case BoxIcon::Question:
    case BoxIcon::Information:
        flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    case BoxIcon::None:
        break;
    }
    const std::string caption = Cp1252ToUtf8(request.caption);
    const std::string text = Cp1252ToUtf8(request.text);
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0) {
        // No display to show it on: the text still reaches the terminal.
        DebugPrintf("%s: %s\n", caption.c_str(), text.c_str());
    }
}

// Block 1 of the string table (ids 0 to 15); other blocks do not exist.
struct StringBlock {
    uint32_t languageId;
    // Entries not listed in an initialiser are null.
    const char* entries[16];
};

const StringBlock kStringBlocks[] = {
    {3082,
     {nullptr, "Error Message",
      "Insufficient memory.\n It was not possible to load the application\n because there is not sufficient "
      "memory available.",
      "The version of DirectX installed on this system\n is not sufficient to execute the application.\n You "
      "need to have installed DirectX version 8.0\n or later to execute the application.\n Please install "
      "DirectX version 8.0 or later.",
      "It was not possible to load the application,\nbecause of a missing or damaged component.\nPlease "
      "re-install the application.",
      "It was not possible to initialise the application.\nAn error ocurred during the process of loading the "
      "game data."}},
    {2057, {nullptr, "Error message"}},
};

// Children started without waiting; reaped whenever another one starts.
std::vector<pid_t>& Unreaped()
{
    static std::vector<pid_t> pids;
    return pids;
}

void ReapFinished()
{
    auto& pids = Unreaped();
    for (auto it = pids.begin(); it != pids.end();) {
        // Zero means the child still runs. A process id means it has just been collected and -1
        // that it cannot be waited for; either way the entry goes, or it would be asked about for
        // ever.
        if (waitpid(*it, nullptr, WNOHANG) != 0)
            it = pids.erase(it);
        else
            ++it;
    }
}

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminator, so the length comes from its result.
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // For a program directly in the root the result is empty, and a caller adding "/" and a name
    // still gets a correct path.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend)
{
    std::lock_guard lock(BackendMutex());
    // The old back-end is returned so that the caller can put it back later.
    MessageBoxBackend previous = std::move(Backend());
    Backend() = std::move(backend);
    return previous;
}

void UseSdlMessageBoxes()
{
    SetMessageBoxBackend(ShowSdlBox);
}

void ShowMessageBox(const MessageBoxRequest& request)
{
    // The back-end is copied under the lock and called after its release. A box can stay open for
    // long, and a back-end that itself shows a box or replaces the back-end would otherwise
    // deadlock, as the mutex is not recursive.
    MessageBoxBackend backend;
    {
        std::lock_guard lock(BackendMutex());
        backend = Backend();
    }
    if (backend) {
        backend(request);
        return;
    }
    DebugPrintf("Message box (%s) %s: %s\n", IconName(request.icon), request.caption.c_str(), request.text.c_str());
}

bool LoadStringResource(uint32_t languageId, uint32_t id, std::string& out)
{
    out.clear();
    // Ids 16 and up lie in other blocks and fail.
    if (id / 16 != 0)
        return false;
    for (const StringBlock& block : kStringBlocks) {
        if (block.languageId != languageId)
            continue;
        // A known language with a null entry still returns true, with out left empty; only an
        // unknown language or block gives false.
        if (const char* text = block.entries[id % 16])
            out = text;
        return true;
    }
    return false;
}

uint64_t TotalPhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes; it is widened before the product so that the result
    // cannot overflow a narrower type.
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

uint64_t AvailableVirtualMemory()
{
    // A 64-bit process has 128 TB of user address space unless limited.
    uint64_t limit = uint64_t{1} << 47;
    rlimit rl{};
    // Only the soft limit counts, and only when it is below the address space assumed above.
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
        limit = rl.rlim_cur;
    uint64_t used = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        // The first number in statm is the total size of the process in pages: 1000 pages of 4096
        // bytes make 4,096,000. When it cannot be read, used stays 0 and the whole limit is
        // returned.
        if (std::fscanf(f, "%llu", &pages) == 1)
            used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
    // The comparison keeps the unsigned difference from wrapping when use has reached the limit.
    return used < limit ? limit - used : 0;
}

uint32_t PrimaryLanguageOfLocale(std::string_view name)
{
    // "en_GB.UTF-8", "es", "fr_CA@euro": the language is the part before
    // '_', '.' or '@'.
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    if (language == "en")
        return 9;
    if (language == "es")
        return 10;
    if (language == "fr")
        return 12;
    return 0;
}

uint32_t UserPrimaryLanguage()
{
    // The empty name takes the locale from the environment. A separate locale object leaves the
    // locale of the process as it is.
    locale_t locale = newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return 0;
    const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_MESSAGES), locale);
    // The name belongs to the locale object, so it is examined before freelocale.
    const uint32_t language = PrimaryLanguageOfLocale(name ? name : "");
    freelocale(locale);
    return language;
}

// Splits at spaces and tabs outside quotes. Quotes are dropped and may stand inside a word: -a "b
// c"d "" gives three arguments, -a, b cd and an empty one. There is no escape for a quote, and an
// unclosed one runs to the end.
std::vector<std::string> SplitArguments(std::string_view arguments)
{
    std::vector<std::string> result;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (char c : arguments) {
        if (c == '"') {
            quoted = !quoted;
            // Set by the quote itself, so that "" counts as an argument although it adds no
            // character.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                result.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared before the next word.
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        result.push_back(std::move(current));
    return result;
}

bool StartProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait)
{
    if (program.empty())
        return false;
    // Done before each start so that finished children do not pile up as zombies.
    ReapFinished();
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the spawn call. The casts only
    // satisfy its signature; the strings are not modified.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // A program name without a slash is looked up in PATH. The error comes back as the result, not
    // in errno.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        DebugPrintf("Couldn't start %s: %s\n", program.c_str(), std::strerror(error));
        return false;
    }
    if (!wait) {
        Unreaped().push_back(pid);
        return true;
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; any other error ends the loop with
    // status still 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // posix_spawnp reports a program it cannot execute through exit code 127.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

bool GetCurrentDirectory(std::string& out)
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return false;
    out = buffer;
    return true;
}

SystemTime GetSystemTimeUtc()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    gmtime_r(&ts.tv_sec, &parts);
    // tm counts years from 1900 and months from 0. Milliseconds are cut, not rounded, so they
    // never reach 1000.
    return SystemTime{static_cast<uint32_t>(parts.tm_year + 1900), static_cast<uint32_t>(parts.tm_mon + 1),
                      static_cast<uint32_t>(parts.tm_mday),        static_cast<uint32_t>(parts.tm_hour),
                      static_cast<uint32_t>(parts.tm_min),         static_cast<uint32_t>(parts.tm_sec),
                      static_cast<uint32_t>(ts.tv_nsec / 1'000'000)};
}

bool GetFileDosDateTime(const std::string& path, uint32_t& out)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return false;
    tm local{};
    localtime_r(&st.st_mtime, &local);
    const int year = local.tm_year + 1900;
    uint32_t date = 0;
    uint32_t time = 0;
    // DOS dates run from 1980 to 2107; outside, the nearest end is kept.
    if (year < 1980) {
        // 1 January 1980 at midnight.
        date = (1u << 5) | 1u;
    } else if (year > 2107) {
        date = (127u << 9) | (12u << 5) | 31u;
        // 31 December 2107 at 23:59:58; 29 is the last two-second step of a minute.
        time = (23u << 11) | (59u << 5) | 29u;
    } else {
        // 29 February 2000 at 13:45:30 gives date (20 << 9) | (2 << 5) | 29 = 0x285D and time (13
        // << 11) | (45 << 5) | 15 = 0x6DAF, so out is 0x285D6DAF. Odd seconds lose one.
        date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
               static_cast<uint32_t>(local.tm_mday);
        time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
               static_cast<uint32_t>(local.tm_sec / 2);
    }
    out = (date << 16) | time;
    return true;
}

// Leaves an empty file behind and gives its name in path, so no other process can take the name
// before the caller opens it. On failure path is unchanged.
bool CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                      std::string& path)
{
    std::string pattern = folder;
    if (pattern.empty()) {
        // TMPDIR is the user's choice of temporary folder, as TMP is on Windows.
        const char* tmpdir = std::getenv("TMPDIR");
        pattern = tmpdir && *tmpdir ? tmpdir : P_tmpdir;
    }
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX" + suffix;
    // mkstemps writes the chosen letters over the six X characters, so it needs a writable copy.
    // It finds them by the length of the suffix, which must follow them directly.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        DebugPrintf("Couldn't create %s: %s\n", pattern.c_str(), std::strerror(errno));
        return false;
    }
    close(fd);
    path = buffer.data();
    return true;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    // 0x80 to 0x9F differ from Latin-1; unassigned ones become U+FFFD.
    static const char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    // Read as unsigned, since a plain char from 0x80 up may be negative and would miss the table.
    for (unsigned char c : text) {
        char32_t code = c;
        if (c >= 0x80 && c < 0xA0)
            code = kHigh[c - 0x80];
        // No code here exceeds 0xFFFF, so three bytes are enough: 0xE9 becomes C3 A9, and 0x80
        // becomes U+20AC and then E2 82 AC.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

bool ProbeInput()
{
    // Tells whether the subsystem can start, not whether a joystick is present. SDL counts the
    // starts of a subsystem, so the matching quit does not stop one already in use.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return true;
}

bool ProbeSound()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

void* OpenLibraryBesideProgram(const std::string& name)
{
    const std::string path = ProgramFolder() + "/" + name;
    // A missing file gives null without a message; one that exists but does not load is reported.
    if (access(path.c_str(), F_OK) != 0)
        return nullptr;
    // RTLD_NOW makes unresolved functions fail here rather than at their first call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        DebugPrintf("Couldn't load %s: %s\n", path.c_str(), dlerror());
    return library;
}

void* FindLibrarySymbol(void* library, const char* name)
{
    // A null handle is stopped here because dlsym may take it as a request to search the whole
    // program.
    return library ? dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library)
{
    // Symbols obtained from the library must not be used after this.
    if (library)
        dlclose(library);
}

}  // namespace plat
