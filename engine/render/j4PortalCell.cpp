/*
 * Loads a cell with its portal references, registers it with the shared manager and draws the
 * children that reach inside its planes. Read fills the list and then registers the cell, and
 * ResolveConnections resolves the portal references against the graph. SetPlanes and Visible
 * decide what Render lets through.
 */
#include "engine/render/j4PortalCell.h"

#include <cmath>
#include <new>

#include "engine/core/Intersect.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/render/j4PortalManager.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

void j4PortalList::SetCount(std::int32_t n)
{
    // A negative n is clamped before the cast, which would otherwise make it an enormous size.
    refs_.resize(static_cast<std::size_t>(n > 0 ? n : 0));
}

j4PortalCell::j4PortalCell() : manager_(j4PortalManager::Instance())
{
    manager_->AddRef();
    Visible = 0;
}

j4PortalCell::~j4PortalCell()
{
    // The cell leaves the list while its reference still holds the manager. RemoveCell ignores a
    // cell that is not listed, so one whose Read failed can go this way too.
    manager_->RemoveCell(this);
    manager_->Release();
}

j4Base* j4PortalCell::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4PortalCell;
}

bool j4PortalCell::Read(j4GraphReader* reader)
{
    j4HierarchyBase::Read(reader);
    reader->BeginSection("PORTALCELL_ATTRIBUTES");
    std::int32_t count = 0;
    if (!reader->ReadCount("Portals", &count, sizeof(std::uint32_t)) || count > kMaxPortals) {
        plat::DebugPrintf("j4PortalCell: %s: the portal count of %s is refused\n", reader->GetFileName(),
                          NodeName.Text() ? NodeName.Text() : "(unnamed)");
        return false;
    }
    portals_.SetCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!reader->Read("portal", &portals_[i], 1)) {
            plat::DebugPrintf("j4PortalCell: %s: portal %d of %d cannot be read\n", reader->GetFileName(), i, count);
            return false;
        }
    }
    reader->EndSection();
    // A second Read of the same cell must not list it twice: RemoveCell unlinks a single entry,
    // and the other would outlive the cell.
    if (!registered_) {
        manager_->AddCell(this);
        registered_ = true;
    }
    return true;
}

bool j4PortalCell::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // GetLastIndex is -1 for an empty list, which gives a count of 0.
    const std::int32_t count = portals_.GetLastIndex() + 1;
    ok = writer->BeginSection("PORTALCELL_ATTRIBUTES") && ok;
    ok = writer->Write("Portals", &count, 1) && ok;
    for (std::int32_t i = 0; i < count; ++i) {
        ok = writer->Write("portal", &portals_[i], 1) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

void j4PortalCell::ResolveConnections(j4NodeLookup* graph)
{
    j4HierarchyBase::ResolveConnections(graph);
    for (std::int32_t i = 0; i < portals_.Count(); ++i) {
        portals_[i].Resolve(graph);
    }
}

void j4PortalCell::SetPlanes(const Vector4D* planes, std::int32_t count)
{
    // A count of 0 or less makes an empty range and so clears the planes.
    planes_.assign(planes, planes + (count > 0 ? count : 0));
}

void j4PortalCell::Render(j4Renderer* renderer, int pass, int cull)
{
    if (Visible == 0 || !pChildListRoot) {
        return;
    }
    const j4PlaneList planes{planes_.data(), static_cast<int>(planes_.size())};
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        auto* child = static_cast<j4HierarchyBase*>(e->node.Get());
        if (!child) {
            continue;
        }
        j4BoundingSphere sphere = child->GetBoundingSphere();
        if (child->IsA(j4TypeShape)) {
            // A shape keeps its box in its own space: carry it into the
            // cell's world first.
            const Vector3D a = Matrix4D::TransformPoint(WorldTransformMatrix, child->BoundingBoxMin);
            const Vector3D b = Matrix4D::TransformPoint(WorldTransformMatrix, child->BoundingBoxMax);
            sphere.centre = Vector3D::Scale(Vector3D::Add(a, b), 0.5f);
            const Vector3D d{std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)};
            // Half the diagonal between the two carried corners: (0, 0, 0) and (2, 4, 4) give the
            // centre (1, 2, 2) and the radius 0.5 * 6 = 3.
            sphere.radius = 0.5f * Vector3D::Length(d);
        }
        if (SphereInPlanes(planes, sphere) != 0) {
            renderer->PushModelMatrix(&child->WorldTransformMatrix);
            child->Render(renderer, pass, cull);
            renderer->PopModelMatrix();
        }
    }
}

bool j4PortalCell::ContainsSphere(j4HierarchyBase* node)
{
    const float w = node->IsExactType(j4TypeTransform) ? 0.0f : 1.0f;
    const Vector3D& c = node->BoundingSphereCentroid;
    const Vector4D moved = Matrix4D::TransformVector4D(node->WorldTransformMatrix, {c.x, c.y, c.z, w});
    const Vector3D p{moved.x, moved.y, moved.z};
    for (const Vector4D& plane : planes_) {
        // Distances grow outwards, so a sphere is rejected only when its centre is farther out
        // than its radius: with radius 2, a distance of 1.5 passes and 2.5 does not.
        if (Vector4D::DistanceToPlane(p, plane) > node->BoundingSphereRadius) {
            return false;
        }
    }
    return true;
}
