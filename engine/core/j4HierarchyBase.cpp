/*
 * Implements the tree node: a list of child entries, a plain pointer back to the parent, and the
 * recursive walks for transforms, bounds, drawing, visiting and collision. World matrices go down
 * the tree and bounding boxes come back up; the visits by frustum, sphere or box then use those
 * bounds to skip whole subtrees. SetTime marks a node as changed, and UpdateWorldTransform acts on
 * the mark and clears it, so it runs after SetTime. It also drops the node's light influences, so
 * the ones Render needs must be added between the update and the drawing.
 */
#include "engine/core/j4HierarchyBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

j4ViewVolume CurrentViewVolume{-1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -10000.0f};
Matrix4D CurrentViewMatrix = Matrix4D::Identity;

namespace {

j4LightHooks lightHooks{};

}  // namespace

// Replaces the whole set at once. While isLit or apply is null, Render loads no lights.
void SetLightHooks(const j4LightHooks& hooks)
{
    lightHooks = hooks;
}

j4HierarchyBase::~j4HierarchyBase()
{
    DeleteChildList();
}

void j4HierarchyBase::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("BoundingBox", AttributeVector3D, &AttributeField<&j4HierarchyBase::BoundingBoxMin>);
    table.Add("BoundingSphere", AttributeVector3D, &AttributeField<&j4HierarchyBase::BoundingSphereCentroid>);
    // Declared as a vector: a connection copies the matrix's first three
    // elements.
    table.Add("WorldTransformMatrix", AttributeVector3D, &AttributeField<&j4HierarchyBase::WorldTransformMatrix>);
    // The parent and the child list are plain pointers, not node references:
    // they are named for scripts and files but cannot be set through the
    // table (a node reference written there would overwrite the links).
    table.Add("pParent", AttributeBaseNodePointer, nullptr);
    table.Add("pChildListRoot", AttributeBaseNodePointer, nullptr);
    table.Add("Visible", AttributeLong, &AttributeField<&j4HierarchyBase::Visible>);
}

void j4HierarchyBase::SetTime(float time)
{
    // The mark is only added here, never cleared, so several calls before the next
    // UpdateWorldTransform do not lose an earlier change.
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    LastTime = CurrentTime;
    CurrentTime = time;
}

bool j4HierarchyBase::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4Base::DrawAttributesText(x, y, device);
    char text[128];
    DrawTextLine(x, y, device, "HIERARCHY_BASE_ATTRIBUTES", nullptr);
    std::snprintf(text, sizeof text, "%.6f, %.6f, %.6f", BoundingBoxMin.x, BoundingBoxMin.y, BoundingBoxMin.z);
    DrawTextLine(x, y, device, "BoundingBoxMin", text);
    std::snprintf(text, sizeof text, "%.6f, %.6f, %.6f", BoundingBoxMax.x, BoundingBoxMax.y, BoundingBoxMax.z);
    DrawTextLine(x, y, device, "BoundingBoxMax", text);
    std::snprintf(text, sizeof text, "%.6f, %.6f, %.6f", BoundingSphereCentroid.x, BoundingSphereCentroid.y,
                  BoundingSphereCentroid.z);
    DrawTextLine(x, y, device, "BoundingSphereCentroid", text);
    std::snprintf(text, sizeof text, "%.6f", BoundingSphereRadius);
    DrawTextLine(x, y, device, "BoundingSphereRadius", text);
    std::snprintf(text, sizeof text, "%d", Visible);
    DrawTextLine(x, y, device, "Visible", text);
    return true;
}

bool j4HierarchyBase::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    // The binary forms store no names, so this sequence must match the one in Write value for
    // value.
    reader->BeginSection("HIERARCHY_BASE_ATTRIBUTES");
    reader->Read("BoundingBoxMin", &BoundingBoxMin, 1);
    reader->Read("BoundingBoxMax", &BoundingBoxMax, 1);
    reader->Read("BoundingSphereCentroid", &BoundingSphereCentroid, 1);
    reader->Read("BoundingSphereRadius", &BoundingSphereRadius, 1);
    reader->Read("RenderMask", &RenderMask, 1);
    // The streams get Visible as an unsigned value. Starting from the current one keeps it when
    // the read leaves the variable alone.
    std::uint32_t visible = static_cast<std::uint32_t>(Visible);
    reader->Read("Visible", &visible, 1);
    Visible = static_cast<std::int32_t>(visible);
    reader->EndSection();
    return true;
}

bool j4HierarchyBase::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    const std::uint32_t visible = static_cast<std::uint32_t>(Visible);
    // The call stands before "&& ok" so that every value is still written after a failure, while
    // the result remembers that failure.
    ok = writer->BeginSection("HIERARCHY_BASE_ATTRIBUTES") && ok;
    ok = writer->Write("BoundingBoxMin", &BoundingBoxMin, 1) && ok;
    ok = writer->Write("BoundingBoxMax", &BoundingBoxMax, 1) && ok;
    ok = writer->Write("BoundingSphereCentroid", &BoundingSphereCentroid, 1) && ok;
    ok = writer->Write("BoundingSphereRadius", &BoundingSphereRadius, 1) && ok;
    ok = writer->Write("RenderMask", &RenderMask, 1) && ok;
    ok = writer->Write("Visible", &visible, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

// Covers the direct children only; deeper links come from calling this on the children themselves.
bool j4HierarchyBase::WriteHierarchyLinks(j4GraphWriter* writer)
{
    const j4NodeRef self(this);
    bool ok = true;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        j4Base* child = e->node.Get();
        if (!child || !child->NodeName.Text()) {
            continue;  // an unnamed child cannot be found again by id
        }
        ok = writer->Write("Parent", &self, 1) && ok;
        ok = writer->Write("Child", &e->node, 1) && ok;
    }
    return ok;
}

// Applies the same test as WriteHierarchyLinks, so that a count stored ahead of the links equals
// the pairs that follow: five children, two of them unnamed, give 3.
std::int32_t j4HierarchyBase::GetHierarchyLinkCount()
{
    std::int32_t n = 0;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        n += e->node.Get() && e->node.Get()->NodeName.Text() ? 1 : 0;
    }
    return n;
}

// Counts list entries, including those whose node is null or unnamed, so it can be larger than the
// link count.
std::int32_t j4HierarchyBase::GetChildCount()
{
    std::int32_t n = 0;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        ++n;
    }
    return n;
}

// A derived class passes its own new object as target; null makes a plain hierarchy node. The cast
// is unchecked, so target must be a hierarchy node. The child list and the parent are not copied
// here: whoever clones a tree has to link the copies.
j4Base* j4HierarchyBase::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4HierarchyBase*>(target) : new j4HierarchyBase;
    j4Base::Clone(copy);
    copy->BoundingBoxMin = BoundingBoxMin;
    copy->BoundingBoxMax = BoundingBoxMax;
    copy->BoundingSphereCentroid = BoundingSphereCentroid;
    copy->BoundingSphereRadius = BoundingSphereRadius;
    copy->WorldTransformMatrix = WorldTransformMatrix;
    copy->Visible = Visible;
    copy->RenderMask = RenderMask;
    return copy;
}

void j4HierarchyBase::SetSphereFromBox()
{
    // The sphere passes through the box's corners: for (0, 0, 0) to (2, 4, 4) the centre is (1, 2,
    // 2), the diagonal 6 and the radius 3.
    BoundingSphereCentroid = Vector3D::Scale(Vector3D::Add(BoundingBoxMin, BoundingBoxMax), 0.5f);
    BoundingSphereRadius = 0.5f * Vector3D::Length(Vector3D::Subtract(BoundingBoxMax, BoundingBoxMin));
}

// This class has no transform of its own, so its world matrix is simply the parent's. The result
// tells the caller whether this node or a node below it changed, which is how a change deep in the
// tree reaches the boxes of its ancestors.
bool j4HierarchyBase::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    bool changed = (Flags & FlagChanged) || force;
    if (changed) {
        WorldTransformMatrix = parent;
    }
    j4BoundingBox local = EmptyBox();
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            // A changed child forces the later children too.
            if (child->UpdateWorldTransform(WorldTransformMatrix, local, changed)) {
                changed = true;
            }
        }
    }
    if (changed) {
        if (pChildListRoot) {
            BoundingBoxMin = local.min;
            BoundingBoxMax = local.max;
        } else {
            // A node without children gets a box of no size at its world position, the matrix's
            // translation: at (5, 0, 2) both corners are (5, 0, 2) and the radius is 0.
            const Vector3D at{WorldTransformMatrix.m[12], WorldTransformMatrix.m[13], WorldTransformMatrix.m[14]};
            BoundingBoxMin = BoundingBoxMax = at;
        }
        SetSphereFromBox();
        j4BoundingBox::Merge(accumulator, BoundingBoxMin.x, BoundingBoxMin.y, BoundingBoxMin.z, BoundingBoxMax.x,
                             BoundingBoxMax.y, BoundingBoxMax.z);
    }
    // Done on every update, changed or not, so influences do not pile up from one update to the
    // next.
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return changed;
}

void j4HierarchyBase::Render(j4Renderer* renderer, int pass, int cull)
{
    // The children are drawn only from here, so an invisible node hides its whole subtree.
    if (Visible == 0) {
        return;
    }
    const bool influenced = nInfluenceNodes > 0;
    // The node's lights follow those its ancestors loaded and hold for its
    // subtree only: the lights in effect afterwards are those found here.
    std::int32_t inherited = 0;
    bool applied = false;
    if (influenced) {
        renderer->ApplyModelView();
        renderer->Reserved94();
        // Lights in use; past the eighth every light reuses the last index.
        std::int32_t count = 0;
        for (int i = 0; i < nInfluenceNodes && i < kMaxInfluenceNodes; ++i) {
            j4Base* light = InfluenceNodeArray[i].Get();
            if (!light || !light->IsA(j4TypeLight) || !lightHooks.isLit || !lightHooks.apply ||
                !lightHooks.isLit(light)) {
                continue;
            }
            // The light state is first touched when a lit light is found. A node whose influences
            // are all unlit, or are not lights, leaves it alone and has nothing to restore.
            if (!applied) {
                inherited = renderer->GetSavedLightCount();
                renderer->RestoreLightCount();
                count = inherited;
                applied = true;
            }
            // With eight lights allowed and 7 inherited, the first light goes to index 7 and
            // raises the count to 8; the next one goes to index 7 again and the count stays at 8.
            lightHooks.apply(light, renderer, std::min(count, MaxLights - 1));
            if (count < MaxLights) {
                ++count;
            }
        }
        if (applied) {
            // Must come before the children are drawn: they read this saved count as their
            // inherited one and put their own lights after it.
            renderer->SetSavedLightCount(count);
            renderer->DisableLightsFrom(count);
        }
    }
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Render(renderer, pass, cull);
        }
    }
    if (applied) {
        renderer->SetSavedLightCount(inherited);
        renderer->DisableLightsFrom(inherited);
    }
    // Depends on influenced, not on applied, so it matches the Reserved94 call above even when no
    // light was loaded.
    if (influenced) {
        renderer->Reserved95();
    }
}

// A callback that returns false keeps the walk out of that node's subtree, but its siblings are
// still visited. With three children of which the second returns false, the third is visited too
// and the result is false.
bool j4HierarchyBase::Visit(j4VisitCallback callback, void* argument)
{
    bool result = callback(this, argument);
    if (result) {
        for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
            if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
                result = child->Visit(callback, argument) && result;
            }
        }
    }
    return result;
}

// Unlike Visit, this goes on into the children when the callback returns false; the callback's
// answer affects only the result. A walk begun at depth 0 gives the children 1 and the
// grandchildren 2.
bool j4HierarchyBase::VisitWithDepth(j4VisitDepthCallback callback, int depth, void* argument)
{
    bool result = callback(this, depth, argument);
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            result = child->VisitWithDepth(callback, depth + 1, argument) && result;
        }
    }
    return result;
}

bool j4HierarchyBase::VisitInFrustum(j4VisitCallback callback, const j4ViewVolume& view, const Matrix4D& matrix,
                                     void* argument)
{
    // A rejected node takes its subtree with it, so the bounds must be up to date and enclose the
    // children. It also returns false, which makes the result of its ancestors false: false does
    // not have to mean that a callback refused.
    if (SphereFrustumTest(GetBoundingSphere(), view, matrix) == 0) {
        return false;
    }
    bool result = callback(this, argument);
    if (result) {
        for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
            if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
                result = child->VisitInFrustum(callback, view, matrix, argument) && result;
            }
        }
    }
    return result;
}

bool j4HierarchyBase::VisitInSphere(j4VisitCallback callback, const j4BoundingSphere& sphere, void* argument)
{
    const float distance = Vector3D::ApproxLength(Vector3D::Subtract(sphere.centre, BoundingSphereCentroid));
    // Spheres that just touch are rejected: radii 2 and 3 at distance 5 fail the test. Written as
    // a negation, it also rejects a distance that is not a number. The length is approximate, so
    // borderline cases can fall either way.
    if (!(distance < BoundingSphereRadius + sphere.radius)) {
        return false;
    }
    bool result = callback(this, argument);
    if (result) {
        for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
            if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
                result = child->VisitInSphere(callback, sphere, argument) && result;
            }
        }
    }
    return result;
}

bool j4HierarchyBase::VisitInBox(j4VisitCallback callback, const j4BoundingBox& box, void* argument)
{
    // As in the other bounded visits, a miss returns false without calling the callback and skips
    // the subtree.
    if (!j4BoundingBox::Overlaps(box, GetBox())) {
        return false;
    }
    bool result = callback(this, argument);
    if (result) {
        for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
            if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
                result = child->VisitInBox(callback, box, argument) && result;
            }
        }
    }
    return result;
}

// Ignores both arguments, so this implementation rejects nothing.
bool j4HierarchyBase::IsInView(const j4ViewVolume&, const Matrix4D&)
{
    return true;
}

bool j4HierarchyBase::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    bool result = false;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            // The call stands before "|| result" so that every child is tested even after a hit.
            // All of them get the same hit record.
            result = child->IntersectSegment(x0, y0, z0, x1, y1, z1, hit) || result;
        }
    }
    return result;
}

// A plain hierarchy node has no triangles to test, and its children are not asked.
bool j4HierarchyBase::IntersectTriangles(const Vector3D*, const Vector3D*, int, j4SegmentResult*, std::uint32_t)
{
    return false;
}

// The children share one contact array and one counter. The walk does not stop at the first
// contact, not even with testOnly set.
bool j4HierarchyBase::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly)
{
    bool result = false;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            result = child->CollideBox(other, contacts, contactCount, testOnly) || result;
        }
    }
    return result;
}

// The caller provides room for six floats: the minimum corner, then the maximum.
void j4HierarchyBase::GetBoundingBox(float* out)
{
    out[0] = BoundingBoxMin.x;
    out[1] = BoundingBoxMin.y;
    out[2] = BoundingBoxMin.z;
    out[3] = BoundingBoxMax.x;
    out[4] = BoundingBoxMax.y;
    out[5] = BoundingBoxMax.z;
}

// Searches down from node rather than up through pParent, because a node can stand in several
// child lists while pParent names only one parent. For A over B over C, adding A to C walks A,
// then B, finds C and refuses.
bool j4HierarchyBase::CanAdopt(j4HierarchyBase* node, const char* operation)
{
    if (!node) {
        return false;
    }
    // This node must not lie in node's subtree: the tree would become a
    // cycle that every walk follows forever.
    bool cycle = node == this;
    // A node without children cannot have this one below it, so the common case needs no
    // allocation.
    if (!cycle && node->pChildListRoot) {
        std::vector<j4HierarchyBase*> pending{node};
        std::unordered_set<j4HierarchyBase*> seen{node};
        while (!pending.empty() && !cycle) {
            j4HierarchyBase* n = pending.back();
            pending.pop_back();
            for (j4NodeListEntry* e = n->pChildListRoot; e; e = e->next) {
                auto* child = static_cast<j4HierarchyBase*>(e->node.Get());
                if (child == this) {
                    cycle = true;
                    // Leaves only the inner loop; the flag ends the outer one.
                    break;
                }
                // A node listed under several parents is expanded only once, which keeps the
                // search finite and short.
                if (child && seen.insert(child).second) {
                    pending.push_back(child);
                }
            }
        }
    }
    if (cycle) {
        plat::DebugPrintf("j4HierarchyBase::%s: %s cannot become a child of %s (a cycle)\n", operation,
                          node->NodeName.Text() ? node->NodeName.Text() : "(unnamed)",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)");
        return false;
    }
    return true;
}

bool j4HierarchyBase::AddChild(j4HierarchyBase* node)
{
    if (!CanAdopt(node, "AddChild")) {
        return false;
    }
    // New children go to the front: adding A and then B gives the order B, A. The node is not
    // taken out of another parent's list; only its pParent moves here.
    pChildListRoot = new j4NodeListEntry(node, pChildListRoot);
    node->pParent = this;
    return true;
}

bool j4HierarchyBase::AppendChild(j4HierarchyBase* node)
{
    if (!pChildListRoot) {
        // In an empty list first and last are the same place, and AddChild makes the checks
        // itself.
        return AddChild(node);
    }
    if (!CanAdopt(node, "AppendChild")) {
        return false;
    }
    // The list keeps no pointer to its end, so each append walks all of it.
    j4NodeListEntry* last = pChildListRoot;
    while (last->next) {
        last = last->next;
    }
    auto* entry = new j4NodeListEntry(node, nullptr);
    entry->previous = last;
    last->next = entry;
    node->pParent = this;
    return true;
}

// Null for a negative index, for one past the end, and for an entry that holds no node, so null
// alone does not prove that the end was reached.
j4HierarchyBase* j4HierarchyBase::GetChild(int i) const
{
    j4NodeListEntry* e = i >= 0 ? pChildListRoot : nullptr;
    for (; e && i > 0; --i) {
        e = e->next;
    }
    return e ? static_cast<j4HierarchyBase*>(e->node.Get()) : nullptr;
}

bool j4HierarchyBase::RemoveChild(j4HierarchyBase* node)
{
    // Finds a single entry; a node added twice needs two calls.
    j4NodeListEntry* entry = node ? FindNodeListEntry(pChildListRoot, node) : nullptr;
    if (!entry) {
        return false;
    }
    // The head has to move on before the entry is unlinked and deleted, or it would point at freed
    // memory.
    if (entry == pChildListRoot) {
        pChildListRoot = entry->next;
    }
    // The child may outlive this node: it must not keep pointing here.
    if (node->pParent == this) {
        node->pParent = nullptr;
    }
    entry->Unlink();
    // The entry's reference may be the last one to the node, so node must not be used after this.
    delete entry;
    return true;
}

void j4HierarchyBase::DeleteChildList()
{
    // The parent pointers are cleared before the list is deleted, since that can destroy the
    // children. A child that has since moved to another parent keeps its pointer.
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        auto* child = static_cast<j4HierarchyBase*>(e->node.Get());
        if (child && child->pParent == this) {
            child->pParent = nullptr;
        }
    }
    delete pChildListRoot;
    pChildListRoot = nullptr;
}

bool j4HierarchyBase::IsTopLevel() const
{
    return !pParent || pParent->IsA(j4TypeGraph);
}

Matrix4D j4HierarchyBase::GetParentWorldMatrix() const
{
    // Directly under a graph the result is the identity, not the graph's own matrix. Otherwise it
    // is the matrix from the parent's last update.
    return IsTopLevel() ? Matrix4D::Identity : pParent->WorldTransformMatrix;
}

// Starts below this node, which is not passed to the callback. The children's results are dropped,
// so a refusal goes unreported.
bool j4HierarchyBase::VisitChildren(j4VisitCallback callback, void* argument)
{
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Visit(callback, argument);
        }
    }
    return true;
}

// This node's own sphere is not tested, so each child is checked even when this node lies outside
// the sphere.
bool j4HierarchyBase::VisitChildrenInSphere(j4VisitCallback callback, const j4BoundingSphere& sphere, void* argument)
{
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->VisitInSphere(callback, sphere, argument);
        }
    }
    return true;
}

// Each child is tested against the view on its own; this node's bounds play no part.
bool j4HierarchyBase::VisitChildrenInFrustum(j4VisitCallback callback, const j4ViewVolume& view,
                                             const Matrix4D& matrix, void* argument)
{
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->VisitInFrustum(callback, view, matrix, argument);
        }
    }
    return true;
}
