#pragma once
// j4Joint: a skeleton joint. Its local matrix is
//   T(Translate) S(ParentScaleInverse) R(JointOrient)   (translate side)
//   * rotation                                          (Rotate or Quaternion)
//   * R(RotateOrient) S(Scale)                          (scale side)
// with each of the three pieces cached and rebuilt only when the values it
// comes from change. ParentScaleInverse undoes the parent joint's scale, so
// a scaled joint does not stretch the bones below it.
//
// A joint of an IK chain knows its IK handle (IKSolver) and lets it solve
// before the joint evaluates itself; the solve turns the joint through
// SetRotation and ApplyWorldRotation.
#include "engine/core/j4Transform.h"

class j4IKHandle;

// The joint's third rotate type: the rotation matrix was set directly (by
// an IK solve) and the joint's own evaluation leaves it as it is.
inline constexpr std::uint32_t RotateByMatrix = 2;

class j4Joint : public j4Transform {
    J4_NODE_TYPE(j4Joint, j4TypeJoint)
    J4_NODE_ATTRIBUTES(j4Joint)

public:
    j4Joint() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Lets the IK handle solve first, pulls the inputs, then rebuilds the
    // cached pieces whose values changed and the local matrix from them.
    void SetTime(float time) override;
    // The joint, then its IK handle (so the handle comes first).
    bool AddToEvaluationList(j4NodeListEntry*& head) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The transform's sections, then "JOINT_ATTRIBUTES". A joint whose
    // rotation was set directly is written as the quaternion of that
    // rotation, so it reads back the same.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    // Every joint value and cache except IKSolver, which the IK handle sets
    // again when the copy's graph resolves its connections.
    j4Base* Clone(j4Base* target) override;
    void ReleaseReferences() override;

    // Rotate = angles (Euler, XYZ), Quaternion to match, rotate type Angle.
    void SetRotation(const Vector3D& angles);
    // Turns the joint by q, given in world space, about its own position.
    // The rotation matrix is set directly (rotate type RotateByMatrix) until
    // the next SetRotation or change of rotate type; Rotate and Quaternion
    // are left as they were.
    void ApplyWorldRotation(const j4Quaternion& q);

    // The IK handle driving this joint, or null.
    j4IKHandle* GetIKHandle() const;
    const Matrix4D& GetRotationMatrix() const { return rotationMatrix_; }
    const Matrix4D& GetTranslateSideMatrix() const { return translateSideMatrix_; }
    const Matrix4D& GetScaleSideMatrix() const { return scaleSideMatrix_; }

    // Stored with the joint; nothing reads them.
    bool RotateXLocked = false;
    bool RotateYLocked = false;
    bool RotateZLocked = false;
    float StiffnessX = 0.0f;
    float StiffnessY = 0.0f;
    float StiffnessZ = 0.0f;
    // Euler angles (XYZ) each IK solve starts from.
    Vector3D PreferredAngle{0, 0, 0};
    // Applied before the rotation (next to the scale) and after it (next to
    // the translation).
    j4Quaternion RotateOrient = j4Quaternion::Identity;
    j4Quaternion JointOrient = j4Quaternion::Identity;
    // (1/sx, 1/sy, 1/sz) of the parent joint's scale, 0 for a 0 scale.
    Vector3D ParentScaleInverse{1, 1, 1};
    std::int32_t MotionSelector = 0;
    j4NodeRef IKSolver;

protected:
    ~j4Joint() override = default;

private:
    // Gives every child whose exact type is j4Joint this joint's inverse
    // scale.
    void PassScaleToChildJoints();

    Matrix4D scaleSideMatrix_ = Matrix4D::Identity;
    Matrix4D translateSideMatrix_ = Matrix4D::Identity;
    Matrix4D rotationMatrix_ = Matrix4D::Identity;
    // The values the cached pieces were last built from.
    Vector3D rotateCache_{0, 0, 0};
    j4Quaternion quaternionCache_{0, 0, 0, 0};
    Vector3D translateCache_{0, 0, 0};
    Vector3D scaleCache_{0, 0, 0};
    bool scaleDirty_ = true;
    bool translateDirty_ = true;
    bool rotationDirty_ = true;
    // Set while the joint adds itself to an evaluation list, so an IK
    // handle that leads back to it does not recurse.
    bool addingToList_ = false;
};
