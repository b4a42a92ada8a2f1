/*
 * Holds the menus' choices as default, edited and committed records and moves them between these
 * slots. Commit copies edited to committed and raises the group's changed flag. RevertChoices
 * reads those flags, so a group that was never committed is left alone, its edited record
 * included.
 */
#include "game/frontend/GGameSetup.h"

#include "game/shell/GGameConfig.h"

GGameSetup::GGameSetup(const GGameConfig* config)
{
    GSetupKeys key;
    GSetupVideo video;
    GSetupSound sound;
    if (config) {
        for (int slot = 0; slot < 13; ++slot) {
            // Slots and configuration keys are ordered differently: slot 2 reads key 4. A null
            // name becomes an empty one, because a std::string must not be built from null.
            const char* name = config->GetKeyName(kKeySlotToConfig[slot]);
            key.names[slot] = name ? name : "";
        }
        const bool flags[7] = {config->IsBloodOn(),         config->AreParticlesOn(), config->AreObjectShadowsOn(),
                               config->AreBullringShadowsOn(), config->IsLensFlareOn(), config->AreFootprintsOn(),
                               config->AreBumpMapsOn()};
        for (int i = 0; i < 7; ++i) {
            video.flags[i] = flags[i] ? 1 : 0;
        }
        video.resolution = ResolutionName(config->GetScreenResolution());
        sound.effectsOn = config->IsFxSoundOn() ? 1 : 0;
        sound.effectsVolume = config->GetFxVolume();
        sound.musicOn = config->IsMusicOn() ? 1 : 0;
        sound.musicVolume = config->GetMusicVolume();
    }
    // All three records start equal, so the default options are those of the configuration at
    // construction.
    keys.assign(3, key);
    videos.assign(3, video);
    sounds.assign(3, sound);
}

std::string GGameSetup::ResolutionName(std::int32_t index)
{
    static const char* const kNames[] = {"640x480", "800x600", "1024x768", "1200x1024"};
    return index >= 0 && index < 4 ? kNames[index] : "";
}

std::int32_t GGameSetup::ResolutionIndex(const std::string& name)
{
    if (name == "800x600") {
        return 1;
    }
    if (name == "1024x768") {
        return 2;
    }
    // Both spellings give 3, so the name that ResolutionName returns for 3 maps back to it.
    if (name == "1280x1024" || name == "1200x1024") {
        return 3;
    }
    if (name == "1600x1200") {
        return 4;
    }
    return 0;
}

void GGameSetup::Commit(std::int32_t group)
{
    switch (group) {
    case kToreros:
        toreros[kCommitted] = toreros[kEdited];
        // Only mode 4 has a second torero to copy, from record 4 to record 5.
        if (gameMode == 4) {
            toreros[kCommitted + kPlayer2] = toreros[kEdited + kPlayer2];
        }
        toreroChanged = 1;
        break;
    case kBull:
        bulls[kCommitted] = bulls[kEdited];
        bullChanged = 1;
        break;
    case kBullring:
        bullrings[kCommitted] = bullrings[kEdited];
        bullringChanged = 1;
        break;
    case kOptions:
        keys[kCommitted] = keys[kEdited];
        videos[kCommitted] = videos[kEdited];
        sounds[kCommitted] = sounds[kEdited];
        optionsChanged = 1;
        break;
    default:
        break;
    }
}

void GGameSetup::RevertChoices()
{
    // Copying the default over the records drops their shares of the
    // picture; the fight keeps its own share.
    if (toreroChanged) {
        toreros[kEdited] = toreros[kDefault];
        toreros[kCommitted] = toreros[kDefault];
        // This depends on gameMode still being the one the toreros were committed in; in another
        // mode player 2's records stay.
        if (gameMode == 4) {
            toreros[kEdited + kPlayer2] = toreros[kDefault + kPlayer2];
            toreros[kCommitted + kPlayer2] = toreros[kDefault + kPlayer2];
        }
    }
    if (bullChanged) {
        bulls[kEdited] = bulls[kDefault];
        bulls[kCommitted] = bulls[kDefault];
    }
    if (bullringChanged) {
        bullrings[kEdited] = bullrings[kDefault];
        bullrings[kCommitted] = bullrings[kDefault];
    }
    // The flags are cleared last, since the tests above need them.
    toreroChanged = 0;
    bullChanged = 0;
    bullringChanged = 0;
}
