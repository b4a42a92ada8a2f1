/*
 * Answers the framework's system queries and shows message boxes by calling the platform layer,
 * converting its results to the framework's types and codes. Localized text runs through a chain:
 * the user's primary language becomes a language code, the code selects a string table, and
 * ShowError puts the loaded texts in a box. Failures come back as false or null.
 */
#include "framework/win32/GW32System.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/GWindow.h"
#include "platform/msgqueue.h"
#include "platform/sys.h"
#include "platform/window.h"

namespace {

// The figures are signed 32-bit bytes; more than 2 GB reads as INT32_MAX
// instead of a negative count that would refuse any large machine.
int32_t Saturated(uint64_t bytes)
{
    return static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX));
}

plat::BoxIcon IconOf(int icon)
{
    // An icon value not listed here still gives a box, just without an icon.
    switch (icon) {
    case kIconStop:
        return plat::BoxIcon::Stop;
    case kIconQuestion:
        return plat::BoxIcon::Question;
    case kIconExclamation:
        return plat::BoxIcon::Exclamation;
    case kIconInformation:
        return plat::BoxIcon::Information;
    default:
        return plat::BoxIcon::None;
    }
}

}  // namespace

void GW32DateTime::Refresh()
{
    const plat::SystemTime now = plat::GetSystemTimeUtc();
    year = now.year;
    month = now.month;
    day = now.day;
    hour = now.hour;
    minute = now.minute;
    second = now.second;
    millisecond = now.millisecond;
}

int32_t GW32System::GetTotalPhysicalMemory()
{
    return Saturated(plat::TotalPhysicalMemory());
}

int32_t GW32System::GetAvailableVirtualMemory()
{
    return Saturated(plat::AvailableVirtualMemory());
}

char* GW32System::GetCurrentDirectory(char* buffer)
{
    if (!buffer)
        return nullptr;
    // Emptied first, so a failed call leaves an empty string. The caller's buffer must hold
    // kSystemBufferSize bytes; a folder of exactly that length is refused because its terminator
    // would not fit.
    buffer[0] = '\0';
    std::string folder;
    if (!plat::GetCurrentDirectory(folder) || folder.empty() || folder.size() >= kSystemBufferSize)
        return nullptr;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return buffer;
}

GDateTime& GW32System::GetDateTime()
{
    // The reference is to the one shared member, so the next call overwrites the values an earlier
    // caller still refers to.
    dateTime_.Refresh();
    return dateTime_;
}

bool GW32System::GetFileDate(const char* path, uint32_t& dosDateTime)
{
    return path && plat::GetFileDosDateTime(path, dosDateTime);
}

uint32_t GW32System::LanguageCodeOf(uint32_t primaryLanguage)
{
    switch (primaryLanguage) {
    case 9:
        return kLanguageEnglish;
    case 10:
        return kLanguageSpanish;
    case 12:
        return kLanguageFrench;
    default:
        return kLanguageOther;
    }
}

uint32_t GW32System::LanguageIdOf(uint32_t language)
{
    // The ids carry the primary language in their low ten bits: 2057 is 0x809, giving 9, the value
    // LanguageCodeOf takes for English. kLanguageOther shares the Spanish table, and an unknown
    // code passes through as an id.
    switch (language) {
    case kLanguageOther:
    case kLanguageSpanish:
        return 3082;
    case kLanguageEnglish:
        return 2057;
    case kLanguageFrench:
        return 1036;
    default:
        return language;
    }
}

uint32_t GW32System::GetUserLanguage()
{
    return LanguageCodeOf(plat::UserPrimaryLanguage());
}

bool GW32System::LoadLocalizedString(uint32_t stringId, uint32_t language, std::string& out)
{
    // Cleared before the lookup, so a failure never leaves an earlier text in out.
    out.clear();
    std::string text;
    if (!plat::LoadStringResource(LanguageIdOf(language), stringId, text))
        return false;
    // The table's texts are at most 255 bytes, as the buffers they fill.
    out = text.substr(0, kSystemBufferSize - 1);
    return true;
}

bool GW32System::ShowMessageBox(int icon, const char* caption, const char* text, GWindow* window)
{
    plat::MessageBoxRequest request;
    request.icon = IconOf(icon);
    request.caption = caption ? caption : "";
    request.text = text ? text : "";
    request.owner = window ? window->GetHandle() : plat::WindowId::None;
    plat::ShowMessageBox(request);
    return true;
}

bool GW32System::ShowError(int icon, uint32_t captionId, uint32_t textId)
{
    // A language without its own text for an id uses the Spanish table's
    // (English) text, so every user gets a readable box.
    const uint32_t language = GetUserLanguage();
    auto load = [&](uint32_t id, std::string& out) {
        // An empty text counts as absent here and leads to the second lookup.
        if (LoadLocalizedString(id, language, out) && !out.empty())
            return true;
        return LoadLocalizedString(id, kLanguageSpanish, out);
    };
    std::string caption;
    std::string text;
    // Both texts must load, or no box is shown and the cursor is left alone.
    if (!load(captionId, caption) || !load(textId, text))
        return false;
    plat::ShowCursor(true);
    return ShowMessageBox(icon, caption.c_str(), text.c_str(), nullptr);
}

bool GW32System::RunProgram(const char* program, const char* arguments, bool wait)
{
    if (!program)
        return false;
    return plat::StartProcess(program, plat::SplitArguments(arguments ? arguments : ""), wait);
}

void GW32System::Quit()
{
    // Only posts the request; the program goes on until its message loop takes it.
    plat::PostQuitMessage(0);
}
