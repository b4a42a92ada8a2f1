#pragma once
// The numeric work of a particle step, each a worker its caller fills and
// runs: explicit integration, damped springs between particle pairs, and the
// pull of particles toward the vertices of a goal mesh. Arrays take a stride
// (positions per particle) so streaks, which keep a head and a tail, share
// the code; the head is the first of each particle's positions.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/render/j4Worker.h"

// Explicit Euler: v += a * step / mass, then out = in + v * step.
class j4ParticleIntegrator : public j4Worker {
public:
    void Execute() override;

    std::int32_t count = 0;
    const Vector3D* inputPositions = nullptr;
    Vector3D* outputPositions = nullptr;  // may be the input
    std::int32_t stride = 1;
    Vector3D* velocities = nullptr;
    const Vector3D* accelerations = nullptr;
    float mass = 1.0f;
    float timeStep = 1.0f / 60.0f;
    // Grows by every new position when given; cleared by each run.
    j4BoundingBox* bounds = nullptr;
};

// Damped springs: each pulls its two particles together (or apart) by its
// stretch times the stiffness plus the closing speed times the damping.
class j4SpringWorker : public j4Worker {
public:
    void Execute() override;

    Matrix4D world = Matrix4D::Identity;
    const Vector3D* positions = nullptr;
    std::int32_t stride = 1;
    const Vector3D* velocities = nullptr;
    Vector3D* accelerations = nullptr;
    // Springs naming a particle from this one on are left out.
    std::int32_t particleCount = 0;
    float mass = 1.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    const std::int32_t* point0 = nullptr;
    const std::int32_t* point1 = nullptr;
    const float* restLengths = nullptr;
    std::int32_t springCount = 0;
};

// Goal attraction: index-map entry e draws particle IndexMap[e] toward goal
// vertex e by its weight (weight 1 lands it there in one step). Entries the
// goal mesh, the weights or the particles lack are left out.
class j4GoalWorker : public j4Worker {
public:
    void Execute() override;

    Matrix4D world = Matrix4D::Identity;
    const Vector3D* positions = nullptr;
    std::int32_t stride = 1;
    const Vector3D* velocities = nullptr;
    Vector3D* accelerations = nullptr;
    Matrix4D goalWorld = Matrix4D::Identity;
    const Vector3D* goalVertices = nullptr;
    std::int32_t goalVertexCount = 0;
    const std::uint32_t* indexMap = nullptr;
    std::int32_t indexMapCount = 0;
    const float* weights = nullptr;
    std::int32_t weightCount = 0;
    std::int32_t particleCount = 0;
    float mass = 1.0f;
    float timeStep = 1.0f / 60.0f;
};
