#pragma once
// j4Shape: the base of every node that draws something. It adds the culling
// mode, the reflection, refraction and shadow switches, and the set-up a
// shape needs before it draws (its matrix, its culling mode). Its bounding
// box and sphere are kept in its own local space; its world matrix is its
// parent's (a shape has no transform of its own).
#include <cstdint>

#include "engine/core/j4HierarchyBase.h"
#include "engine/render/j4RenderTypes.h"

enum j4ReceivesShadowType : std::uint32_t { ReceivesShadowNone = 0, ReceivesShadowPlanar = 1, ReceivesShadowConformal = 2 };

class j4Shape : public j4HierarchyBase {
    J4_NODE_TYPE(j4Shape, j4TypeShape)
    J4_NODE_ATTRIBUTES(j4Shape)

public:
    j4Shape() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The hierarchy's sections, then "SHAPE_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;
    // World matrix = the parent's; the local box carried into world space is
    // merged into the accumulator. Influence lights are let go (they attach
    // again in the graph's prepare step).
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    // A plain shape draws nothing but its set-up.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    // A shape has no children: the callback sees the shape, without a test.
    bool VisitInFrustum(j4VisitCallback callback, const j4ViewVolume& view, const Matrix4D& matrix,
                        void* argument) override;
    bool VisitInSphere(j4VisitCallback callback, const j4BoundingSphere& sphere, void* argument) override;
    bool VisitInBox(j4VisitCallback callback, const j4BoundingBox& box, void* argument) override;
    bool IntersectTriangles(const Vector3D*, const Vector3D*, int, j4SegmentResult*, std::uint32_t) override
    {
        return false;
    }
    // The local box carried into world space.
    void GetBoundingBox(float* out) override;

    // The first step of every shape's drawing: the model-view, the shape's
    // own lit influence lights after those of its ancestors (any other
    // light loaded since goes off), then the culling mode.
    void BeginRender(j4Renderer* renderer, int pass, int cull);

    std::uint32_t CullMode = CullNone;  // j4CullMode
    bool VisibleInReflections = false;
    bool VisibleInRefractions = false;
    bool CastsShadow = false;
    bool RecievesShadow = false;  // spelled so in files and attribute names
    std::uint32_t ReceivesShadowType = ReceivesShadowNone;

protected:
    ~j4Shape() override = default;
};
