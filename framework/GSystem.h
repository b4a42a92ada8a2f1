#pragma once
// Operating-system services that are not a window, a device or a file.
#include <cstdint>
#include <string>

#include "framework/GBase.h"
#include "framework/GDateTime.h"

class GWindow;

// Language codes of GetUserLanguage and LoadLocalizedString; any other value
// passed to LoadLocalizedString is taken as a Windows language id.
inline constexpr uint32_t kLanguageOther = 0;    // uses the Spanish table
inline constexpr uint32_t kLanguageSpanish = 1;  // 3082
inline constexpr uint32_t kLanguageEnglish = 2;  // 2057
inline constexpr uint32_t kLanguageFrench = 3;   // 1036

// Icons of the message and error boxes.
inline constexpr int kIconNone = 0;
inline constexpr int kIconStop = 1;
inline constexpr int kIconQuestion = 2;
inline constexpr int kIconExclamation = 3;
inline constexpr int kIconInformation = 4;

// Operating-system kinds of GetOSKind.
inline constexpr uint32_t kOSOther = 0;
inline constexpr uint32_t kOSWin32s = 1;
inline constexpr uint32_t kOSWindows95 = 3;
inline constexpr uint32_t kOSWindowsNT = 4;

inline constexpr size_t kSystemBufferSize = 256;

class GSystem : public GBase {
public:
    virtual ~GSystem() = default;

    virtual uint32_t GetOSKind() = 0;
    // Bytes, at most INT32_MAX.
    virtual int32_t GetTotalPhysicalMemory() = 0;
    virtual int32_t GetAvailableVirtualMemory() = 0;
    // buffer holds kSystemBufferSize characters; returns it, or null when the
    // folder cannot be read or does not fit.
    virtual char* GetCurrentDirectory(char* buffer) = 0;
    virtual GDateTime& GetDateTime() = 0;
    // DOS date-time: time in the low 16 bits, date in the high 16 bits.
    virtual bool GetFileDate(const char* path, uint32_t& dosDateTime) = 0;
    virtual uint32_t GetUserLanguage() = 0;
    virtual bool LoadLocalizedString(uint32_t stringId, uint32_t language, std::string& out) = 0;
    virtual bool ShowMessageBox(int icon, const char* caption, const char* text, GWindow* window) = 0;
    // Caption and text from the string table; false when one cannot be loaded.
    virtual bool ShowError(int icon, uint32_t captionId, uint32_t textId) = 0;
    virtual bool RunProgram(const char* program, const char* arguments, bool wait) = 0;
    // Ends the program entry's message loop.
    virtual void Quit() = 0;
};
