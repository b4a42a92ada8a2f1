#pragma once
// j4Transform: a hierarchy node with a local transformation (translate,
// Euler or quaternion rotation, scale) composed into its world matrix. Most
// nodes the game moves are transforms; the game moves them through the
// setters, which take effect at the node's next time update.
#include <cstdint>
#include <memory>

#include "engine/core/j4BitSet.h"
#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Quaternion.h"

// How the local rotation is given.
enum j4RotateType : std::uint32_t { RotateByAngles = 0, RotateByQuaternion = 1 };
inline constexpr const char* RotateTypeNames[] = {"Angle", "Quaternion", nullptr};
inline constexpr const char* RotateOrderNames[] = {"XYZ", "YZX", "ZXY", "XZY", "YXZ", "ZYX", nullptr};

class j4Transform : public j4HierarchyBase {
    J4_NODE_TYPE(j4Transform, j4TypeTransform)
    J4_NODE_ATTRIBUTES(j4Transform)

public:
    j4Transform() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The hierarchy's time update, then the local matrix when the node changed.
    void SetTime(float time) override;
    // Registers the node as a shadow caster with the graph when it casts one.
    void Prepare(j4Graph* graph) override;
    bool CollectSpecialNode(j4NodeListEntry*& head) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    // Culls the subtree by its sphere (cull 1), then draws it under the
    // world matrix.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly) override;

    // Evaluates the node (and with recurse its ancestors) at time and returns
    // its world matrix, also stored and copied to out.
    virtual Matrix4D* ComputeWorldMatrixAt(Matrix4D* out, float time, bool recurse);
    // TransformMatrix from translate, rotate (or the quaternion) and scale.
    virtual void UpdateLocalMatrix();

    void SetTranslate(const Vector3D& value);
    void SetScale(const Vector3D& value);
    // Angles in radians; the node rotates by angles from now on.
    void SetRotate(const Vector3D& value);
    // The node rotates by the quaternion from now on.
    void SetQuaternion(const j4Quaternion& value);
    // The rotation as a quaternion; in angle mode converted from the angles
    // taken in the XYZ order whatever RotateOrder says.
    j4Quaternion GetQuaternion();

    Vector3D Translate{0, 0, 0};
    Vector3D Rotate{0, 0, 0};  // Euler angles, radians
    Vector3D Scale{1, 1, 1};
    j4Quaternion Quaternion = j4Quaternion::Identity;
    std::uint32_t RotateType = RotateByAngles;
    std::uint32_t RotateOrder = RotateXYZ;
    Matrix4D TransformMatrix = Matrix4D::Identity;
    // false: the world matrix is the local matrix alone.
    bool InheritsTransform = true;
    bool GenerateShadowMap = false;
    // The numbers of the potentially visible sets that list this transform,
    // or null when none does (the sets then leave Visible alone).
    std::unique_ptr<j4BitSet> PVSBits;
    // Set by the scene's occlusion map for a frame in which the transform is
    // hidden behind nearer geometry; kept apart from Visible, which the game
    // and the visibility sets write.
    bool Occluded = false;

protected:
    ~j4Transform() override = default;
};
