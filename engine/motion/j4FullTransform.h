#pragma once
// j4FullTransform: a transform as animation packages describe it, whose
// local matrix also honours a shear, a rotate pivot and a scale pivot with
// their compensating translations, and a rotate axis (an extra rotation
// applied before Rotate). Animated props and the nodes the game looks up by
// type are full transforms.
#include "engine/core/j4Transform.h"

class j4FullTransform : public j4Transform {
    J4_NODE_TYPE(j4FullTransform, j4TypeFullTransform)
    J4_NODE_ATTRIBUTES(j4FullTransform)

public:
    j4FullTransform() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Pulls the inputs and shifts the times; a changed node rebuilds its
    // local matrix by the full composition. FlagChanged stays set for the
    // world update.
    void SetTime(float time) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The transform's sections, then "TRANSLATE_ROTATE_PIVOT_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;

    // TransformMatrix from every part: T Trp Rp R Ra Rp^-1 Tsp Sp Sh S Sp^-1.
    void ComposeLocalMatrix();

    Vector3D Shear{0, 0, 0};  // (xy, xz, yz)
    Vector3D RotatePivot{0, 0, 0};
    Vector3D RotatePivotTranslate{0, 0, 0};
    Vector3D ScalePivot{0, 0, 0};
    Vector3D ScalePivotTranslate{0, 0, 0};
    Vector3D RotateAxis{0, 0, 0};  // Euler angles, radians

protected:
    ~j4FullTransform() override = default;
};
