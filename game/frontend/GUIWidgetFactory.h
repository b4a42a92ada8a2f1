#pragma once
// GUIWidgetFactory: loads the graph of a menu screen into the GUI scene and
// makes the widgets of its named nodes. One per GUI context (made on first
// use, which reads "MO_GUI#initial_setup.grf" as the scene's main graph
// once); every screen graph is attached to that main graph, and loading the
// next screen takes the previous one out.
//
// A node that lacks what its widget needs gives no widget: the Create call
// returns null and GetError names the check that failed and the node
// ("check transform: ", "check control transform: ", "check animation
// Manager: ", "check shader: ", "check texture in shader: "). The caller
// owns what a Create call returns.
#include <cstdint>
#include <memory>
#include <string>

#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"

class GScreenDirector;
class j4Base;
class j4Graph;
class j4HierarchyBase;
class j4Shader;
struct GUIContext;

class GUIWidgetFactory {
public:
    static constexpr const char* kMainGraphFile = "MO_GUI#initial_setup.grf";

    explicit GUIWidgetFactory(GUIContext& context);
    virtual ~GUIWidgetFactory();
    GUIWidgetFactory(const GUIWidgetFactory&) = delete;
    GUIWidgetFactory& operator=(const GUIWidgetFactory&) = delete;

    // Takes the current screen graph out of the scene and loads the screen's
    // file ("MO_GUI#" + at least three digits + ".grf") from the interface
    // folder as the new one; false (and no screen graph) when it cannot.
    bool LoadScreen(std::int32_t screen);
    // The node of that whole name in the screen graph, else in the scene's
    // main and attached graphs; null when none.
    j4Base* FindNode(const char* name);

    std::unique_ptr<GUIButton> CreateButton(const char* name, GScreenDirector* observer);
    std::unique_ptr<GUILabel> CreateLabel(const char* name, GScreenDirector* observer, std::int32_t stateCount);
    std::unique_ptr<GUITextField> CreateTextField(const char* name, GScreenDirector* observer);
    std::unique_ptr<GUISlider> CreateSlider(const char* name, GScreenDirector* observer, float maximum, float minimum,
                                            float stepCount);
    // The model has the node's shader and texture, control A (turned),
    // control B (picked) and the animation manager (none when its name is
    // null or empty).
    std::unique_ptr<GUI3Dview> Create3DView(const char* name, const char* managerName, const char* controlA,
                                            const char* controlB, GScreenDirector* observer,
                                            std::int32_t stateCount);
    // A model with only the animation manager; the widget keeps the clip name.
    std::unique_ptr<GUIAnimationEffect> CreateAnimationEffect(const char* managerName, const char* clipName,
                                                              GScreenDirector* observer);

    // The message of the last failed Create or LoadScreen.
    const std::string& GetError() const { return error_; }
    j4Graph* GetScreenGraph() const { return screenGraph_; }
    std::int32_t GetScreenNumber() const { return screenNumber_; }

    // The shader that shows a widget's state: for each child in order, the
    // first j4Mesh down its first children (a deformed mesh stands for its
    // mesh; one without ends that child's descent); that mesh's first shader
    // when resolved.
    static j4Shader* FindShader(j4HierarchyBase* node);

private:
    // The checks of every widget but an animation effect, then its model.
    std::unique_ptr<GUIWidgetModel> MakeModel(const char* name, const char* managerName, const char* controlA,
                                              const char* controlB, std::int32_t stateCount);
    std::nullptr_t Fail(const std::string& message);
    // Reads the main graph when the scene has none.
    void LoadMainGraph();

    GUIContext& context_;
    j4Graph* screenGraph_ = nullptr;  // the scene's; null before the first screen
    std::int32_t screenNumber_ = 0;
    std::string error_;
};
