#pragma once
// j4Field: a force field in the scene graph (air, drag, gravity, Newton,
// radial, turbulence, uniform or vortex). The node only keeps its settings
// and its transform; j4FieldWorker applies it to a batch of points (the
// particles of a shape, or one rigid body) by adding an acceleration to each.
#include <cstdint>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Worker.h"

enum j4FieldType : std::int32_t {
    FieldAir = 0,
    FieldDrag = 1,
    FieldGravity = 2,
    FieldNewton = 3,
    FieldRadial = 4,
    FieldTurbulence = 5,
    FieldUniform = 6,
    FieldVortex = 7,
};
inline constexpr const char* FieldTypeNames[] = {"Air",        "Drag",    "Gravity", "Newton", "Radial",
                                                 "Turbulence", "Uniform", "Vortex",  nullptr};

class j4Field : public j4Transform {
    J4_NODE_TYPE(j4Field, j4TypeField)
    J4_NODE_ATTRIBUTES(j4Field)

public:
    j4Field() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The transform's update; in angle mode the quaternion follows the angles.
    void SetTime(float time) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The transform's sections, then "FIELD_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;

    // x raised to Attenuation; whole exponents 0 to 5 by multiplication.
    float AttenuationPower(float x) const;

    std::int32_t FieldType = FieldUniform;  // j4FieldType
    float Magnitude = 2.0f;
    float Attenuation = 1.0f;  // exponent of the distance falloff
    Vector3D Direction{1, 0, 0};
    float Speed = 1.0f;
    float Inherit = 0.0f;  // stored only
    float Spread = 1.0f;
    float MinDistance = 0.0f;
    float MaxDistance = 10.0f;
    float Frequency = 1.0f;
    float Phase = 0.0f;
    float Type = 0.0f;  // radial: blend of its two falloffs
    // Only UseDirection, UseSpread, InheritVelocity, UseComponentOnly and
    // UseMaxDistance change a computation; the others are stored only.
    bool UseAttenuation = false;
    bool UseDirection = false;
    bool UseSpeed = false;
    bool UseInherit = false;
    bool UseSpread = false;
    bool UseMinDistance = false;
    bool UseMaxDistance = false;
    bool UseFrequency = false;
    bool UsePhase = false;
    bool InheritVelocity = false;
    bool InheritRotation = false;
    bool UseComponentOnly = false;
    Vector3D FieldSpare{0, 0, 0};  // nothing sets or reads it
    // Added to the air's wind with InheritVelocity; nothing sets it.
    Vector3D FieldVelocity{0, 0, 0};

protected:
    ~j4Field() override = default;
};

// Adds one field's acceleration to every point of a batch. The caller fills
// the inputs and runs it once per field.
class j4FieldWorker : public j4Worker {
public:
    void Execute() override;

    // The caller's world matrix; null when the points are in world space.
    const Matrix4D* particleWorld = nullptr;
    const j4Field* field = nullptr;
    const Vector3D* positions = nullptr;  // read every stride entries
    const Vector3D* velocities = nullptr;
    std::int32_t count = 0;
    float mass = 1.0f;
    float timeStep = 1.0f / 60.0f;
    std::int32_t stride = 1;
    Vector3D* accelerations = nullptr;  // added to
    // Set by the run: the field's frame in the caller's frame.
    Matrix4D fieldMatrix = Matrix4D::Identity;
};
