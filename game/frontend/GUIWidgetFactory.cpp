/*
 * Loads screen graphs into the GUI scene and builds widgets from their named nodes. LoadScreen
 * swaps the current screen's graph for another and brings its matrices up to date; the Create
 * methods then look up nodes, so they must run after it. MakeModel gathers what a visible widget
 * needs (transform, optional controls and animation manager, shader, texture) and checks the type
 * of each before casting. The first missing piece ends the work through Fail, which records and
 * prints the reason, and the caller gets a null widget.
 */
#include "game/frontend/GUIWidgetFactory.h"

#include "engine/core/Matrix.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUINames.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "platform/debug.h"

namespace {

constexpr const char* kScreenGroup = "GUIScreen";

// Returns null both for a missing node and for one of another type, so callers need a single test.
j4Transform* AsTransform(j4Base* node)
{
    return node && node->IsA(j4TypeTransform) ? static_cast<j4Transform*>(node) : nullptr;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string Text(const char* name)
{
    return name ? name : "";
}

}  // namespace

GUIWidgetFactory::GUIWidgetFactory(GUIContext& context) : context_(context)
{
    LoadMainGraph();
}

GUIWidgetFactory::~GUIWidgetFactory() = default;

void GUIWidgetFactory::LoadMainGraph()
{
    GJ4Scene* scene = context_.scene;
    // A graph already in place is kept. While there is none, each LoadScreen tries again, since a
    // failure here is only printed.
    if (!scene || scene->graph) {
        return;
    }
    scene->SetFolder(context_.interfacePath.c_str());
    if (!scene->LoadGraph(kMainGraphFile)) {
        plat::DebugPrintf("GUIWidgetFactory: the GUI scene %s%s cannot be read\n", context_.interfacePath.c_str(),
                          kMainGraphFile);
    }
}

// The nullptr_t result converts to a unique_ptr of any widget or model type, so callers can report
// and return in one statement.
std::nullptr_t GUIWidgetFactory::Fail(const std::string& message)
{
    error_ = message;
    plat::DebugPrintf("GUIWidgetFactory: screen %d: %s\n", static_cast<int>(screenNumber_), message.c_str());
    return nullptr;
}

bool GUIWidgetFactory::LoadScreen(std::int32_t screen)
{
    GJ4Scene* scene = context_.scene;
    screenNumber_ = screen;
    // The former screen leaves the scene before the next one loads, and the pointer is cleared at
    // once, so a failed load leaves no screen graph and FindNode searches the scene alone.
    if (scene && screenGraph_) {
        scene->DetachGraph(screenGraph_, true);
    }
    screenGraph_ = nullptr;
    const std::string file = ScreenFileName(screen);
    if (!scene) {
        Fail("no GUI scene for " + file);
        return false;
    }
    LoadMainGraph();
    // Set again because LoadMainGraph returns before setting the folder when the main graph is
    // already there.
    scene->SetFolder(context_.interfacePath.c_str());
    screenGraph_ = scene->LoadGroupGraph(file.c_str(), true, 0, kScreenGroup);
    if (!screenGraph_) {
        Fail("cannot load " + file);
        return false;
    }
    // Picking needs the world boxes before the screen's first frame: the
    // local matrices, then the world ones.
    screenGraph_->Visit(
        [](j4HierarchyBase* node, void*) {
            if (node->IsA(j4TypeTransform)) {
                static_cast<j4Transform*>(node)->UpdateLocalMatrix();
            }
            return true;
        },
        nullptr);
    j4BoundingBox box{};
    // Starts from the identity matrix, as the screen's root has no parent transform to apply here;
    // the local matrices computed above are its input.
    screenGraph_->UpdateWorldTransform(Matrix4D::Identity, box, true);
    return true;
}

// The current screen is searched first, so its node wins over one of the same name elsewhere in
// the scene. The whole scene is the fallback.
j4Base* GUIWidgetFactory::FindNode(const char* name)
{
    GJ4Scene* scene = context_.scene;
    if (!scene || !name) {
        return nullptr;
    }
    if (screenGraph_) {
        if (j4Base* node = scene->FindNode(name, screenGraph_)) {
            return node;
        }
    }
    return scene->FindNode(name);
}

// Goes through the node's children in order and, from each, down the chain of first children until
// a mesh turns up. If child 0 leads to no mesh and child 1 holds a transform above a mesh, the
// mesh under child 1 is used. Siblings further down are not searched.
j4Shader* GUIWidgetFactory::FindShader(j4HierarchyBase* node)
{
    if (!node) {
        return nullptr;
    }
    for (int i = 0;; ++i) {
        j4HierarchyBase* child = node->GetChild(i);
        if (!child) {
            return nullptr;
        }
        j4Mesh* mesh = nullptr;
        for (j4HierarchyBase* down = child; down && !mesh;) {
            if (down->IsA(j4TypeMesh)) {
                mesh = static_cast<j4Mesh*>(down);
            } else if (down->IsA(j4TypeDeformedMesh)) {
                // A deformed mesh stands for its original mesh, whose shaders are read; without
                // one, the search goes on with the node's next child.
                mesh = static_cast<j4DeformedMesh*>(down)->GetOriginalMesh();
                if (!mesh) {
                    break;
                }
            } else {
                down = down->GetChild(0);
            }
        }
        // The first mesh found decides: if it has no shader in first place, the result is null and
        // later children are not tried.
        if (mesh) {
            j4Base* shader = mesh->Shaders.empty() ? nullptr : mesh->Shaders[0].Get();
            return shader && shader->IsA(j4TypeShader) ? static_cast<j4Shader*>(shader) : nullptr;
        }
    }
}

// Resolves the pieces in a fixed order, so the message names the first one that fails. A null
// control name means the widget has no such control, while a name that finds no transform is an
// error. stateCount goes to the model unchecked.
std::unique_ptr<GUIWidgetModel> GUIWidgetFactory::MakeModel(const char* name, const char* managerName,
                                                            const char* controlAName, const char* controlBName,
                                                            std::int32_t stateCount)
{
    j4Transform* transform = AsTransform(FindNode(name));
    if (!transform) {
        return Fail("check transform: " + Text(name));
    }
    j4Transform* controlA = nullptr;
    j4Transform* controlB = nullptr;
    j4AnimationManager* manager = nullptr;
    if (controlAName) {
        controlA = AsTransform(FindNode(controlAName));
        if (!controlA) {
            return Fail("check control transform: " + Text(controlAName));
        }
    }
    if (controlBName) {
        controlB = AsTransform(FindNode(controlBName));
        if (!controlB) {
            return Fail("check control transform: " + Text(controlBName));
        }
    }
    // Here an empty name counts as no manager, just like null.
    if (managerName && *managerName) {
        j4Base* node = FindNode(managerName);
        if (!node || !node->IsA(j4TypeAnimationManager)) {
            return Fail("check animation Manager: " + Text(managerName));
        }
        manager = static_cast<j4AnimationManager*>(node);
    }
    j4Shader* shader = FindShader(transform);
    if (!shader) {
        // The shader was sought through the mesh, not by name; this name is derived for the
        // message only. A node named "Play" is reported as "Play_S1".
        return Fail("check shader: " + ShaderNameOfNode(Text(name)));
    }
    // Only the first entry of the texture maps is used, and it must be a texture.
    j4Base* texture = shader->TextureMaps.empty() ? nullptr : shader->TextureMaps.begin()->second.Texture.Get();
    if (!texture || !texture->IsA(j4TypeTexture)) {
        return Fail("check texture in shader: " + ShaderNameOfNode(Text(name)));
    }
    return std::make_unique<GUIWidgetModel>(&context_, transform, controlA, controlB, shader,
                                            static_cast<j4Texture*>(texture), manager, stateCount);
}

std::unique_ptr<GUIButton> GUIWidgetFactory::CreateButton(const char* name, GScreenDirector* observer)
{
    // Three states, 0 to 2; state 2 is the press that the menu directors act on.
    auto model = MakeModel(name, nullptr, nullptr, nullptr, 3);
    // A null model has already been reported by MakeModel, so null is simply passed on, as in the
    // other Create methods.
    return model ? std::make_unique<GUIButton>(std::move(model), observer) : nullptr;
}

std::unique_ptr<GUILabel> GUIWidgetFactory::CreateLabel(const char* name, GScreenDirector* observer,
                                                        std::int32_t stateCount)
{
    auto model = MakeModel(name, nullptr, nullptr, nullptr, stateCount);
    return model ? std::make_unique<GUILabel>(std::move(model), observer) : nullptr;
}

std::unique_ptr<GUITextField> GUIWidgetFactory::CreateTextField(const char* name, GScreenDirector* observer)
{
    auto model = MakeModel(name, nullptr, nullptr, nullptr, 3);
    return model ? std::make_unique<GUITextField>(std::move(model), observer) : nullptr;
}

// The maximum comes before the minimum, and all three numbers are floats, so the compiler accepts
// them in a wrong order.
std::unique_ptr<GUISlider> GUIWidgetFactory::CreateSlider(const char* name, GScreenDirector* observer,
                                                          float maximum, float minimum, float stepCount)
{
    auto model = MakeModel(name, nullptr, nullptr, nullptr, 3);
    return model ? std::make_unique<GUISlider>(std::move(model), observer, maximum, minimum, stepCount) : nullptr;
}

// The one widget here that passes on a manager and control nodes; each may be null to go without
// it.
std::unique_ptr<GUI3Dview> GUIWidgetFactory::Create3DView(const char* name, const char* managerName,
                                                          const char* controlA, const char* controlB,
                                                          GScreenDirector* observer, std::int32_t stateCount)
{
    auto model = MakeModel(name, managerName, controlA, controlB, stateCount);
    return model ? std::make_unique<GUI3Dview>(std::move(model), observer) : nullptr;
}

// Does not use MakeModel, which would insist on a transform, shader and texture. An effect has
// only its manager, required here, so its model holds null for the rest and a state count of 0.
// The clip name is not checked against the manager.
std::unique_ptr<GUIAnimationEffect> GUIWidgetFactory::CreateAnimationEffect(const char* managerName,
                                                                            const char* clipName,
                                                                            GScreenDirector* observer)
{
    j4Base* node = FindNode(managerName);
    if (!node || !node->IsA(j4TypeAnimationManager)) {
        return Fail("check animation Manager: " + Text(managerName));
    }
    auto* manager = static_cast<j4AnimationManager*>(node);
    auto model = std::make_unique<GUIWidgetModel>(&context_, nullptr, nullptr, nullptr, nullptr, nullptr, manager, 0);
    return std::make_unique<GUIAnimationEffect>(Text(clipName), std::move(model), observer);
}
