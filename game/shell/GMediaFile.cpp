/*
 * Plays one video synchronously: the path is checked, the window size is saved and changed, and a
 * GVideo from the platform factory is opened, played, closed and destroyed before the saved size
 * goes back.
 */
#include "game/shell/GMediaFile.h"

#include <sys/stat.h>

#include "framework/GApplication.h"
#include "framework/GPlatformFactory.h"
#include "framework/GVideo.h"
#include "framework/GWindow.h"
#include "game/shell/GJ4Renderer.h"
#include "platform/debug.h"
#include "platform/paths.h"

bool PlayMediaFile(GApplicationCommon* application, GWindow* window, GJ4Renderer* renderer, const std::string& path,
                   bool careerSizes)
{
    struct stat st {};
    const std::string real = plat::ResolvePath(path);
    // stat works on the resolved path and S_ISREG turns folders away; the video itself is opened
    // with the path as the caller gave it.
    if (path.empty() || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        plat::DebugPrintf("No video \"%s\"; skipped\n", real.c_str());
        return false;
    }
    GPlatformFactory* factory = application ? application->GetPlatformFactory() : nullptr;
    if (!factory || !window) {
        return false;
    }
    int width = 0, height = 0;
    window->GetSize(width, height);
    if (!careerSizes) {
        window->SetSize(640, 480);
    }
    GVideo* video = factory->CreateVideo();
    if (!video) {
        return false;
    }
    if (renderer) {
        renderer->AttachToWindow(false);
    }
    if (careerSizes) {
        window->SetSize(320, 200);
        window->SetSize(640, 480);
    }
    const bool opened = video->Open(path.c_str(), window, application->GetInputDeviceManager());
    if (opened) {
        video->Play(7);
        video->Close();
    }
    // The factory that created the video also destroys it, even when Open failed.
    factory->DestroyVideo(video);
    window->SetSize(320, 200);
    window->SetSize(width, height);
    if (renderer) {
        renderer->AttachToWindow(true);
    }
    return opened;
}
