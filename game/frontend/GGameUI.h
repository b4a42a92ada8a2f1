#pragma once
// GGameUI: the menus. For now a skeleton that shows the loading screen's
// main graph in the GUI viewport as its backdrop and answers a few keys on
// their press: on the main menu Return starts a single corrida and Escape
// quits; on a corrida's in-game menu Return resumes; elsewhere Escape leaves
// the fight.
#include <cstdint>
#include <memory>

#include "framework/GSubject.h"
#include "game/shell/GInterfaceGameUI.h"

class GApplicationCommon;
class GDataPath;
class GGameConfig;
class GJ4Viewport;

class GGameUI : public GSubject, public GInterfaceGameUI {
public:
    // Registers itself as the source of kEventGameUI.
    GGameUI(GJ4Viewport* viewport, GDataPath* dataPath, GApplicationCommon* application, GGameConfig* config);
    ~GGameUI() override;

    bool SetLearnCategory(std::int32_t category) override;
    bool SetManoAManoResult(GScoreCard* player1, GScoreCard* player2) override;
    bool SetPlayerSetups(GPlayerSetup* player1, GPlayerSetup* player2) override;
    bool SetScreen(std::uint16_t screen) override;
    bool Update() override;

    std::uint16_t GetScreen() const { return screen_; }

private:
    void Send(std::int32_t request, std::int32_t mode = 0);

    GJ4Viewport* viewport_;
    GDataPath* dataPath_;
    GApplicationCommon* application_;
    GGameConfig* config_;
    std::uint16_t screen_ = 0;
    std::int32_t learnCategory_ = 0;
    GPlayerSetup* players_[2] = {nullptr, nullptr};
    bool backdropTried_ = false;
};

// The maker the program entry hands to the application.
std::unique_ptr<GInterfaceGameUI> MakeGameUI(GJ4Viewport* viewport, GDataPath* dataPath,
                                             GApplicationCommon* application, GGameConfig* config);
