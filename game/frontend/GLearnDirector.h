#pragma once
// GLearnDirector: screen 18, the school's pass catalogue. The player picks
// one of five categories, hears it announced and sees its passes in sixteen
// rows; a row sends the pass to learn, the leave button leaves the school.
// The category the application gave is shown, with its voice, on the first
// input event.
#include <array>
#include <cstdint>
#include <memory>

#include "game/frontend/GLearnCatalogue.h"
#include "game/frontend/GScreenDirector.h"

class GUIButton;
class GUITextField;

class GLearnDirector : public GScreenDirector {
public:
    static constexpr std::uint16_t kScreen = 18;

    // Loads the five voices for the director's life when the context has a
    // sound manager.
    GLearnDirector(GGameSetup* setup, GUIContext* context, std::int32_t category);
    ~GLearnDirector() override;

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    // Every row " " and enabled.
    void ClearPassList();
    // Keeps the category; for 0..4 fills its passes, the rows after them
    // blank and disabled.
    void ShowCategory(std::int32_t category);
    void StopCategoryVoices();
    static std::int32_t GetCategoryVoice(std::int32_t category) { return LearnCatalogue::CategoryVoice(category); }

    std::int32_t GetCategory() const { return category_; }
    std::int32_t GetPendingCategory() const { return pending_; }
    GUIButton* LeaveButton() const { return leave_.get(); }
    GUIButton* CategoryButton(int category) const { return categories_[static_cast<std::size_t>(category)].get(); }
    GUIButton* Arrow(bool down) const { return arrows_[down ? 1 : 0].get(); }
    GUITextField* Row(int row) const { return rows_[static_cast<std::size_t>(row)].get(); }

private:
    void Announce(std::int32_t category);

    std::int32_t pending_ = -1;
    std::int32_t category_;
    std::unique_ptr<GUIButton> leave_;
    std::array<std::unique_ptr<GUIButton>, LearnCatalogue::kCategoryCount> categories_;
    // Up, down: hidden and disabled for good.
    std::array<std::unique_ptr<GUIButton>, 2> arrows_;
    std::array<std::unique_ptr<GUITextField>, LearnCatalogue::kRowCount> rows_;
};
