#pragma once
// GGameLoader: loads the heavy content of a corrida or a lesson behind the
// loading screen. Its owner fills it with load jobs (a graph file, or one
// group of it, from a category folder into the target scene; or one of the
// owner's own set-up steps) and Run runs them one after the other on a worker
// thread, while the main thread draws the loading screen with its progress
// bar.
//
// Threads: one job at a time. The worker runs the jobs back to back, so none
// waits for the main thread to see that the one before it ended (a frame of
// the loading screen lasts until the display's next refresh). After each
// job it publishes the job's final status and then the count of finished
// jobs (release); the main thread reads them (acquire) before it touches
// anything the job made, and joins the worker at the end. While Run runs, the game
// renderer is in its exclusive mode: only the loading viewport is drawn and
// no renderable is called, so jobs may register renderables, observe events
// and fill the target scene. No GL call is made on the worker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/GRunOnThread.h"
#include "game/shell/GJ4Rendererable.h"

class GDataPath;
class GFontManager;
class GJ4Renderer;
class GJ4Scene;
class GJ4Viewport;
class GWindow;
class j4Base;
class j4Graph;

class GLoadJob {
public:
    enum Kind : std::int32_t { kNone = 0, kGraph = 1, kCallback = 2 };
    // File, group and label hold at most this many characters.
    static constexpr std::size_t kMaxText = 255;

    // A graph job: file from the category's folder (0: the folder set
    // before), loaded as the scene's main graph when group is null or empty,
    // else as a graph of its own named after the group and linked into the
    // main graph. label is the owner's; the loader does not read it.
    void InitGraphJob(std::int32_t category, const char* file, const char* group, const char* label);
    // A callback job: runs callback on the worker; the job fails when it
    // answers false or throws.
    void InitCallbackJob(std::function<bool()> callback, const char* label);
    // The graph a graph job loaded; null before, and for any other kind.
    j4Graph* GetGraph() const { return kind == kGraph ? result : nullptr; }

    std::function<bool()> callback;
    std::int32_t kind = kNone;
    std::int32_t category = 0;
    std::string file;
    std::string node;  // the group name
    j4Graph* result = nullptr;  // the scene's; not owned
    std::string name;
};

class GGameLoader : public GJ4Rendererable {
public:
    enum Status : std::int32_t { kDone = 0, kRunning = 1, kFailed = 2 };

    // None of the references is owned. The renderer (may be null) is put in
    // its exclusive mode on the loading viewport while Run runs.
    GGameLoader(GJ4Viewport* loadingViewport, GWindow* window, GDataPath* dataPath, GFontManager* fontManager,
                GJ4Scene* targetScene, GJ4Renderer* renderer = nullptr);
    ~GGameLoader() override;
    GGameLoader(const GGameLoader&) = delete;
    GGameLoader& operator=(const GGameLoader&) = delete;

    // Appends the job (the loader owns it from now on); false for null.
    bool AddJob(std::unique_ptr<GLoadJob> job);
    // Deletes every job; false when there was none.
    bool ClearJobs();
    // The job at index; null past the end.
    GLoadJob* GetJob(std::size_t index) const;
    std::size_t GetJobCount() const { return jobs_.size(); }

    // Shows the loading screen and runs every job; true when all succeeded.
    // Stops at the first failed job, leaving the loading viewport shown and
    // the earlier jobs' graphs in place. Throws GThreadStartError when a
    // worker cannot be started.
    bool Run();
    // Loads one graph job at once into scene, without thread or screen; the
    // job's result is not set. Null on failure.
    j4Graph* LoadGraphNow(GJ4Scene* scene, GLoadJob* job);
    // The shape's first texture takes the offset (value * 0.005, 0) and is
    // marked changed; false when the shape is null or has no texture.
    static bool SetBarScale(std::int32_t value, j4Base* shape);
    // The worker's body: runs the job and publishes its final status.
    void ExecuteJob(GLoadJob* job);

    std::int32_t GetStatus() const { return status_.load(std::memory_order_acquire); }
    // Kept for the owner; the loader does not use it.
    GFontManager* GetFontManager() const { return fontManager_; }

    // The bar animation counter: program-wide, it goes on from one run to
    // the next (0 to 190 in steps of 10). Tests reset it.
    static std::int32_t GetBarCounter();
    static void ResetBarCounter();

    // The loading screen's files (category 6) and its group.
    static constexpr const char* kScreenFile = "MO_GUI#initial_setup.GRF";
    static constexpr const char* kProgressFile = "MO_GUI#026.GRF";
    static constexpr const char* kProgressGroup = "PROGRESS";

protected:
    // Starts the worker on the job: it runs the job and, while each one
    // succeeds, the jobs after it in the list. Throws GThreadStartError when
    // no thread can start. Tests replace it.
    virtual GThread StartWorkerThread(GLoadJob* job);

private:
    // The worker's body: the job, then the jobs after it in the list until
    // one fails.
    void ExecuteJobs(GLoadJob* first);
    // Loads a graph job into scene; null on failure.
    j4Graph* LoadGraphJob(GJ4Scene* scene, GLoadJob* job);
    bool LoadScreen(GJ4Scene* scene);
    void Animate();
    void DrawFrame();

    std::atomic<std::int32_t> status_{kDone};
    // How many jobs of the list, from the first, have succeeded in this run.
    std::atomic<std::size_t> finished_{0};
    std::vector<std::unique_ptr<GLoadJob>> jobs_;
    GJ4Viewport* viewport_;
    GWindow* window_;
    GDataPath* dataPath_;
    GFontManager* fontManager_;
    GJ4Scene* target_;
    GJ4Renderer* renderer_;
    // The four shapes of the progress group, found by Run.
    j4Base* bar1_ = nullptr;
    j4Base* bar2_ = nullptr;
    j4Base* bar3_ = nullptr;
};
