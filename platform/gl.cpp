/*
 * Keeps a registry of drawables and contexts for two back-ends, SDL windows and EGL pbuffers, and
 * hands callers plain numeric handles into it. The calls build on each other: a drawable needs its
 * pixel format before CreateContext accepts it, and MakeCurrent then needs that format and a
 * context of the same back-end. MakeCurrent is also where the shared function table gl gets filled
 * and the context's extension emulation becomes the active one. All bookkeeping, including the one
 * current drawable and context pair, sits in a single State object used without locks. Whatever
 * destroys a current drawable or context goes through ReleaseCurrent first, so the pair never
 * names an erased record.
 */
#include "platform/gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <climits>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/debug.h"
#include "platform/glemulation.h"
#include "platform/window.h"

namespace plat {

// Static storage leaves the entries null until the first successful MakeCurrent, and ShutdownGL
// makes them null again. ReleaseCurrent leaves them filled, so a non-null entry does not prove
// that a context is current.
GLApi gl;

namespace {

// Built from the same macro list that LoadTable expands, so names and table entries cannot drift
// apart. An entry ReadPixels yields "gl" "ReadPixels", which the compiler joins into
// "glReadPixels".
constexpr const char* kFunctionNames[] = {
#define PLAT_GL_NAME(ret, name, params) "gl" #name,
    PLAT_GL_FUNCTIONS(PLAT_GL_NAME)
#undef PLAT_GL_NAME
};
// GLFunctionName checks its index against kGLFunctionCount and not against the array, so the two
// must agree for that check to keep reads in bounds.
static_assert(std::size(kFunctionNames) == kGLFunctionCount);

constexpr int kProbeSize = 50;

// The record's own back-end decides which fields count: window and ownsWindow for Window, the
// sizes and the EGL handles for Headless. config and surface stay empty until SetEglFormat
// succeeds.
struct DrawableRecord {
    GLBackend backend = GLBackend::Window;
    WindowId window = WindowId::None;  // window back-end
    bool ownsWindow = false;           // the probe's hidden window
    int width = 0;                     // headless size (a window is asked)
    int height = 0;
    // Turns true once and never back. CreateContext and MakeCurrent refuse the drawable while it
    // is false, which is why they can use config and surface without testing them.
    bool hasFormat = false;
    GLPixelFormat format;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
};

struct ContextRecord {
    GLBackend backend = GLBackend::Window;
    SDL_GLContext sdl = nullptr;
    EGLContext egl = EGL_NO_CONTEXT;
    // The extensions we supply for this context, and their state.
    std::unique_ptr<GLEmulation> emulation = std::make_unique<GLEmulation>();
};

struct State {
    // Decides only what new drawables are made with. Existing drawables and contexts follow the
    // back-end in their own record, so changing this does not disturb them.
    GLBackend backend = GLBackend::Window;
    EGLDisplay display = EGL_NO_DISPLAY;
    // Starts at 1 because 0 is the None handle. Drawables and contexts draw from the same counter,
    // and ShutdownGL does not reset it, so a stale handle finds nothing instead of reaching a
    // newer object.
    uint32_t nextId = 1;
    std::unordered_map<uint32_t, DrawableRecord> drawables;
    std::unordered_map<uint32_t, ContextRecord> contexts;
    GLDrawable currentDrawable = GLDrawable::None;
    GLContext currentContext = GLContext::None;
    bool tableLoaded = false;
    // Meaningful only while tableLoaded is true.
    GLBackend tableBackend = GLBackend::Window;
};

State& S()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // being destroyed at exit.
    static auto* state = new State();
    return *state;
}

// Null for None and for released handles. The pointer survives later insertions, since
// unordered_map does not move its elements, but it dies when this drawable is erased.
DrawableRecord* FindDrawable(GLDrawable drawable)
{
    auto it = S().drawables.find(static_cast<uint32_t>(drawable));
    return it == S().drawables.end() ? nullptr : &it->second;
}

ContextRecord* FindContext(GLContext context)
{
    auto it = S().contexts.find(static_cast<uint32_t>(context));
    return it == S().contexts.end() ? nullptr : &it->second;
}

// Looks the window up by id each time instead of keeping an SDL_Window pointer, so a window that
// has been closed meanwhile gives null and not a dangling pointer.
SDL_Window* SdlWindowOf(const DrawableRecord& record)
{
    const uint32_t id = SdlWindowIdOf(record.window);
    return id ? SDL_GetWindowFromID(id) : nullptr;
}

// True when the thread's current binding really is this context on this
// drawable.
bool IsBound(const DrawableRecord& drawable, const ContextRecord& context)
{
    if (context.backend == GLBackend::Headless)
        return eglGetCurrentContext() == context.egl && eglGetCurrentSurface(EGL_DRAW) == drawable.surface;
    return SDL_GL_GetCurrentContext() == context.sdl && SDL_GL_GetCurrentWindow() == SdlWindowOf(drawable);
}

// ---- EGL (headless) --------------------------------------------------------

bool StartEgl()
{
    State& s = S();
    if (s.display != EGL_NO_DISPLAY)
        return true;
    // Asking without a display returns the client extensions, or null where EGL cannot report
    // them. This has to come before the address lookup below, because eglGetProcAddress may return
    // a pointer even for a function that is not supported.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !HasExtensionWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        DebugOutput("EGL: the surfaceless platform is not available\n");
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        DebugOutput("EGL: no eglGetPlatformDisplayEXT\n");
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        DebugPrintf("EGL: cannot initialise the surfaceless display (0x%x)\n", eglGetError());
        return false;
    }
    // Stored only after initialisation has succeeded, so a failed start is tried again on the next
    // call while a successful one is reused.
    s.display = display;
    return true;
}

EGLint ConfigValue(EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(S().display, config, attribute, &value);
    return value;
}

// The pbuffer configuration closest to the request: the colour layout as
// asked, then the alpha, depth and stencil sizes nearest at or above it.
bool ChooseEglConfig(const GLPixelFormat& request, EGLConfig& out)
{
    // Anything up to 16 bits means 5-6-5 and anything above means 8-8-8, so a request for 24 is
    // treated like one for 32.
    const bool sixteen = request.colorBits <= 16;
    const EGLint red = sixteen ? 5 : 8;
    const EGLint green = sixteen ? 6 : 8;
    const EGLint blue = sixteen ? 5 : 8;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,   EGL_PBUFFER_BIT,     EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,       red,                 EGL_GREEN_SIZE,      green,
                                 EGL_BLUE_SIZE,      blue,                EGL_ALPHA_SIZE,      request.alphaBits,
                                 EGL_DEPTH_SIZE,     request.depthBits,   EGL_STENCIL_SIZE,    request.stencilBits,
                                 EGL_NONE};
    EGLint count = 0;
    // The first call only counts the matches, so that the vector can be sized for the second.
    if (!eglChooseConfig(S().display, attributes, nullptr, 0, &count) || count <= 0)
        return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(S().display, attributes, configs.data(), count, &count);
    long best = LONG_MAX;
    for (EGLint i = 0; i < count; ++i) {
        EGLConfig config = configs[static_cast<size_t>(i)];
        // EGL treats the requested sizes as minimums, so a 5-6-5 request also brings back 8-8-8
        // configurations. This keeps only the exact colour layout.
        if (ConfigValue(config, EGL_RED_SIZE) != red || ConfigValue(config, EGL_GREEN_SIZE) != green ||
            ConfigValue(config, EGL_BLUE_SIZE) != blue)
            continue;
        // The differences are not negative, as EGL has already dropped smaller sizes. The weights
        // make surplus alpha cost most, then depth, then stencil. For a request of alpha 0, depth
        // 16, stencil 0, a configuration with 0/24/8 scores 800 + 8 = 808 and one with 8/16/0
        // scores 80000, so the first wins. On a tie the earlier one stays.
        const long score = 10000L * (ConfigValue(config, EGL_ALPHA_SIZE) - request.alphaBits) +
                           100L * (ConfigValue(config, EGL_DEPTH_SIZE) - request.depthBits) +
                           (ConfigValue(config, EGL_STENCIL_SIZE) - request.stencilBits);
        if (score < best) {
            best = score;
            out = config;
        }
    }
    // The score still has its starting value when no configuration had the exact colour layout;
    // out is then untouched.
    return best != LONG_MAX;
}

// Creates the pbuffer here because EGL needs the configuration to do it. The record is written
// only after every step has succeeded, so after a failure the caller can try again with another
// request.
bool SetEglFormat(DrawableRecord& record, const GLPixelFormat& request)
{
    if (!StartEgl())
        return false;
    EGLConfig config = nullptr;
    if (!ChooseEglConfig(request, config)) {
        DebugOutput("EGL: no pixel format matches the request\n");
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, record.width, EGL_HEIGHT, record.height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(S().display, config, size);
    if (surface == EGL_NO_SURFACE) {
        DebugPrintf("EGL: cannot create a %dx%d pbuffer (0x%x)\n", record.width, record.height, eglGetError());
        return false;
    }
    record.config = config;
    record.surface = surface;
    // EGL counts red, green, blue and alpha together here, so 8-8-8 without alpha reports 24 and
    // with 8 alpha bits 32.
    record.format.colorBits = ConfigValue(config, EGL_BUFFER_SIZE);
    record.format.alphaBits = ConfigValue(config, EGL_ALPHA_SIZE);
    record.format.depthBits = ConfigValue(config, EGL_DEPTH_SIZE);
    record.format.stencilBits = ConfigValue(config, EGL_STENCIL_SIZE);
    record.format.doubleBuffer = false;
    return true;
}

// ---- SDL (windows) ---------------------------------------------------------

intptr_t ProbeWindowProc(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// What plat/window opens every GL window with.
constexpr GLPixelFormat kWindowFormat{32, 8, 24, 8, true};

// Only checks the request against the fixed format and then records that format, not the request.
// Asking for 16 colour bits and depth 16 succeeds and is described afterwards as 32 and 24; asking
// for depth 32 fails because 32 > 24.
bool SetWindowFormat(DrawableRecord& record, const GLPixelFormat& request)
{
    if ((request.colorBits != 16 && request.colorBits != 32) || request.alphaBits > kWindowFormat.alphaBits ||
        request.depthBits > kWindowFormat.depthBits || request.stencilBits > kWindowFormat.stencilBits) {
        DebugOutput("GL: the window's pixel format cannot meet the request\n");
        return false;
    }
    record.format = kWindowFormat;
    return true;
}

// ---- Current context and the function table --------------------------------

void* Lookup(GLBackend backend, const char* name)
{
    if (backend == GLBackend::Headless)
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    return SDL_GL_GetProcAddress(name);
}

// There is one table for both back-ends, so it is refilled whenever a context of the other
// back-end becomes current: Window, Headless, Window loads three times. MakeCurrent calls this
// after binding, because SDL's lookup needs a current context.
void LoadTable(GLBackend backend)
{
    State& s = S();
    if (s.tableLoaded && s.tableBackend == backend)
        return;
#define PLAT_GL_LOAD(ret, name, params) gl.name = reinterpret_cast<decltype(gl.name)>(Lookup(backend, "gl" #name));
    PLAT_GL_FUNCTIONS(PLAT_GL_LOAD)
#undef PLAT_GL_LOAD
    InstallGLEmulation(gl);
    s.tableLoaded = true;
    s.tableBackend = backend;
}

// Unbinds through the back-end of the current context, then clears the recorded pair and the
// active emulation. With nothing current it only repeats the clearing, so it can be called at any
// time.
void ReleaseCurrent()
{
    State& s = S();
    ContextRecord* context = FindContext(s.currentContext);
    if (context && context->backend == GLBackend::Headless) {
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else if (context) {
        DrawableRecord* drawable = FindDrawable(s.currentDrawable);
        SDL_GL_MakeCurrent(drawable ? SdlWindowOf(*drawable) : nullptr, nullptr);
    }
    s.currentDrawable = GLDrawable::None;
    s.currentContext = GLContext::None;
    SetCurrentGLEmulation(nullptr);
}

uint32_t NewId()
{
    return S().nextId++;
}

}  // namespace

const char* GLFunctionName(int index)
{
    return index >= 0 && index < kGLFunctionCount ? kFunctionNames[index] : "";
}

void SetGLBackend(GLBackend backend)
{
    S().backend = backend;
}

GLBackend GetGLBackend()
{
    return S().backend;
}

bool StartGL()
{
    return S().backend == GLBackend::Headless ? StartEgl() : StartVideo();
}

// Each call makes a new drawable, even for a window that already has one, and each has its own
// pixel format state.
GLDrawable GetWindowDrawable(WindowId window)
{
    if (S().backend != GLBackend::Window || !HasGLContext(window))
        return GLDrawable::None;
    const uint32_t id = NewId();
    DrawableRecord& record = S().drawables[id];
    record.backend = GLBackend::Window;
    record.window = window;
    return static_cast<GLDrawable>(id);
}

GLDrawable CreateHeadlessDrawable(int width, int height)
{
    if (S().backend != GLBackend::Headless || width <= 0 || height <= 0)
        return GLDrawable::None;
    const uint32_t id = NewId();
    DrawableRecord& record = S().drawables[id];
    record.backend = GLBackend::Headless;
    record.width = width;
    record.height = height;
    return static_cast<GLDrawable>(id);
}

GLDrawable CreateProbeDrawable()
{
    if (S().backend == GLBackend::Headless)
        return StartEgl() ? CreateHeadlessDrawable(kProbeSize, kProbeSize) : GLDrawable::None;
    WindowParams params;
    params.x = 1;
    params.y = 1;
    params.width = kProbeSize;
    params.height = kProbeSize;
    params.show = false;
    params.proc = ProbeWindowProc;
    const WindowId window = CreateWindow(params);
    if (window == WindowId::None)
        return GLDrawable::None;
    const GLDrawable drawable = GetWindowDrawable(window);
    if (drawable == GLDrawable::None) {
        // No drawable refers to the window yet, so nothing else would destroy it.
        DestroyWindow(window);
        return GLDrawable::None;
    }
    // From here on ReleaseDrawable closes the window too. The lookup cannot fail, as the drawable
    // was added just above.
    FindDrawable(drawable)->ownsWindow = true;
    return drawable;
}

// Unbinding comes first, while the surface or window still exists and ReleaseCurrent can still
// find the record. Erasing comes last because record points into the map. The context itself
// survives and can be made current on another drawable.
bool ReleaseDrawable(GLDrawable drawable)
{
    DrawableRecord* record = FindDrawable(drawable);
    if (!record)
        return false;
    if (S().currentDrawable == drawable)
        ReleaseCurrent();
    if (record->surface != EGL_NO_SURFACE)
        eglDestroySurface(S().display, record->surface);
    if (record->ownsWindow)
        DestroyWindow(record->window);
    S().drawables.erase(static_cast<uint32_t>(drawable));
    return true;
}

bool SetPixelFormat(GLDrawable drawable, const GLPixelFormat& request)
{
    DrawableRecord* record = FindDrawable(drawable);
    if (!record || record->hasFormat)
        return false;
    const bool ok = record->backend == GLBackend::Headless ? SetEglFormat(*record, request)
                                                            : SetWindowFormat(*record, request);
    // A failed attempt leaves this false, so only a successful call uses up the drawable's one
    // chance.
    record->hasFormat = ok;
    return ok;
}

bool DescribePixelFormat(GLDrawable drawable, GLPixelFormat& out)
{
    DrawableRecord* record = FindDrawable(drawable);
    if (!record || !record->hasFormat)
        return false;
    out = record->format;
    return true;
}

// A window is asked on each call, so the answer follows resizing. A pbuffer reports the size it
// was created with, even before it has storage.
bool GetDrawableSize(GLDrawable drawable, int& width, int& height)
{
    DrawableRecord* record = FindDrawable(drawable);
    if (!record)
        return false;
    if (record->backend == GLBackend::Window)
        return GetClientSize(record->window, width, height);
    width = record->width;
    height = record->height;
    return true;
}

GLContext CreateContext(GLDrawable drawable)
{
    DrawableRecord* record = FindDrawable(drawable);
    if (!record || !record->hasFormat)
        return GLContext::None;
    ContextRecord context;
    context.backend = record->backend;
    if (record->backend == GLBackend::Headless) {
        // EGL creates contexts for the API bound to the thread, which is OpenGL ES by default;
        // without this the context would not be a desktop OpenGL one.
        if (!eglBindAPI(EGL_OPENGL_API))
            return GLContext::None;
        // Uses the configuration the pbuffer was made with, so that context and surface are
        // compatible when eglMakeCurrent pairs them.
        context.egl = eglCreateContext(S().display, record->config, EGL_NO_CONTEXT, nullptr);
        if (context.egl == EGL_NO_CONTEXT) {
            DebugPrintf("EGL: cannot create a context (0x%x)\n", eglGetError());
            return GLContext::None;
        }
    } else {
        SDL_Window* window = SdlWindowOf(*record);
        context.sdl = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context.sdl) {
            DebugPrintf("GL: cannot create a context: %s\n", SDL_GetError());
            return GLContext::None;
        }
        // SDL makes the new context current; a new WGL context is not.
        const GLDrawable previousDrawable = S().currentDrawable;
        const GLContext previousContext = S().currentContext;
        // Undoes SDL's binding and clears the recorded pair to match, then binds the earlier pair
        // again if there was one. That pair may belong to the headless back-end, which MakeCurrent
        // handles.
        SDL_GL_MakeCurrent(window, nullptr);
        S().currentDrawable = GLDrawable::None;
        S().currentContext = GLContext::None;
        if (previousContext != GLContext::None)
            MakeCurrent(previousDrawable, previousContext);
    }
    const uint32_t id = NewId();
    S().contexts[id] = std::move(context);
    return static_cast<GLContext>(id);
}

// Validates the pair, returns early if it is already bound, and otherwise binds it and then
// prepares the table and the emulation. If the bind fails, the recorded pair stays as it was, or
// is None if a context of the other back-end had to be released first.
bool MakeCurrent(GLDrawable drawable, GLContext context)
{
    State& s = S();
    if (drawable == GLDrawable::None && context == GLContext::None) {
        ReleaseCurrent();
        return true;
    }
    DrawableRecord* target = FindDrawable(drawable);
    ContextRecord* record = FindContext(context);
    if (!target || !record || target->backend != record->backend || !target->hasFormat)
        return false;
    // Renderers make their context current before every frame, so the common
    // case returns here. What counts is the thread's real binding, not our
    // record: a window's own context (the movie player draws through it) is
    // made current behind this module's back.
    if (s.currentDrawable == drawable && s.currentContext == context && IsBound(*target, *record))
        return true;
    // One thread has one current context across EGL and SDL's GLX.
    ContextRecord* current = FindContext(s.currentContext);
    if (current && current->backend != record->backend)
        ReleaseCurrent();
    bool ok = false;
    if (record->backend == GLBackend::Headless) {
        ok = eglMakeCurrent(s.display, target->surface, target->surface, record->egl) == EGL_TRUE;
    } else {
        SDL_Window* window = SdlWindowOf(*target);
        ok = window && SDL_GL_MakeCurrent(window, record->sdl) == 0;
        // One swap per display refresh where the driver honours it; the game
        // renderer paces itself where it does not.
        if (ok)
            SDL_GL_SetSwapInterval(1);
    }
    if (!ok)
        return false;
    s.currentDrawable = drawable;
    s.currentContext = context;
    // These steps run in this order because Start receives the filled table and needs its context
    // current. Started() keeps a context that has been through Start from repeating it on later
    // binds.
    LoadTable(record->backend);
    if (!record->emulation->Started())
        record->emulation->Start(gl);
    SetCurrentGLEmulation(record->emulation.get());
    return true;
}

GLContext CurrentContext()
{
    return S().currentContext;
}

// Releasing first also clears the active emulation pointer, which would otherwise dangle once
// erase destroys the record and the GLEmulation it owns.
bool DeleteContext(GLContext context)
{
    ContextRecord* record = FindContext(context);
    if (!record)
        return false;
    if (S().currentContext == context)
        ReleaseCurrent();
    if (record->backend == GLBackend::Headless)
        eglDestroyContext(S().display, record->egl);
    else
        SDL_GL_DeleteContext(record->sdl);
    S().contexts.erase(static_cast<uint32_t>(context));
    return true;
}

bool SwapBuffers(GLDrawable drawable)
{
    DrawableRecord* record = FindDrawable(drawable);
    if (!record)
        return false;
    if (record->backend == GLBackend::Headless)
        return true;
    SDL_Window* window = SdlWindowOf(*record);
    if (!window)
        return false;
    SDL_GL_SwapWindow(window);
    return true;
}

void* LookupGLFunction(const char* name)
{
    ContextRecord* current = FindContext(S().currentContext);
    if (!current || !name)
        return nullptr;
    // Goes by the current context's back-end, which can differ from the one chosen for new
    // drawables. The answer comes straight from the driver lookup, not from gl.
    return Lookup(current->backend, name);
}

bool ReadFrameBuffer(int width, int height, uint8_t* rgba)
{
    if (!rgba || width <= 0 || height <= 0 || S().currentContext == GLContext::None || !gl.ReadPixels ||
        !gl.PixelStorei)
        return false;
    // An RGBA row is width * 4 bytes, so alignment 4 adds no padding: width 3 gives 12 bytes. An
    // alignment of 8 left over from other code would pad that row to 16 and write past a buffer of
    // width * height * 4. The setting stays at 4 afterwards.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

std::string GLDriverString(GLenum which)
{
    if (S().currentContext == GLContext::None || !gl.GetString)
        return {};
    const GLubyte* text = gl.GetString(which);
    std::string result = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    // The lookup needs no null test: a current context that is not None is in the map, because
    // DeleteContext releases it before erasing it.
    if (which == GL_EXTENSIONS)
        result += FindContext(S().currentContext)->emulation->SuppliedExtensions();
    return result;
}

std::string GLSuppliedExtensions()
{
    const ContextRecord* current = FindContext(S().currentContext);
    const std::string names = current ? current->emulation->SuppliedExtensions() : std::string();
    // The supplied list begins with a separator so that it can be appended to the driver's string;
    // it is cut off here. The empty case is handled apart because substr(1) on an empty string
    // throws.
    return names.empty() ? names : names.substr(1);
}

size_t CombinerProgramCount()
{
    const ContextRecord* current = FindContext(S().currentContext);
    return current ? current->emulation->ProgramCount() : 0;
}

// Looks for the name as plain text and accepts a hit only with a space or the end of the list on
// both sides. For "GL_EXT_foo" in "GL_EXT_foo_bar GL_EXT_foo", the hit at 0 ends before '_' and is
// rejected; the hit at 15 ends at 25, the length of the list, and counts.
bool HasExtensionWord(std::string_view extensionList, std::string_view name)
{
    // A name containing a space could match two neighbouring words, so it is refused.
    if (name.empty() || name.find(' ') != std::string_view::npos)
        return false;
    size_t pos = 0;
    while ((pos = extensionList.find(name, pos)) != std::string_view::npos) {
        const size_t end = pos + name.size();
        const bool startsWord = pos == 0 || extensionList[pos - 1] == ' ';
        const bool endsWord = end == extensionList.size() || extensionList[end] == ' ';
        if (startsWord && endsWord)
            return true;
        // Skipping the whole hit loses nothing: a valid match starts at the beginning or after a
        // space, and the skipped text contains no space.
        pos = end;
    }
    return false;
}

bool CurrentContextHasExtension(std::string_view name)
{
    // The temporary string lives until the call returns, so the view into it stays valid. Without
    // a current context it is empty and the answer is false.
    return HasExtensionWord(GLDriverString(GL_EXTENSIONS), name);
}

void ShutdownGL()
{
    State& s = S();
    ReleaseCurrent();
    // Each call erases the entry it is given, so taking the first one again and again empties the
    // map without holding an iterator across an erase.
    while (!s.contexts.empty())
        DeleteContext(static_cast<GLContext>(s.contexts.begin()->first));
    while (!s.drawables.empty())
        ReleaseDrawable(static_cast<GLDrawable>(s.drawables.begin()->first));
    // The EGL display stays up: terminating it unloads the driver, and
    // starting it again costs more than keeping it.
    gl = GLApi{};
    ResetGLEmulation();
    // Without this, the next MakeCurrent on the same back-end would take the table as loaded and
    // leave the entries cleared above null.
    s.tableLoaded = false;
}

}  // namespace plat
