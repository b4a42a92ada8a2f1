/*
 * Runs a scripted cut scene and turns its action words into effects in the ring. Load() passes the
 * script to GJ4CutScene, OnAction() upper-cases each word and hands it to the subclass's OnWord(),
 * and crowd words go through React() to the ring's audience. SetBullRing() must come before such
 * words are played. loaded_ pairs each successful load with one unload, whether by HasFinished(),
 * Abandon() or the destructor.
 */
#include "game/corrida/GCeremony.h"

#include <cctype>

#include "framework/GSoundManager.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullRing.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Viewport.h"

// Only the pointer to the script name is kept, so the text must outlive the ceremony; the
// subclasses pass literals.
GCeremony::GCeremony(GDataPath* dataPath, const char* scriptFile) : dataPath_(dataPath), scriptFile_(scriptFile) {}

GCeremony::~GCeremony()
{
    if (loaded_) {
        GJ4CutScene::Unload();
    }
    loaded_ = false;
}

bool GCeremony::Load(GJ4Viewport* viewport, GSoundManager* soundManager, GInput* input)
{
    if (loaded_ || dataPath_ == nullptr || viewport == nullptr || viewport->scene == nullptr) {
        return false;
    }
    viewport_ = viewport;
    scene_ = viewport->scene;
    soundManager_ = soundManager;
    const std::string base = dataPath_->MakeDataPath();
    if (base.empty()) {
        return false;
    }
    const std::string path = base + "Scripts\\" + scriptFile_;
    const bool ok = GJ4CutScene::Load(viewport, soundManager, input, path.c_str());
    if (ok) {
        loaded_ = true;
    } else {
        // What the script applied before it failed is taken back.
        GJ4CutScene::Unload();
    }
    return ok;
}

bool GCeremony::HasFinished()
{
    if (loaded_ && IsFinished()) {
        GJ4CutScene::Unload();
        // Clearing the flag makes the next call return false, so the end is reported once per
        // load.
        loaded_ = false;
        return true;
    }
    return false;
}

bool GCeremony::Abandon()
{
    if (!loaded_) {
        return false;
    }
    Stop();
    GJ4CutScene::Unload();
    loaded_ = false;
    return true;
}

bool GCeremony::SetBullRing(GBullRing* ring)
{
    if (ring == nullptr) {
        return false;
    }
    ring_ = ring;
    return true;
}

bool GCeremony::OnAction(const char* word)
{
    if (word == nullptr) {
        return true;
    }
    std::string upper(word);
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return OnWord(upper);
}

bool GCeremony::React(std::int32_t event, std::int32_t share)
{
    GAudience* audience = ring_ ? ring_->GetAudience() : nullptr;
    if (audience == nullptr) {
        return false;
    }
    audience->SetReaction(event, share);
    return true;
}

bool GPaseillo::OnWord(const std::string& word)
{
    if (word == "MOREAPPLAUSE") {
        return React(GAudience::kApplauseDown, 50);
    }
    if (word == "WELCOME") {
        return React(GAudience::kApplauseUp, 90);
    }
    if (word == "REVERENCE") {
        if (ring_ == nullptr) {
            return false;
        }
        // The president's answer is ignored, so the word succeeds whenever a ring is set.
        ring_->RequestPresident(4, false);
        return true;
    }
    return true;
}

bool GApplauseCeremony::OnWord(const std::string& word)
{
    if (word == "MOREAPPLAUSE") {
        return React(GAudience::kApplauseDown, 95);
    }
    return true;
}

bool GSalidaMulillas::OnWord(const std::string& word)
{
    if (word == "MOREHISSING") {
        return React(GAudience::kHissing, 95);
    }
    if (word == "CAMPANILLAS") {
        if (soundManager_ != nullptr) {
            soundManager_->PlayOneShot(kBellsSound, 1, 0);
        }
    }
    // Unknown words count as handled, and so do the bells without a sound manager.
    return true;
}
