#pragma once
// j4BezierMesh: a mesh whose vertices are the control vertices of a grid of
// bicubic Bezier patches; index list 0 names 16 control vertices per patch
// (entry 16p + k is row k / 4, column k % 4 of patch p). Each frame every
// patch edge gets its own tessellation level from a stored curvature measure,
// the depth of its end corners and the mesh's settings, and the renderer
// tessellates and draws the patch; an edge's level depends on that edge
// alone, so neighbouring patches meet without cracks.
#include <cstdint>
#include <vector>

#include "engine/render/j4Mesh.h"

class j4BezierMesh : public j4Mesh {
    J4_NODE_TYPE(j4BezierMesh, j4TypeBezierMesh)
    J4_NODE_ATTRIBUTES(j4BezierMesh)

public:
    enum : std::uint32_t { DegreeQuadratic = 0, DegreeCubic = 1 };

    j4BezierMesh();

    static j4Base* CreateNode(std::uint32_t flags);

    bool DrawAttributesText(int*, int*, j4DebugTextDevice*) override { return true; }
    // The mesh's sections, then "BEZIER_MESH_ATTRIBUTES". A file whose patch
    // counts ask for more control-vertex indices than index list 0 holds is
    // refused.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Draws every patch with levels chosen by distance.
    void Render(j4Renderer* renderer, int pass, int cull) override;

    // nUPatches * nVPatches, 0 for counts that are negative.
    std::int32_t PatchCount() const;
    // Makes the curvature array one zeroed entry per patch.
    void AllocatePatchCurvature();
    // Fills the curvature array from the control vertices.
    void ComputePatchCurvature();
    // The patch counts fit index list 0 and the curvature array.
    bool PatchesFit() const;

    std::int32_t nUCVs = 0, nVCVs = 0;
    std::int32_t nUPatches = 0, nVPatches = 0;
    // Attributes only: nothing fills the knots.
    std::int32_t nUKnots = 0, nVKnots = 0;
    float* UKnotArray = nullptr;
    float* VKnotArray = nullptr;
    std::uint32_t FormInU = 0, FormInV = 0;  // Open, Closed, Periodic, Last
    Vector2D UVDivisionsFactor{5.0f, 5.0f};
    float CurvatureTolerance = 4.0f;
    // One per patch: the edges of control vertices 0-3 (x), 12-15 (y),
    // 0-12 (z) and 3-15 (w). Names the data of curvature_.
    Vector4D* PatchCurvatureArray = nullptr;
    std::uint32_t BezierDegree = DegreeCubic;

protected:
    ~j4BezierMesh() override = default;

private:
    std::vector<Vector4D> curvature_;
    bool reported_ = false;  // a mesh whose patches do not fit was reported
};
