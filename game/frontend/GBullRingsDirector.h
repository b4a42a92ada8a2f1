#pragma once
// GBullRingsDirector: screen 20, the choice of the next corrida's bull-ring.
// Rings come in four categories (0 international, 1 first, 2 second and
// 3 third class); left and right flip the category (a national corrida
// never offers the international rings, an international one only those
// and the first class), up and down scroll its list, and four information
// labels show the ring. Accept commits the ring's graph file; accept and
// back return to the fight set-up hub (19).
#include <cstdint>
#include <memory>
#include <string>

#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUIWidgets.h"

class GBullRingsDirector : public GScreenDirector {
public:
    // First information index of each category.
    static constexpr std::int32_t kFirstInfo[4] = {0, 6, 13, 18};

    using GScreenDirector::GScreenDirector;

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    void StepCategory(bool forward);
    void RefreshRingLabels();
    // The graph file of the ring shown.
    std::string BuildRingFileName() const;
    // The file a list state's texture name gives in a category: "default"
    // is the category's first ring, any other name is a two-byte prefix and
    // the ring's file stem. A name of two bytes or fewer (no stem) gives the
    // first ring as well.
    static std::string RingFileName(std::int32_t category, const std::string& textureName);

    std::int32_t GetCategory() const { return category_; }
    std::int32_t GetRing() const { return ring_; }
    GUILabel* GetCurrentList() const { return currentList_; }

    std::unique_ptr<GUIAnimationEffect> background;
    std::unique_ptr<GUILabel> categoryLabel;
    std::unique_ptr<GUIButton> left;
    std::unique_ptr<GUIButton> right;
    std::unique_ptr<GUILabel> lists[4];
    std::unique_ptr<GUIButton> up;
    std::unique_ptr<GUIButton> down;
    std::unique_ptr<GUILabel> info[4];
    std::unique_ptr<GUIButton> accept;
    std::unique_ptr<GUIButton> back;

private:
    // Makes category c's list the one shown.
    void ShowList(std::int32_t c);

    std::int32_t category_ = 0;
    std::int32_t ring_ = 0;
    GUILabel* currentList_ = nullptr;
};
