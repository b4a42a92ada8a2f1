#pragma once
// What the shell's game modes and the application use of the bullfighting
// school, implemented above the shell by GEscuela, and the event it sends.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GEvent.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GGameNumbers.h"

class GApplicationCommon;
class GDataPath;
class GGameConfig;
class GIniFile;
class GInterfaceGameUI;
class GJ4Renderer;
class GJ4Viewport;
class GPlayerSetup;
class GWindow;

// Event kEventEscuela: code kEscuelaLessonLeft or kEscuelaAllDone.
class GEscuelaGameEvent : public GEvent {
public:
    GEscuelaGameEvent(GSubject* source, std::int32_t eventCode) : GEvent(source, kEventEscuela), code(eventCode) {}
    std::int32_t code;
};

class GInterfaceEscuela {
public:
    virtual ~GInterfaceEscuela() = default;

    virtual bool Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window,
                       GDataPath* dataPath, GApplicationCommon* application, GInterfaceGameUI* gameUI,
                       GGameConfig* config, GPlayerSetup* player, GIniFile* iniFile) = 0;
    // Also called at shutdown whether or not the school runs.
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Update() = 0;
    virtual bool SelectLesson(std::int32_t category, const char* paseName) = 0;
    // When set, the lessons restart from the first.
    virtual bool SetCareerMode(bool career) = 0;
    virtual bool IsFinished() = 0;
    // The pass-catalogue category (0 to 4) of the current lesson.
    virtual std::int32_t GetLearnCategory() = 0;
    // Hands the school's score card over; null when there is none.
    virtual std::unique_ptr<GScoreCard> GetScoreCard() = 0;
};
