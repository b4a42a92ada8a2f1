#pragma once
// GUIWidgetModel: the 3D side of one widget: its node (picked, shown or
// hidden), the shader whose texture shows the widget's state, the textures
// of the states, an animation controller for animated backgrounds and, for
// 3D views, the transforms the mouse turns and picks.
//
// State textures: the shader's name may carry a note after its first 0xC7,
// the names of the state textures joined by 0xED; name k is the texture of
// state k, read from "<k-th name>.tga" in the bitmaps folder's "dt_gui.grf".
// State 0 is the shader's texture when the model was made.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GJ4AnimController;
class j4AnimationManager;
class j4Shader;
class j4Texture;
class j4Transform;
struct GUIContext;

class GUIWidgetModel {
public:
    // Takes a count on every node given (any may be null). With an animation
    // manager the clips are stopped and, when the widget also has a shader,
    // clip 0 is started looping at a quarter speed.
    GUIWidgetModel(GUIContext* context, j4Transform* transform, j4Transform* controlA, j4Transform* controlB,
                   j4Shader* shader, j4Texture* texture, j4AnimationManager* manager, std::int32_t stateCount);
    // Puts the state-0 texture back into the shader and gives every count back.
    ~GUIWidgetModel();
    GUIWidgetModel(const GUIWidgetModel&) = delete;
    GUIWidgetModel& operator=(const GUIWidgetModel&) = delete;

    // True when the cursor (window pixels) is over the widget on the GUI plane
    // (8 units wide, 6 high): control B when set, else the node.
    bool Pick(float x, float y, float screenWidth, float screenHeight);
    // Shows the texture of state n (read on first use). A state without a
    // name only writes a debugger line.
    void ShowState(std::int32_t n);
    // Renders the text into the state-0 texture with the context's font
    // manager (caret -1: none).
    bool DrawText(const char* text, std::int32_t caret, bool active, bool caretShown, bool bright);
    void SetTextureOffset(std::int32_t state, float u, float v);
    // Turns control A by the cursor's motion, its pitch held within
    // +-limit * pi.
    void RotateControl(float dx, float dy, float limit);
    void SetVisible(bool visible);

    void StartClip(const char* name, bool loop);
    void StopClip(const char* name);
    // Fades to the next clip (wrapping), played looping at a quarter speed.
    void NextClip();

    // The name of the state last shown, "default" for state 0.
    std::string GetTextureName() const;

    GUIContext* GetContext() const { return context_; }
    std::int32_t GetStateCount() const { return stateCount_; }
    std::int32_t GetClipCount() const { return clipCount_; }
    std::int32_t GetCurrentClip() const { return currentClip_; }
    j4Shader* GetShader() const { return shader_; }
    j4Transform* GetTransform() const { return transform_; }
    j4Transform* GetControlA() const { return controlA_; }
    j4Transform* GetControlB() const { return controlB_; }
    GJ4AnimController* GetAnimController() const { return controller_.get(); }
    // The texture of the state, null until it was shown or registered.
    j4Texture* GetStateTexture(std::int32_t state) const;
    const std::vector<std::string>& GetStateTextureNames() const { return names_; }

private:
    // Points the shader's first texture map (and its compiled passes) at the
    // texture.
    void PutTexture(j4Texture* texture);
    // The clip name of index i, or empty.
    std::string ClipName(std::int32_t index) const;

    GUIContext* context_;
    std::int32_t stateCount_;
    std::int32_t clipCount_ = 0;
    std::int32_t currentClip_ = 0;
    j4Shader* shader_;
    j4Transform* transform_;
    j4Transform* controlA_;
    j4Transform* controlB_;
    j4AnimationManager* manager_;
    std::unique_ptr<GJ4AnimController> controller_;
    std::map<std::int32_t, j4Texture*> textures_;  // one count each
    std::vector<std::string> names_;
    std::int32_t currentName_ = -1;
};
