#pragma once
// j4HierarchyBase: the node that stands in the scene tree. It has a parent,
// an ordered list of children, a world matrix and bounds, and the operations
// through which a tree is updated, drawn, searched and collided. Cameras,
// graphs, shapes, lights and transforms derive from it.
//
// Each frame the scene graph sets the nodes' times (their evaluation list),
// then updates world matrices and bounds from the root (UpdateWorldTransform)
// and draws (Render). Drawing reaches the renderer only through the virtual
// interface of engine/render/j4Renderer.h, so this library needs no code of
// the render library (sanitizer builds still refer to the renderer's type
// information, which every program that draws links).
#include <cstdint>

#include "engine/core/Intersect.h"
#include "engine/core/Matrix.h"
#include "engine/core/j4Base.h"
#include "engine/core/j4BoundingBox.h"

class j4HierarchyBase;
class j4NodeListEntry;
class j4Renderer;
// Records of the collision and batch segment queries, defined by the geometry
// that answers them.
struct j4ContactRecord;
struct j4SegmentResult;

using j4VisitCallback = bool (*)(j4HierarchyBase* node, void* argument);
using j4VisitDepthCallback = bool (*)(j4HierarchyBase* node, int depth, void* argument);

// The view volume and view matrix of the scene being drawn, filled by the
// game's scene drawing from the renderer before it draws; transforms cull
// their spheres against them. Main thread only.
extern j4ViewVolume CurrentViewVolume;
extern Matrix4D CurrentViewMatrix;

// How a hierarchy node lights its subtree with its influence lights; the
// lights of the render library install it. isLit answers whether a light
// node is on and bright enough to be applied; apply hands it to the renderer
// as light index. Without it no influence light is applied.
struct j4LightHooks {
    bool (*isLit)(j4Base* light);
    void (*apply)(j4Base* light, j4Renderer* renderer, int index);
};
void SetLightHooks(const j4LightHooks& hooks);

class j4HierarchyBase : public j4Base {
    J4_NODE_TYPE(j4HierarchyBase, j4TypeHierarchyBase)
    J4_NODE_ATTRIBUTES(j4HierarchyBase)

public:
    j4HierarchyBase() = default;

    // Pulls the inputs (a pulled input marks the node changed), then shifts
    // the times. FlagChanged is left for the world update.
    void SetTime(float time) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The rest of "BASE_ATTRIBUTES", then "HIERARCHY_BASE_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // A "Parent" / "Child" pair for each child that has a name.
    bool WriteHierarchyLinks(j4GraphWriter* writer) override;
    std::int32_t GetHierarchyLinkCount() override;
    std::int32_t GetChildCount() override;
    // The node's own values; children are not copied.
    j4Base* Clone(j4Base* target) override;

    // ------------------------------------------------- hierarchy operations
    // The per-frame pass from the root: world matrices, boxes and spheres.
    // accumulator grows by this node's box; true when the node changed.
    virtual bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force);
    // cull: 1 test this node against the view, 2 fully inside, 0 culled.
    // The node's lit influence lights join those of its ancestors for its
    // subtree and are withdrawn after it.
    virtual void Render(j4Renderer* renderer, int pass, int cull);
    virtual bool Visit(j4VisitCallback callback, void* argument);
    virtual bool VisitWithDepth(j4VisitDepthCallback callback, int depth, void* argument);
    virtual bool VisitInFrustum(j4VisitCallback callback, const j4ViewVolume& view, const Matrix4D& matrix,
                                void* argument);
    virtual bool VisitInSphere(j4VisitCallback callback, const j4BoundingSphere& sphere, void* argument);
    virtual bool VisitInBox(j4VisitCallback callback, const j4BoundingBox& box, void* argument);
    virtual bool IsInView(const j4ViewVolume& view, const Matrix4D& matrix);
    virtual bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit);
    virtual bool IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                                    std::uint32_t tag);
    virtual bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly);
    // Six floats: the box's minimum, then its maximum.
    virtual void GetBoundingBox(float* out);
    // Puts node first among the children. False for no node, or for a node
    // that is this one or holds it in its subtree (a cycle).
    virtual bool AddChild(j4HierarchyBase* node);
    // Puts node last among the children; refused as AddChild.
    virtual bool AppendChild(j4HierarchyBase* node);

    // The i-th child (from 0), or null past the end.
    j4HierarchyBase* GetChild(int i) const;
    // Takes node out of the child list; false when it is not a child.
    bool RemoveChild(j4HierarchyBase* node);
    // Releases every child and empties the list.
    void DeleteChildList();
    // No parent, or a graph as parent.
    bool IsTopLevel() const;
    // The identity for a top-level node, else the parent's world matrix.
    Matrix4D GetParentWorldMatrix() const;
    bool VisitChildren(j4VisitCallback callback, void* argument);
    bool VisitChildrenInSphere(j4VisitCallback callback, const j4BoundingSphere& sphere, void* argument);
    bool VisitChildrenInFrustum(j4VisitCallback callback, const j4ViewVolume& view, const Matrix4D& matrix,
                                void* argument);

    j4BoundingSphere GetBoundingSphere() const { return {BoundingSphereCentroid, BoundingSphereRadius}; }
    j4BoundingBox GetBox() const { return {BoundingBoxMin, BoundingBoxMax}; }

    // The box in world space (the union of the children's boxes) and the
    // sphere around it.
    Vector3D BoundingBoxMin{0, 0, 0};
    Vector3D BoundingBoxMax{0, 0, 0};
    Vector3D BoundingSphereCentroid{0, 0, 0};
    float BoundingSphereRadius = 0.0f;
    Matrix4D WorldTransformMatrix = Matrix4D::Identity;
    // Not counted; cleared when the parent lets go of the node.
    j4HierarchyBase* pParent = nullptr;
    // The children, each entry holding one count.
    j4NodeListEntry* pChildListRoot = nullptr;
    // 0: neither the node nor its subtree is drawn.
    std::int32_t Visible = 1;
    // Compared with the renderer's pass mask by the drawing nodes.
    std::uint32_t RenderMask = 0xFFFFFFFFu;

protected:
    ~j4HierarchyBase() override;

    // The local box of an update: empty until something merges into it.
    static j4BoundingBox EmptyBox() { return {{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}}; }
    // The sphere around the box.
    void SetSphereFromBox();

private:
    bool CanAdopt(j4HierarchyBase* node, const char* operation);
};
