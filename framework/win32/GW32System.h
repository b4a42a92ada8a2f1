#pragma once
// The system services on the platform layer.
#include "framework/GDateTime.h"
#include "framework/GSystem.h"

// Refreshes from the system clock, in UTC.
class GW32DateTime : public GDateTime {
public:
    void Refresh() override;
};

class GW32System : public GSystem {
public:
    // Linux keeps port I/O from user programs, as the NT family does.
    uint32_t GetOSKind() override { return kOSWindowsNT; }
    int32_t GetTotalPhysicalMemory() override;
    int32_t GetAvailableVirtualMemory() override;
    char* GetCurrentDirectory(char* buffer) override;
    GDateTime& GetDateTime() override;
    bool GetFileDate(const char* path, uint32_t& dosDateTime) override;
    uint32_t GetUserLanguage() override;
    bool LoadLocalizedString(uint32_t stringId, uint32_t language, std::string& out) override;
    bool ShowMessageBox(int icon, const char* caption, const char* text, GWindow* window) override;
    bool ShowError(int icon, uint32_t captionId, uint32_t textId) override;
    bool RunProgram(const char* program, const char* arguments, bool wait) override;
    void Quit() override;

    // The Windows language id whose string table a language code selects.
    static uint32_t LanguageIdOf(uint32_t language);
    // A user language as a language code: 9 -> 2, 10 -> 1, 12 -> 3, else 0.
    static uint32_t LanguageCodeOf(uint32_t primaryLanguage);

private:
    GW32DateTime dateTime_;
};
