/*
 * Gives the torero's tools their shared visibility, clip and freeze handling, where calls made
 * before the main object or clip controller exists change nothing and queries return false.
 */
#include "game/torero/GTrasto.h"

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"

GTrasto::GTrasto() = default;
GTrasto::~GTrasto() = default;

void GTrasto::SetVisible(bool visible)
{
    if (main_ && main_->GetNode()) {
        main_->GetNode()->Visible = visible ? 1 : 0;
    }
}

bool GTrasto::IsVisible()
{
    return main_ && main_->GetNode() && main_->GetNode()->Visible != 0;
}

void GTrasto::SetClipDirectory(const char* folder)
{
    if (anim_) {
        anim_->SetClipDirectory(folder);
    }
}

bool GTrasto::UnloadAllClips()
{
    return anim_ ? anim_->UnloadAllClips() : false;
}

void GTrasto::SetRootFrozen(bool frozen)
{
    if (root_ != nullptr && root_->IsA(j4TypeGraph)) {
        static_cast<j4Graph*>(root_)->Frozen = frozen;
    }
}

bool GTrasto::Freeze()
{
    // Two switches work together: frozen_ is for the tool's own Update, the root's flag for its
    // graph. A root that is not a graph leaves only the first.
    frozen_ = true;
    SetRootFrozen(true);
    return true;
}

bool GTrasto::Unfreeze()
{
    frozen_ = false;
    SetRootFrozen(false);
    return true;
}
