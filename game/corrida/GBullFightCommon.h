#pragma once
// How the tercios and the actors reach the corrida: its ring, actors,
// camera, display, footprints, blood, fonts, player set-up and RIREZI.INI.
// Each getter returns null until the object exists.
class GBullBlood;
class GBullRing;
class GCorridaBull;
class GCorridaPicador;
class GCorridaTorero;
class GFontManager;
class GFootPrints;
class GIniFile;
class GJ4Follower;
class GLittleUI;
class GPlayerSetup;

class GBullFightCommon {
public:
    virtual ~GBullFightCommon() = default;

    virtual GBullRing* GetBullRing() = 0;
    virtual GCorridaBull* GetBull() = 0;
    virtual GCorridaTorero* GetTorero() = 0;
    virtual GCorridaPicador* GetPicador() = 0;
    virtual GJ4Follower* GetCameraFollower() = 0;
    virtual GLittleUI* GetHud() = 0;
    virtual GFootPrints* GetFootPrints() = 0;
    virtual GBullBlood* GetBullBlood() = 0;
    virtual GFontManager* GetFontManager() = 0;
    virtual GPlayerSetup* GetPlayerSetup() = 0;
    virtual GIniFile* GetIniFile() = 0;
    // Camera modes 1 and 2 follow the torero or the picador, 3 the bull.
    virtual bool SetCameraMode(int mode, int followMode) = 0;
};
