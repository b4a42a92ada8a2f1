#pragma once
// j4Emitter: creates particles in a j4ParticleShape. Each evaluation turns
// the time since the previous one into whole time steps of the shape, the
// steps into a number of particles by Rate (fractions carry over), and hands
// each particle to the shape with a position, a velocity and a time offset
// inside the emitted interval. Directional emitters shoot into a cone around
// Direction, Omni ones in all directions, Surface ones from the faces of a
// collision mesh along their normals. An emission object (a collision mesh's
// vertices or another shape's particles) makes every point of it emit.
#include <cstdint>
#include <vector>

#include "engine/core/j4Transform.h"

namespace plat {
class Rand15Generator;
}
class j4ParticleShape;

enum j4EmitterType : std::int32_t { EmitterDirectional = 0, EmitterOmni = 1, EmitterSurface = 2 };
inline constexpr const char* EmitterTypeNames[] = {"Directional", "Omni", "Surface", nullptr};

// Triangles to emit from: three vertex indices and one normal per face, in
// the frame of the emitter's parent.
struct j4EmissionSurface {
    const Vector3D* vertices = nullptr;
    std::int32_t vertexCount = 0;
    const std::uint32_t* indices = nullptr;
    const Vector3D* normals = nullptr;
    std::int32_t faceCount = 0;
};

class j4Emitter : public j4Transform {
    J4_NODE_TYPE(j4Emitter, j4TypeEmitter)
    J4_NODE_ATTRIBUTES(j4Emitter)

public:
    j4Emitter();

    static j4Base* CreateNode(std::uint32_t flags);

    // Emits the particles of the interval that ended at the previous
    // evaluation (see the file comment); time not yet emitted counts again
    // next time.
    void SetTime(float time) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The transform's sections, then "EMITTER_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    // Every setting and reference; the face table is built again.
    j4Base* Clone(j4Base* target) override;

    // k particles over an interval T, with time offsets i * T / k, each
    // given the emitter velocity v; stop at the first the shape refuses.
    void EmitDirectional(std::int32_t k, float T, const Vector3D& v);
    void EmitOmni(std::int32_t k, float T, const Vector3D& v);
    // From the emission object's faces (a collision mesh); v is not added.
    void EmitSurface(std::int32_t k, float T, const Vector3D& v);
    // The surface kind's work on any set of faces.
    void EmitFromSurface(const j4EmissionSurface& surface, std::int32_t k, float T);

    // The generator every draw comes from (the program-wide one unless set).
    void SetRandomGenerator(plat::Rand15Generator& generator) { random_ = &generator; }
    plat::Rand15Generator& RandomGenerator() const { return *random_; }

    // The shape receiving the particles, when the reference holds one.
    j4ParticleShape* GetParticleShape() const;
    float GetCarry() const { return carry_; }

    float Type = 1.5f;  // used truncated: j4EmitterType
    float Rate = 1.0f;  // particles per second
    Vector3D Direction{1, 0, 0};
    float MinDistance = 0.0f;
    float MaxDistance = 0.0f;
    float Spread = 0.2f;  // cone half-angle as a share of pi/2
    float Speed = 1.0f;
    float SpeedRandom = 0.0f;
    Vector4D Color{1, 1, 1, 1};  // stored only
    float Size = 1.0f;           // stored only
    float LifeSpan = 1.0f;       // longer intervals are dropped, not emitted
    j4NodeRef pParticleShape;
    j4NodeRef pEmissionObject;

protected:
    ~j4Emitter() override = default;

private:
    void EmitOnce(std::int32_t type, std::int32_t k, float T, const Vector3D& v);
    // Speed, then the start distance, as the kinds draw them.
    float DrawSpeed();
    float DrawDistance();
    void Emit(const Vector3D& direction, float speed, float distance, const Vector3D& v, float t, bool* going);
    // Builds the cumulative area table of a surface unless it was built for
    // this very one; false for a surface without area.
    bool PrepareFaceTable(const j4EmissionSurface& surface);

    plat::Rand15Generator* random_;
    float carry_ = 0.0f;
    Vector3D previousPosition_{0, 0, 0};
    // Cumulative face areas, each divided by the total, and what they were
    // built from.
    std::vector<float> faceTable_;
    j4EmissionSurface tableSurface_{};
};

// The faces of a collision mesh as a surface to emit from; false for any
// other node or a mesh without faces.
bool GetEmissionSurface(j4Base* node, j4EmissionSurface* surface);
