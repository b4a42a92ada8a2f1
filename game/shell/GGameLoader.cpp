/*
 * Runs a list of loading jobs on a worker thread while the calling thread keeps a loading screen
 * moving. Run loads the screen and its bars, starts the worker on the first job, and then draws
 * frames until each job is done. The two threads meet in two atomics: finished_ counts the
 * completed jobs, and status_ tells how the latest one stands. The worker goes through the list by
 * itself and stops at the first failure, which Run reports as false after joining it. The job list
 * has no lock, so it must stay unchanged while the worker runs.
 */
#include "game/shell/GGameLoader.h"

#include <algorithm>
#include <exception>

#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GWindow.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

// Touched by the main thread only.
std::int32_t barCounter = 0;

// A null text becomes an empty one, so the job's strings can be used without a null check.
std::string Capped(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() > GLoadJob::kMaxText) {
        plat::DebugPrintf("GLoadJob: \"%.32s...\" longer than %zu characters cut\n", s.c_str(), GLoadJob::kMaxText);
        s.resize(GLoadJob::kMaxText);
    }
    return s;
}

// The first texture of the shape's first shader: its base map, else the
// first compiled stage.
j4Texture* FirstTexture(j4Base* shape)
{
    if (shape == nullptr || !shape->IsA(j4TypeMesh)) {
        return nullptr;
    }
    j4Shader* shader = static_cast<j4Mesh*>(shape)->GetShader(0);
    if (shader == nullptr) {
        return nullptr;
    }
    j4Base* node = nullptr;
    if (!shader->TextureMaps.empty()) {
        node = shader->TextureMaps.begin()->second.Texture.Get();
    }
    // The compiled stage is tried when there is no texture map and also when the first map holds
    // no texture.
    if (node == nullptr) {
        node = shader->pTexture[0][0].Get();
    }
    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

bool SetTextureOffset(j4Base* shape, float u, float v)
{
    j4Texture* texture = FirstTexture(shape);
    if (texture == nullptr) {
        return false;
    }
    // The offset and the flag are set together; the flag marks the texture's matrix as out of date
    // with the new offset.
    texture->UVOffset = {u, v};
    texture->MatrixDirty = true;
    return true;
}

// Leaves the renderer's exclusive mode however Run ends.
class ExclusiveMode {
public:
    ExclusiveMode(GJ4Renderer* renderer, GJ4Viewport* viewport) : renderer_(renderer)
    {
        if (renderer_) {
            renderer_->SetExclusiveViewport(viewport);
        }
    }
    ~ExclusiveMode()
    {
        if (renderer_) {
            renderer_->SetExclusiveViewport(nullptr);
        }
    }
    // A copy would end the exclusive mode a second time, when its own life ended.
    ExclusiveMode(const ExclusiveMode&) = delete;
    ExclusiveMode& operator=(const ExclusiveMode&) = delete;

private:
    GJ4Renderer* renderer_;
};

}  // namespace

// ------------------------------------------------------------------ GLoadJob

void GLoadJob::InitGraphJob(std::int32_t newCategory, const char* newFile, const char* group, const char* label)
{
    // Every field is set, so a job object that is used again keeps no callback or result from its
    // earlier use.
    callback = nullptr;
    kind = kGraph;
    category = newCategory;
    file = Capped(newFile);
    node = Capped(group);
    name = Capped(label);
    result = nullptr;
}

void GLoadJob::InitCallbackJob(std::function<bool()> newCallback, const char* label)
{
    callback = std::move(newCallback);
    kind = kCallback;
    category = 0;
    file.clear();
    node.clear();
    name = Capped(label);
    result = nullptr;
}

// --------------------------------------------------------------- GGameLoader

GGameLoader::GGameLoader(GJ4Viewport* loadingViewport, GWindow* window, GDataPath* dataPath, GFontManager* fontManager,
                         GJ4Scene* targetScene, GJ4Renderer* renderer)
    : viewport_(loadingViewport),
      window_(window),
      dataPath_(dataPath),
      fontManager_(fontManager),
      target_(targetScene),
      renderer_(renderer)
{
}

GGameLoader::~GGameLoader() = default;

bool GGameLoader::AddJob(std::unique_ptr<GLoadJob> job)
{
    if (!job) {
        return false;
    }
    jobs_.push_back(std::move(job));
    return true;
}

bool GGameLoader::ClearJobs()
{
    if (jobs_.empty()) {
        return false;
    }
    // Destroys the jobs, so pointers obtained from GetJob are invalid afterwards.
    jobs_.clear();
    return true;
}

GLoadJob* GGameLoader::GetJob(std::size_t index) const
{
    return index < jobs_.size() ? jobs_[index].get() : nullptr;
}

std::int32_t GGameLoader::GetBarCounter()
{
    return barCounter;
}

void GGameLoader::ResetBarCounter()
{
    barCounter = 0;
}

bool GGameLoader::SetBarScale(std::int32_t value, j4Base* shape)
{
    // One unit is 1/200 of the texture's width: 100 gives an offset of 0.5, and 200 would be one
    // whole texture.
    return SetTextureOffset(shape, static_cast<float>(value) * 0.005f, 0.0f);
}

void GGameLoader::Animate()
{
    SetBarScale(barCounter, bar2_);
    SetBarScale(barCounter, bar3_);
    // The counter runs 0, 10, up to 190 and then starts again, so the two moving bars repeat after
    // 20 frames. It is shared by all loaders and carries over from one run to the next unless it
    // is reset.
    barCounter += 10;
    if (barCounter >= 200) {
        barCounter = 0;
    }
}

void GGameLoader::DrawFrame()
{
    if (window_) {
        window_->RenderAttached();
    }
}

bool GGameLoader::LoadScreen(GJ4Scene* scene)
{
    // The group of an earlier run is loaded anew; the main graph stays.
    j4Base* previous = scene->FindNode(kProgressGroup);
    if (previous && previous->IsA(j4TypeGraph)) {
        scene->DetachGraph(static_cast<j4Graph*>(previous), true);
    }
    if (dataPath_ == nullptr) {
        plat::DebugPrintf("GGameLoader: no data path\n");
        return false;
    }
    // Category 6 is the interface folder, where both the screen and the progress bars are looked
    // up.
    dataPath_->SetSceneFolder(scene, 6);
    if (scene->LoadGraph(kScreenFile) == nullptr) {
        plat::DebugPrintf("GGameLoader: the loading screen %s does not load\n", kScreenFile);
        return false;
    }
    dataPath_->SetSceneFolder(scene, 6);
    if (scene->LoadGroupGraph(kProgressFile, true, 0, kProgressGroup) == nullptr) {
        plat::DebugPrintf("GGameLoader: the progress bars %s do not load\n", kProgressFile);
        return false;
    }
    return true;
}

bool GGameLoader::Run()
{
    if (viewport_ == nullptr || viewport_->scene == nullptr) {
        return false;
    }
    // Created before the screen is loaded, so each return below, the early failures included,
    // gives the renderer back its normal mode.
    const ExclusiveMode exclusive(renderer_, viewport_);
    GJ4Scene* scene = viewport_->scene;
    if (!LoadScreen(scene)) {
        return false;
    }
    viewport_->SetVisible(true);
    viewport_->SetClearFlag(true);
    scene->Update();

    // Looked up anew on each run, because LoadScreen detaches the old progress group and shapes
    // kept from it would be out of date.
    bar1_ = scene->FindGroupMember("PROGRESS_BAR1Shape", kProgressGroup);
    bar2_ = scene->FindGroupMember("PROGRESS_BARShape2", kProgressGroup);
    bar3_ = scene->FindGroupMember("PROGRESS_BARShape3", kProgressGroup);
    j4Base* caption = scene->FindGroupMember("LOADING_TEXTShape", kProgressGroup);
    if (!bar1_ || !bar2_ || !bar3_ || !caption) {
        plat::DebugPrintf("GGameLoader: a shape of the progress group is missing\n");
        return false;
    }
    for (j4Base* bar : {bar1_, bar2_, bar3_}) {
        SetTextureOffset(bar, 0.0f, 0.0f);
    }

    const std::uint32_t n = static_cast<std::uint32_t>(jobs_.size());
    // Whole points of the bar per job, rounded down: three jobs get 33 each, so the loop ends at
    // point 98, an offset of 0.49, and the step after the join brings it to 0.5. With more than
    // 100 jobs the step is 0 and the bar moves only at the end.
    const std::uint32_t step = n > 0 ? 100u / n : 0u;
    // Both are reset before the worker starts; otherwise the loop could take the count or the
    // failure of an earlier run for this one's.
    status_.store(kRunning, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    // The jobs run back to back; the frames of each job's points on the bar
    // are drawn while the next one already runs.
    GThread worker = n > 0 ? StartWorkerThread(jobs_[0].get()) : GThread();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Waits for job i by drawing, so the bars keep moving during a long load. The failure test
        // is needed because a failed job does not raise the count and the wait would not end.
        while (finished_.load(std::memory_order_acquire) <= i &&
               status_.load(std::memory_order_acquire) != kFailed) {
            Animate();
            DrawFrame();
        }
        // The count is read again because job i may have finished between the two reads above
        // while a later job failed. Such a job still gets its points: if job 1 of three fails, job
        // 0's part of the bar is drawn first and the run ends at i = 1.
        if (finished_.load(std::memory_order_acquire) <= i) {
            // The worker uses this object and its jobs, so it has to end before the caller gets
            // control back.
            worker.Join();
            return false;
        }
        for (std::uint32_t p = step * i; p < step * (i + 1); ++p) {
            SetTextureOffset(bar1_, static_cast<float>(p) * 0.005f, 0.0f);
            Animate();
            DrawFrame();
        }
    }
    worker.Join();
    // Offset 0.5 is the full bar, whatever the rounding of step left over.
    SetTextureOffset(bar1_, 0.5f, 0.0f);
    DrawFrame();
    viewport_->SetVisible(false);
    return true;
}

GThread GGameLoader::StartWorkerThread(GLoadJob* job)
{
    return RunOnThread(this, &GGameLoader::ExecuteJobs, job);
}

void GGameLoader::ExecuteJobs(GLoadJob* first)
{
    const auto found = std::find_if(jobs_.begin(), jobs_.end(),
                                    [first](const std::unique_ptr<GLoadJob>& job) { return job.get() == first; });
    // A job that is not in the list is run alone and leaves finished_ as it was.
    if (found == jobs_.end()) {
        ExecuteJob(first);
        return;
    }
    for (std::size_t i = static_cast<std::size_t>(found - jobs_.begin()); i < jobs_.size(); ++i) {
        ExecuteJob(jobs_[i].get());
        // Relaxed order is enough, since this same thread has just stored the status.
        if (status_.load(std::memory_order_relaxed) != kDone) {
            return;
        }
        // After the job's status, and after everything the job wrote.
        finished_.store(i + 1, std::memory_order_release);
    }
}

j4Graph* GGameLoader::LoadGraphJob(GJ4Scene* scene, GLoadJob* job)
{
    if (dataPath_ == nullptr || scene == nullptr || job == nullptr || job->kind != GLoadJob::kGraph) {
        return nullptr;
    }
    // Category 0 and unknown categories load from the folder set before.
    dataPath_->SetSceneFolder(scene, job->category);
    // Without a group name the file is loaded as the scene's main graph; with one it goes into
    // that group.
    if (job->node.empty()) {
        return scene->LoadGraph(job->file.c_str());
    }
    return scene->LoadGroupGraph(job->file.c_str(), true, 0, job->node.c_str());
}

// Loads on the calling thread and returns the graph directly; status_, finished_ and the job's
// result are left alone.
j4Graph* GGameLoader::LoadGraphNow(GJ4Scene* scene, GLoadJob* job)
{
    return LoadGraphJob(scene, job);
}

void GGameLoader::ExecuteJob(GLoadJob* job)
{
    status_.store(kRunning, std::memory_order_relaxed);
    // Failure is the starting value, so a null job, an unknown kind and an exception all end as
    // failed without setting it themselves.
    std::int32_t status = kFailed;
    // An exception must not skip the store at the end: the status would stay at running and Run
    // would wait without end.
    try {
        if (job == nullptr) {
            plat::DebugPrintf("GGameLoader: no job\n");
        } else if (job->kind == GLoadJob::kCallback) {
            // An empty callback counts as a failure and is not called.
            status = job->callback && job->callback() ? kDone : kFailed;
        } else if (job->kind == GLoadJob::kGraph) {
            if (j4Graph* graph = LoadGraphJob(target_, job)) {
                // Stored before the status, so a thread that sees the job done through the release
                // below also sees its graph.
                job->result = graph;
                status = kDone;
            }
        } else {
            plat::DebugPrintf("GGameLoader: job \"%s\" of unknown kind %d\n", job->name.c_str(), job->kind);
        }
    } catch (const std::exception& e) {
        plat::DebugPrintf("GGameLoader: job \"%s\" failed: %s\n", job ? job->name.c_str() : "", e.what());
    } catch (...) {
        plat::DebugPrintf("GGameLoader: job \"%s\" failed\n", job ? job->name.c_str() : "");
    }
    // Reached both when the load gave no graph and when it threw, so the file's name is printed in
    // either case.
    if (status == kFailed && job && job->kind == GLoadJob::kGraph) {
        plat::DebugPrintf("GGameLoader: graph %s did not load\n", job->file.c_str());
    }
    // Last, after everything the job wrote.
    status_.store(status, std::memory_order_release);
}
