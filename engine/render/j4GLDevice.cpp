/*
 * Opens a throwaway OpenGL context to learn what the driver offers, then sorts the card into one
 * of three classes. Init runs the steps in their needed order: OpenProbe makes a context current,
 * BuildCardClassTable reads the strings through it and lists the extensions each class requires,
 * and ChooseCardClass compares the two. The result leaves as a class name and, for the two better
 * classes, as the global capability word.
 */
#include "engine/render/j4GLDevice.h"

#include "platform/debug.h"
#include "platform/sys.h"

uint32_t RendererCapabilities = 0;

namespace {

void ShowProbeError(const char* text)
{
    plat::MessageBoxRequest box;
    box.icon = plat::BoxIcon::Exclamation;
    box.caption = "ERROR";
    box.text = text;
    plat::ShowMessageBox(box);
}

}  // namespace

plat::GLDrawable CreateProbeWindow()
{
    // What the probe window needs of the system (its window class, on the
    // system the game was made for).
    if (!plat::StartGL()) {
        ShowProbeError("Failed To Register The Window Class.");
        return plat::GLDrawable::None;
    }
    const plat::GLDrawable window = plat::CreateProbeDrawable();
    if (window == plat::GLDrawable::None) {
        ShowProbeError("Window Creation Error.");
    }
    return window;
}

// Accepts None, so CloseProbe can call it without knowing whether a window was ever made.
bool DestroyProbeWindow(plat::GLDrawable window)
{
    return window != plat::GLDrawable::None && plat::ReleaseDrawable(window);
}

j4GLDevice::~j4GLDevice()
{
    CloseProbe();
}

bool j4GLDevice::OpenProbe()
{
    // Each handle goes into its member as soon as it exists, so after a failure at any later step
    // CloseProbe, called by the destructor, can undo what was made.
    probeWindow_ = CreateProbeWindow();
    if (probeWindow_ == plat::GLDrawable::None) {
        return false;
    }
    probeDeviceContext_ = probeWindow_;
    plat::GLPixelFormat format;
    format.colorBits = 32;
    format.depthBits = 16;
    format.doubleBuffer = true;
    // The pixel format must be set before the context is created, because the context is made for
    // the drawable's format.
    if (!plat::SetPixelFormat(probeDeviceContext_, format)) {
        return false;
    }
    probeContext_ = plat::CreateContext(probeDeviceContext_);
    return probeContext_ != plat::GLContext::None && plat::MakeCurrent(probeDeviceContext_, probeContext_);
}

void j4GLDevice::CloseProbe()
{
    if (probeContext_ != plat::GLContext::None) {
        // Unbinds the context only when it is the current one, so a context that someone else has
        // made current since is left bound.
        if (plat::CurrentContext() == probeContext_) {
            plat::MakeCurrent(plat::GLDrawable::None, plat::GLContext::None);
        }
        plat::DeleteContext(probeContext_);
        probeContext_ = plat::GLContext::None;
    }
    // The window goes after its context. With every handle back at None, a second call does
    // nothing.
    probeDeviceContext_ = plat::GLDrawable::None;
    DestroyProbeWindow(probeWindow_);
    probeWindow_ = plat::GLDrawable::None;
}

void j4GLDevice::ReadDriverStrings()
{
    // The driver answers these queries only while a context is current, so OpenProbe must have
    // succeeded.
    vendor_ = plat::GLDriverString(GL_VENDOR);
    rendererName_ = plat::GLDriverString(GL_RENDERER);
    version_ = plat::GLDriverString(GL_VERSION);
    extensions_ = plat::GLDriverString(GL_EXTENSIONS);
}

void j4GLDevice::BuildCardClassTable()
{
    ReadDriverStrings();
    FillClassTable();
}

void j4GLDevice::FillClassTable()
{
    required_[CardGeForce] = {"GL_ARB_multitexture", "GL_ARB_texture_compression", "GL_NV_vertex_array_range",
                              "GL_NV_fence", "GL_NV_register_combiners"};
    required_[CardTNT] = {"GL_ARB_multitexture", "GL_EXT_texture_env_combine"};
    // The order must follow j4CardClass, whose values index this list. "Generic" has no entry in
    // required_ because it is the fallback and needs no extension.
    classNames_ = {"Generic", "TNT", "GeForce"};
}

bool j4GLDevice::AllIn(std::string_view extensions, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        // Names are compared as whole words, so "GL_EXT_texture_env_combine" in the driver's
        // string does not satisfy a search for "GL_EXT_texture_env".
        if (!plat::HasExtensionWord(extensions, name)) {
            return false;
        }
    }
    return true;
}

bool j4GLDevice::IsExtensionSupported(std::string_view name) const
{
    return plat::HasExtensionWord(extensions_, name);
}

bool j4GLDevice::AreExtensionsSupported(const std::vector<std::string>& names) const
{
    return AllIn(extensions_, names);
}

void j4GLDevice::ChooseCardClass(std::string_view extensions, std::string& cardClassName)
{
    // Lets a caller classify an extension string without a probe. FillClassTable sets names and
    // required lists together, so empty names mean that the lists are missing too; with empty
    // lists AllIn would accept every card.
    if (classNames_.empty()) {
        FillClassTable();
    }
    // "GeForce" is only tested once "TNT" has passed, so a "GeForce" card also
    // has the combine extension that its own list leaves out.
    if (AllIn(extensions, required_[CardTNT])) {
        if (AllIn(extensions, required_[CardGeForce])) {
            cardClassName = classNames_[CardGeForce];
            // Gives 0x2 | 0x4 | 0x10 = 0x16.
            RendererCapabilities = CapTextureEnvCombine | CapGeForce | CapRegisterCombiners;
            return;
        }
        cardClassName = classNames_[CardTNT];
        RendererCapabilities = CapTextureEnvCombine;
        return;
    }
    // Also reached by a driver with the whole "GeForce" list but no "GL_EXT_texture_env_combine",
    // since the "TNT" test fails first.
    cardClassName = classNames_[CardGeneric];
}

bool j4GLDevice::Init(int32_t, std::string& cardClassName)
{
    // On failure cardClassName keeps the value the caller gave it.
    if (!OpenProbe()) {
        return false;
    }
    BuildCardClassTable();
    ChooseCardClass(extensions_, cardClassName);
    plat::DebugPrintf("OpenGL: %s, %s, %s: card class %s\n", vendor_.c_str(), rendererName_.c_str(),
                      version_.c_str(), cardClassName.c_str());
    return true;
}
