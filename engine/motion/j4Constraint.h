#pragma once
// j4Constraint: drives another transform from a weighted set of target
// transforms, on every evaluation:
//   Point   moves it to the weighted mean of the targets' positions (plus
//           ConstraintOffset);
//   Aim     turns it so that its AimVector points at that mean and its
//           UpVector leans towards an up direction;
//   Orient  gives it the weighted blend of the targets' orientations;
//   Scale   computes the weighted mean of the targets' world scales, in the
//           driven node's parent space, as ConstraintScale (a connection
//           carries it on; the driven node is not touched).
// A result that is not a usable number (a zero weight sum gives none) is not
// applied: the previous one stays.
#include "engine/core/j4Transform.h"

enum j4ConstraintType : std::int32_t {
    ConstraintTypePoint = 0,
    ConstraintTypeAim = 1,
    ConstraintTypeOrient = 2,
    ConstraintTypeScale = 3,
};

// Where the aim constraint's up direction comes from.
enum j4WorldUpType : std::int32_t {
    WorldUpTypeScene = 0,           // (0, 1, 0)
    WorldUpTypeObject = 1,          // the y axis of WorldUpObject's world matrix
    WorldUpTypeObjectRotation = 2,  // the y axis of WorldUpObject's local matrix
    WorldUpTypeVector = 3,          // WorldUpVector
    WorldUpTypeNone = 4,            // WorldUpVector as well
};

class j4Constraint : public j4Transform {
    J4_NODE_TYPE(j4Constraint, j4TypeConstraint)
    J4_NODE_ATTRIBUTES(j4Constraint)

public:
    j4Constraint() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Pulls the inputs, shifts the times and solves (every time, even at
    // an unchanged time) when the driven transform is there.
    void SetTime(float time) override;
    // The constraint, then its targets (so they are evaluated first).
    bool AddToEvaluationList(j4NodeListEntry*& head) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The transform's sections, then "CONSTRAINT_ATTRIBUTES". The outputs
    // are not stored.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    j4Base* Clone(j4Base* target) override;
    void ReleaseReferences() override;

    // count targets (0 or more), all empty with weight 0.
    void SetTargetCount(std::int32_t count);
    // Sets target i; false past the end.
    bool SetTarget(std::int32_t i, j4Base* node, float weight);
    // The number of targets the arrays hold (nTargets may be changed
    // through the attribute table; the arrays are not).
    std::int32_t GetTargetCount() const;

    std::int32_t ConstraintType = ConstraintTypePoint;
    j4NodeRef ConstrainedTransform;
    std::int32_t nTargets = 0;
    j4NodeRef* TargetArray = nullptr;
    float* TargetWeightArray = nullptr;
    std::int32_t WorldUpType = WorldUpTypeVector;
    j4NodeRef WorldUpObject;
    Vector3D AimVector{1, 0, 0};
    Vector3D UpVector{0, 1, 0};
    Vector3D WorldUpVector{0, 1, 0};
    Vector3D ConstraintOffset{0, 0, 0};
    float OffsetPolarity = 0.0f;  // kept in files and clones only
    // Outputs.
    Vector3D ConstraintTranslate{0, 0, 0};
    Vector3D ConstraintRotate{0, 0, 0};  // kept in clones only
    Vector3D ConstraintScale{1, 1, 1};

protected:
    ~j4Constraint() override;

private:
    void SolvePoint(j4Transform* driven, float time);
    void SolveAim(j4Transform* driven, float time);
    void SolveOrient(j4Transform* driven, float time);
    void SolveScale(j4Transform* driven, float time);
    // The inverse of the driven node's parent's world matrix at time.
    static Matrix4D ParentInverse(j4Transform* driven, float time);
    // The weighted mean of the targets' world positions at time.
    Vector3D TargetMean(float time) const;
    // Target i as a hierarchy node, or null.
    j4HierarchyBase* Target(std::int32_t i) const;
    void FreeTargets();

    std::int32_t capacity_ = 0;  // entries of the two arrays
    bool addingToList_ = false;
};
