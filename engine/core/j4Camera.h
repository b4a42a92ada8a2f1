#pragma once
// j4Camera: the hierarchy node a scene is viewed through. It holds a
// symmetric perspective view volume (fields of view in degrees, near and far
// distances) and hands the projection, the view and a render mask to the
// renderer. The game changes the field of view and the aspect ratio.
#include <cstdint>

#include "engine/core/j4HierarchyBase.h"

class j4Camera : public j4HierarchyBase {
    J4_NODE_TYPE(j4Camera, j4TypeCamera)
    J4_NODE_ATTRIBUTES(j4Camera)

public:
    j4Camera() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The hierarchy's time update; a changed camera recomputes its extents
    // from its fields of view the same frame.
    void SetTime(float time) override;
    // A camera is never a special node.
    bool CollectSpecialNode(j4NodeListEntry*& head) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;
    // The parent's matrix without scale; the box reaches the far distance
    // around the origin. Nothing merges into the accumulator.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;

    void SetHorizontalFOV(float degrees);
    void SetAspectRatio(float ratio);
    // The far distance (either sign) and the box around the origin it makes.
    void SetFarExtent(float distance);
    // Perspective, view (the inverse of the world matrix) and render mask.
    void Apply(j4Renderer* renderer);

    float HorizontalFOV = 45.0f;  // degrees
    float VerticalFOV = 45.0f;
    float AspectRatio = 1.0f;  // horizontal over vertical
    // The view volume's extents at distance 1; consistent with the fields of
    // view from the first change on.
    float XMin = 1.0f, XMax = 1.0f, YMin = 1.0f, YMax = 1.0f;
    // Distances along the view axis; only their magnitudes count.
    float ZNear = 0.0f;
    float ZFar = 1.0f;
    j4NodeRef FilterTexture;
    std::int32_t StencilTestValue = 0;
    std::int32_t StencilTest = 0;
    // Handed to the renderer by Apply (0: no restriction); not in files.
    std::uint32_t CameraRenderMask = 0;
    // Set by the scene graph for the camera it views through.
    bool Active = false;

protected:
    ~j4Camera() override = default;

private:
    // VerticalFOV and the extents from HorizontalFOV and AspectRatio.
    void UpdateDerivedValues();
};
