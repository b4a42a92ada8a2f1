/*
 * Ties each sound id to its wave file and brings the set to life at start-up. LoadGameSounds
 * drives the rest: it gets a render from the factory, attaches it to the manager, has
 * RegisterGameSounds walk the table, and sets the volumes last. Nothing is kept here but the
 * constant table; the state lives in the manager and in the caller's settings. ApplySoundVolumes
 * stands on its own, so it can run again without touching the registrations.
 */
#include "game/shell/GGameSounds.h"

#include <string>

#include "framework/GPlatformFactory.h"
#include "framework/GSoundManager.h"
#include "framework/GWindow.h"
#include "game/shell/GDataPath.h"

namespace {

// Rows stand in rising id order, and the Run constants in GameSound depend on the ids being
// gapless within a run. kWhisper {0x20000, 9} covers 0x20000 to 0x20008, so the next row, 0x20009,
// must open kApplauseDown. Moving or dropping a row means changing its Run too. Id 0x2002E has no
// row: kGoodPublic ends at 0x2002D and kBadPublic starts at 0x2002F.
constexpr GGameSoundRecord kTable[] = {
    {0x10000, "SN_INTERFACE_01.WAV"},
    {0x10001, "SN_INTERFACE_02.WAV"},
    {0x10002, "SN_INTERFACE_03.WAV"},
    {0x10003, "SN_INTERFACE_04.WAV"},
    {0x10004, "SN_INTERFACE_05.WAV"},
    {0x20000, "SN_WHISPER_01.WAV"},
    {0x20001, "SN_WHISPER_02.WAV"},
    {0x20002, "SN_WHISPER_03.WAV"},
    {0x20003, "SN_WHISPER_04.WAV"},
    {0x20004, "SN_WHISPER_05.WAV"},
    {0x20005, "SN_WHISPER_06.WAV"},
    {0x20006, "SN_WHISPER_07.WAV"},
    {0x20007, "SN_WHISPER_08.WAV"},
    {0x20008, "SN_WHISPER_09.WAV"},
    {0x20009, "SN_APPLAUSEDOWN_01.WAV"},
    {0x2000A, "SN_APPLAUSEDOWN_02.WAV"},
    {0x2000B, "SN_APPLAUSEDOWN_03.WAV"},
    {0x2000C, "SN_APPLAUSEDOWN_04.WAV"},
    {0x2000D, "SN_APPLAUSEDOWN_05.WAV"},
    {0x2000E, "SN_APPLAUSEUP_01.WAV"},
    {0x2000F, "SN_APPLAUSEUP_02.WAV"},
    {0x20010, "SN_APPLAUSEUP_03.WAV"},
    {0x20011, "SN_APPLAUSEUP_04.WAV"},
    {0x20012, "SN_APPLAUSEUP_05.WAV"},
    {0x20013, "SN_APPLAUSEUP_06.WAV"},
    {0x20014, "SN_SHOUT_01.WAV"},
    {0x20015, "SN_SHOUT_02.WAV"},
    {0x20016, "SN_SHOUT_03.WAV"},
    {0x20017, "SN_SHOUT_04.WAV"},
    {0x20018, "SN_HISSING_01.WAV"},
    {0x20019, "SN_HISSING_02.WAV"},
    {0x2001A, "SN_HISSING_03.WAV"},
    {0x2001B, "SN_HISSING_04.WAV"},
    {0x2001C, "SN_HISSING_05.WAV"},
    {0x2001D, "SN_HISSING_06.WAV"},
    {0x2001E, "SN_WAVING_01.WAV"},
    {0x2001F, "SN_WAVING_02.WAV"},
    {0x20020, "SN_WAVING_03.WAV"},
    {0x20021, "SN_WAVING_04.WAV"},
    {0x20022, "SN_WAVING_05.WAV"},
    {0x20023, "SN_GOODPUBLIC_01.WAV"},
    {0x20024, "SN_GOODPUBLIC_02.WAV"},
    {0x20025, "SN_GOODPUBLIC_03.WAV"},
    {0x20026, "SN_GOODPUBLIC_04.WAV"},
    {0x20027, "SN_GOODPUBLIC_05.WAV"},
    {0x20028, "SN_GOODPUBLIC_06.WAV"},
    {0x20029, "SN_GOODPUBLIC_07.WAV"},
    {0x2002A, "SN_GOODPUBLIC_08.WAV"},
    {0x2002B, "SN_GOODPUBLIC_09.WAV"},
    {0x2002C, "SN_GOODPUBLIC_10.WAV"},
    {0x2002D, "SN_GOODPUBLIC_11.WAV"},
    {0x2002F, "SN_BADPUBLIC_01.WAV"},
    {0x20030, "SN_BADPUBLIC_02.WAV"},
    {0x20031, "SN_BADPUBLIC_03.WAV"},
    {0x20032, "SN_BADPUBLIC_04.WAV"},
    {0x20033, "SN_BADPUBLIC_05.WAV"},
    {0x20034, "SN_BADPUBLIC_06.WAV"},
    {0x20035, "SN_BADPUBLIC_07.WAV"},
    {0x20036, "SN_BADPUBLIC_08.WAV"},
    {0x20037, "SN_BADPUBLIC_09.WAV"},
    {0x20038, "SN_BADPUBLIC_10.WAV"},
    {0x20039, "SN_BADPUBLIC_11.WAV"},
    {0x2003A, "SN_BADPUBLIC_12.WAV"},
    {0x2003B, "SN_BADPUBLIC_13.WAV"},
    {0x2003C, "SN_BADPUBLIC_14.WAV"},
    {0x2003D, "SN_OLE_01.WAV"},
    {0x2003E, "SN_OLE_02.WAV"},
    {0x2003F, "SN_OLE_03.WAV"},
    {0x20040, "SN_OLE_04.WAV"},
    {0x20041, "SN_OLE_05.WAV"},
    {0x20042, "SN_OLE_06.WAV"},
    {0x20043, "SN_OLE_07.WAV"},
    {0x20044, "SN_OLE_08.WAV"},
    {0x20045, "SN_OLE_09.WAV"},
    {0x20046, "SN_OLE_10.WAV"},
    {0x20047, "SN_OLE_11.WAV"},
    {0x20048, "SN_OLE_12.WAV"},
    {0x20049, "SN_OLE_13.WAV"},
    {0x2004A, "SN_OLE_14.WAV"},
    {0x2004B, "SN_OLE_15.WAV"},
    {0x80000, "SN_CITE_01.WAV"},
    {0x80001, "SN_CITE_02.WAV"},
    {0x80002, "SN_CITE_03.WAV"},
    {0x80003, "SN_CITE_04.WAV"},
    {0x80004, "SN_CITE_05.WAV"},
    {0x80005, "SN_CITE_06.WAV"},
    {0x80006, "SN_CITE_07.WAV"},
    {0x80007, "SN_CITE_08.WAV"},
    {0x80008, "SN_CITE_09.WAV"},
    {0x80009, "SN_CITE_10.WAV"},
    {0x8000A, "SN_CITE_11.WAV"},
    {0x8000B, "SN_CITE_12.WAV"},
    {0x8000C, "SN_COGIDA_01.WAV"},
    {0x100000, "SN_CHANGETERCIO_01.WAV"},
    {0x100001, "SN_CHANGETERCIO_01.WAV"},
    {0x100002, "SN_NOTICE_01.WAV"},
    {0x100003, "SN_PASODOBLE_01.WAV"},
    {0x100004, "SN_PASODOBLE_02.WAV"},
    {0x100005, "SN_PASODOBLE_03.WAV"},
    {0x100006, "SN_PASODOBLE_04.WAV"},
    {0x100007, "SN_PASODOBLE_05.WAV"},
    {0x100008, "SN_PASODOBLE_06.WAV"},
    {0x100009, "SN_PASODOBLE_07.WAV"},
    {0x10000A, "SN_HAWBELL_01.WAV"},
    {0x200000, "SN_HORSECRASH_01.WAV"},
    {0x200001, "SN_HORSECRASH_03.WAV"},
    {0x200002, "SN_HORSESNORT_01.WAV"},
    {0x400000, "SN_SCHOOL_BANDERILLAS.WAV"},
    {0x400001, "SN_SCHOOL_CAPOTE.WAV"},
    {0x400002, "SN_SCHOOL_ESTOQUE.WAV"},
    {0x400003, "SN_SCHOOL_MULETA.WAV"},
    {0x400004, "SN_SCHOOL_VARA.WAV"},
};
// Stops the build when a row is added or lost: 5 interface, 75 audience, 13 torero, 11 ring, 3
// horse and 5 school rows make 112.
static_assert(std::size(kTable) == 112);

}  // namespace

std::span<const GGameSoundRecord> GameSoundTable()
{
    // The span points at the constant table itself, so it stays valid for the whole run of the
    // program.
    return kTable;
}

int RegisterGameSounds(GSoundManager& manager, const GDataPath& dataPath)
{
    // "Sounds\\" is appended directly, so the path from MakeDataPath has to end in a separator.
    const std::string folder = dataPath.MakeDataPath(nullptr) + "Sounds\\";
    int registered = 0;
    for (const GGameSoundRecord& record : kTable) {
        // The joined path is a temporary, so its pointer is good only during the call. A refused
        // sound is not counted and the loop goes on, so a result below 112 tells that some are
        // missing.
        if (manager.AddSound(record.id, (folder + record.file).c_str(), false)) {
            ++registered;
        }
    }
    return registered;
}

void ApplySoundVolumes(GSoundManager* manager, const GSoundSettings* settings)
{
    if (settings == nullptr || manager == nullptr) {
        return;
    }
    // A switched-off class gets level 0 while its volume stays in the settings: with fxOn false
    // and fxVolume 0.5 the manager gets 0, and switching on again brings back 0.5.
    manager->SetLevel1(settings->fxOn ? settings->fxVolume : 0.0f);
    manager->SetLevel2(settings->musicOn ? settings->musicVolume : 0.0f);
}

GSoundRender* LoadGameSounds(GPlatformFactory* factory, int modeValue, GSoundManager* manager, GWindow* window,
                             const GDataPath* dataPath, const GSoundSettings* settings)
{
    // A render made without a manager is still returned, as the caller has to give it back to the
    // factory.
    GSoundRender* render = factory ? factory->CreateSoundRender(modeValue) : nullptr;
    if (render && manager) {
        // Attaching comes before registering, since a manager that is not ready refuses sounds.
        manager->AttachRenderer(render, window ? window->GetHandle() : plat::WindowId::None);
        if (dataPath) {
            RegisterGameSounds(*manager, *dataPath);
        }
    }
    // Runs with or without a render; a null manager or null settings are dealt with in the callee.
    ApplySoundVolumes(manager, settings);
    return render;
}
