#pragma once
// System services that are not windows, devices or files: message boxes,
// the program's string table, memory figures, the user's language, process
// start, the current folder, the clock of the calendar, file dates and
// unique temporary files. Debugger output is in platform/debug.h.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgqueue.h"

namespace plat {

// ---- Message boxes. The program shows them with SDL; tests record them.
enum class BoxIcon { None, Stop, Question, Exclamation, Information };
struct MessageBoxRequest {
    BoxIcon icon = BoxIcon::None;
    std::string caption;  // Windows-1252 bytes
    std::string text;     // Windows-1252 bytes
    WindowId owner = WindowId::None;
};
using MessageBoxBackend = std::function<void(const MessageBoxRequest&)>;
// Until a back-end is set a box is only written to the debugger output, so
// nothing can block a test. Returns the previous back-end.
MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend);
// The program's back-end: a modal SDL message box with an OK button.
void UseSdlMessageBoxes();
// Shows the box and returns when the user has closed it.
void ShowMessageBox(const MessageBoxRequest& request);

// ---- The program's string table, by Windows language id (3082 Spanish,
// 2057 English UK). False when the language has no block for the id; an
// entry of the block without text gives "" and true.
bool LoadStringResource(uint32_t languageId, uint32_t id, std::string& out);

// ---- Memory, in bytes.
uint64_t TotalPhysicalMemory();
// What this process may still map (its address-space limit less what it uses).
uint64_t AvailableVirtualMemory();

// ---- The user's language, from the process locale (LC_MESSAGES), as a
// Windows primary language id: 9 English, 10 Spanish, 12 French; 0 for any
// other language or none.
uint32_t UserPrimaryLanguage();
uint32_t PrimaryLanguageOfLocale(std::string_view localeName);

// ---- Processes. Runs the program (looked up on the search path) with the
// arguments, no shell; with wait, blocks until it ends. False when it
// cannot be started.
bool StartProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait);
// Splits a command-line argument string at blanks; double quotes group.
std::vector<std::string> SplitArguments(std::string_view arguments);

// ---- Folders, dates and names.
bool GetCurrentDirectory(std::string& out);

struct SystemTime {
    uint32_t year, month, day, hour, minute, second, millisecond;
};
SystemTime GetSystemTimeUtc();

// The file's last-write time in local time as a DOS date-time: time in the
// low 16 bits, date in the high 16 bits. False (out untouched) when the
// file does not exist.
bool GetFileDosDateTime(const std::string& path, uint32_t& out);

// Creates a new empty file "<folder>/<prefix>XXXXXX<suffix>" that no other
// caller can have created (exclusive creation), and returns its path. The
// folder is the system's temporary folder (TMPDIR, else the C library's
// default) when empty.
bool CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                      std::string& path);

// Windows-1252 bytes as UTF-8 (for text handed to SDL).
std::string Cp1252ToUtf8(std::string_view text);

// ---- Start-up probes of what stands in for the DirectX components: each
// starts the SDL subsystem and stops it again (video: see plat::StartVideo).
bool ProbeInput();
bool ProbeSound();

// ---- Optional shared objects beside the program.
// Opens "<program folder>/<name>"; null when absent.
void* OpenLibraryBesideProgram(const std::string& name);
void* FindLibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace plat
