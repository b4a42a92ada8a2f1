/*
 * Turns elapsed time into particles. SetTime works out how many are due and the velocity they
 * inherit, EmitOnce picks the emission points, and the routine for each kind draws directions,
 * speeds and distances and passes the results to the particle shape. Fractions of a particle,
 * leftover time and the last position persist between evaluations, so SetTime depends on the calls
 * before it. WorldTransformMatrix doubles as the current emission point: EmitOnce overwrites it
 * while it walks the points of an emission object. The order of random draws decides the outcome
 * for a given generator state, so reordering them changes every later particle.
 */
#include "engine/motion/j4Emitter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/FastTrig.h"
#include "engine/core/j4GraphStream.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4CollisionMesh.h"
#include "platform/debug.h"
#include "platform/rand15.h"

namespace {

using V = Vector3D;

// Gives the address of one float of Direction, so a single axis can be reached as an attribute of
// its own. It relies on x, y and z lying one after another in Vector3D.
template <int Component>
void* DirectionComponent(j4Base& node)
{
    return &(&static_cast<j4Emitter&>(node).Direction.x)[Component];
}

constexpr float kUnitOf15Bits = 3.051851e-5f;  // 1 / 32767

// The faces of a collision mesh. The collision mesh grows its faces apart
// from this library; until it has them there is nothing to emit from.
template <class Mesh>
bool SurfaceOfMesh(const Mesh& mesh, j4EmissionSurface* out)
{
    // Tested at compile time on the template parameter, so a mesh class without these accessors
    // still compiles and takes the false branch.
    if constexpr (requires {
                      mesh.GetNumberFaces();
                      mesh.GetNormalArray();
                      mesh.GetVertexIndexArray();
                  }) {
        out->vertices = mesh.GetVertexArray();
        out->vertexCount = mesh.GetNumberVertices();
        out->indices = mesh.GetVertexIndexArray();
        out->normals = mesh.GetNormalArray();
        out->faceCount = mesh.GetNumberFaces();
        // The surface has been filled in by now even when the result is false, so callers must go
        // by the result.
        return out->faceCount > 0 && out->vertices && out->indices && out->normals;
    } else {
        return false;
    }
}

// Compares addresses and counts, not the data behind them: two surfaces match when they refer to
// the same arrays, whatever those hold now.
bool SameSurface(const j4EmissionSurface& a, const j4EmissionSurface& b)
{
    return a.vertices == b.vertices && a.vertexCount == b.vertexCount && a.indices == b.indices &&
           a.normals == b.normals && a.faceCount == b.faceCount;
}

}  // namespace

bool GetEmissionSurface(j4Base* node, j4EmissionSurface* surface)
{
    if (node == nullptr || !node->IsA(j4TypeCollisionMesh)) {
        return false;
    }
    return SurfaceOfMesh(*static_cast<j4CollisionMesh*>(node), surface);
}

// The generator is borrowed, not owned. Emitters left on the default draw from one common
// sequence, so each one's draws shift the others'.
j4Emitter::j4Emitter() : random_(&plat::ProgramRand15()) {}

j4Base* j4Emitter::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Emitter;
}

void j4Emitter::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("Type", AttributeFloat, &AttributeField<&j4Emitter::Type>);
    table.Add("Rate", AttributeFloat, &AttributeField<&j4Emitter::Rate>);
    table.Add("Direction", AttributeVector3D, &AttributeField<&j4Emitter::Direction>);
    // These three entries and the whole-vector entry above reach the same floats, so a write
    // through one shows in the other.
    table.Add("DirectionX", AttributeFloat, &DirectionComponent<0>);
    table.Add("DirectionY", AttributeFloat, &DirectionComponent<1>);
    table.Add("DirectionZ", AttributeFloat, &DirectionComponent<2>);
    table.Add("MinDistance", AttributeFloat, &AttributeField<&j4Emitter::MinDistance>);
    table.Add("MaxDistance", AttributeFloat, &AttributeField<&j4Emitter::MaxDistance>);
    table.Add("Spread", AttributeFloat, &AttributeField<&j4Emitter::Spread>);
    table.Add("Speed", AttributeFloat, &AttributeField<&j4Emitter::Speed>);
    table.Add("SpeedRandom", AttributeFloat, &AttributeField<&j4Emitter::SpeedRandom>);
    table.Add("Color", AttributeVector4D, &AttributeField<&j4Emitter::Color>);
    table.Add("Size", AttributeFloat, &AttributeField<&j4Emitter::Size>);
    table.Add("LifeSpan", AttributeFloat, &AttributeField<&j4Emitter::LifeSpan>);
    table.Add("pParticleShape", AttributeBaseNodePointer, &AttributeField<&j4Emitter::pParticleShape>);
    table.Add("pEmissionObject", AttributeBaseNodePointer, &AttributeField<&j4Emitter::pEmissionObject>);
}

// The reference can hold a node of another class, so the type is tested on each call before the
// cast; callers have to handle null.
j4ParticleShape* j4Emitter::GetParticleShape() const
{
    j4Base* node = pParticleShape.Get();
    return node && node->IsA(j4TypeParticleShape) ? static_cast<j4ParticleShape*>(node) : nullptr;
}

void j4Emitter::SetTime(float time)
{
    // The interval that ended at the previous evaluation.
    float dt = CurrentTime - LastTime;
    j4Transform::SetTime(time);
    // The quaternion follows the Euler angles only when something changed and angles are the
    // active form; otherwise it is left alone.
    if ((Flags & FlagChanged) && RotateType == RotateByAngles) {
        Quaternion = j4Quaternion::FromEulerAngles(Rotate, RotateXYZ);
    }
    const V position{WorldTransformMatrix.m[12], WorldTransformMatrix.m[13], WorldTransformMatrix.m[14]};

    j4ParticleShape* shape = GetParticleShape();
    // A zero or negative interval, such as time standing still or running backwards, emits nothing
    // and leaves LastTime alone, as does one of LifeSpan or longer.
    if (shape && dt > 0.0f && dt < LifeSpan) {
        const float step = shape->TimeStep;
        if (step > 0.0f && dt > step) {
            // Only whole shape steps are emitted. With dt 0.05, a step of 0.02 and Rate 60, steps
            // is 2, T is 0.04 and c is 2.4: two particles go out, 0.4 stays in carry_, and 0.01 of
            // time is left for the next evaluation.
            const float steps = std::trunc(dt / step);
            const float T = steps * step;
            const float c = T * Rate + carry_;
            // A rate beyond any shape's capacity emits what fits.
            const float k = std::isfinite(c) ? std::trunc(std::clamp(c, -1e9f, 1e9f)) : 0.0f;
            // A result that is not finite resets the carry, as a NaN kept here would spoil every
            // later count.
            carry_ = std::isfinite(c) ? c - k : 0.0f;
            if (k > 0.0f) {
                V v = V::Zero;
                if (shape->InheritFactor != 0.0f) {
                    // The emitter's own velocity over the interval, scaled: a move of 0.1 in 0.05
                    // seconds with a factor of 0.5 adds 1 unit per second. dt must still be the
                    // full interval here; it is reduced only after the emission.
                    v = V::Scale(V::Subtract(position, previousPosition_), shape->InheritFactor / dt);
                }
                // The kind is Type truncated; anything outside the kinds emits nothing.
                const std::int32_t kind = Type > -1.0f && Type < 3.0f ? static_cast<std::int32_t>(Type) : -1;
                EmitOnce(kind, static_cast<std::int32_t>(k), T, v);
            }
            dt -= T;
        }
        // What was not emitted counts again next time.
        LastTime -= dt;
    }
    // Stored on every evaluation, emitting or not, so the next difference covers one evaluation's
    // move. The local is used because EmitOnce may have overwritten the matrix.
    previousPosition_ = position;
}

// Runs one batch of k particles for the emitter itself, or one batch for each point of the
// emission object: 8 vertices with k at 2 ask for 16 particles. The surface kind leaves first
// because it reads the emission object as faces, not as points.
void j4Emitter::EmitOnce(std::int32_t type, std::int32_t k, float T, const Vector3D& v)
{
    if (type == EmitterSurface) {
        EmitSurface(k, T, v);
        return;
    }
    if (type != EmitterDirectional && type != EmitterOmni) {
        return;
    }
    auto emit = [&] {
        if (type == EmitterDirectional) {
            EmitDirectional(k, T, v);
        } else {
            EmitOmni(k, T, v);
        }
    };

    // The emission points, when an object gives them.
    const V* points = nullptr;
    std::int32_t count = 0;
    std::int32_t stride = 1;
    Matrix4D objectWorld = Matrix4D::Identity;
    j4Base* object = pEmissionObject.Get();
    if (object && object->IsA(j4TypeCollisionMesh)) {
        auto* mesh = static_cast<j4CollisionMesh*>(object);
        points = mesh->GetVertexArray();
        count = mesh->GetNumberVertices();
        objectWorld = mesh->WorldTransformMatrix;
    } else if (object && object->IsA(j4TypeParticleShape)) {
        auto* source = static_cast<j4ParticleShape*>(object);
        points = source->PositionArray;
        // Particles emitted into the source itself do not emit in turn.
        count = std::clamp(source->Count, 0, source->Capacity());
        // Positions in the source are Stride() vectors apart, while mesh vertices are packed and
        // keep the stride of 1.
        stride = source->Stride();
        objectWorld = source->WorldTransformMatrix;
    } else {
        // With no object, or one of another class, the emitter's own transform is the single
        // emission point.
        emit();
        return;
    }
    for (std::int32_t i = 0; points && i < count; ++i) {
        const V p = Matrix4D::TransformPoint(objectWorld, points[static_cast<std::size_t>(i) * stride]);
        // The kind routines read their origin and rotation from this matrix. A pure translation
        // moves the origin to the point and drops the emitter's rotation, so Direction then counts
        // in world axes. The matrix is left at the last point afterwards.
        WorldTransformMatrix = Matrix4D::MakeTranslation(p.x, p.y, p.z);
        emit();
    }
}

float j4Emitter::DrawSpeed()
{
    if (SpeedRandom == 0.0f) {
        return Speed;
    }
    return Speed + static_cast<float>((random_->Next() & 0x3ff) - 512) / 1024.0f * SpeedRandom;
}

// Goes from MinDistance up to just short of MaxDistance: 2 and 6 give 2 to about 5.996. A number
// is drawn even when the two are equal.
float j4Emitter::DrawDistance()
{
    return MinDistance + static_cast<float>(random_->Next() & 0x3ff) / 1024.0f * (MaxDistance - MinDistance);
}

// A particle leaves the emitter's origin along its world direction: it
// starts distance out on that line and flies along it.
void j4Emitter::Emit(const Vector3D& direction, float speed, float distance, const Vector3D& v, float t, bool* going)
{
    j4ParticleShape* shape = GetParticleShape();
    if (shape == nullptr) {
        *going = false;
        return;
    }
    // Read for each particle from the matrix, which is how the points set by EmitOnce take effect.
    const V origin{WorldTransformMatrix.m[12], WorldTransformMatrix.m[13], WorldTransformMatrix.m[14]};
    const V position = V::Add(origin, V::Scale(direction, distance));
    // The inherited velocity is added after scaling, so it affects the flight but not the starting
    // point.
    const V velocity = V::Add(V::Scale(direction, speed), v);
    *going = shape->AddParticle(position, velocity, t);
}

// Picks a random point in a cube from -1 to just under 1 on each axis and uses its direction,
// turned by the emitter's matrix. Directions toward the cube's corners therefore come up more
// often than those toward its faces.
void j4Emitter::EmitOmni(std::int32_t k, float T, const Vector3D& v)
{
    const Matrix4D& W = WorldTransformMatrix;
    bool going = true;
    for (std::int32_t i = 0; i < k && going; ++i) {
        // Spreads the births over the interval: k at 4 and T at 0.04 give 0, 0.01, 0.02 and 0.03,
        // never T itself.
        const float t = static_cast<float>(i) * (T / static_cast<float>(k));
        V r;
        r.x = static_cast<float>((random_->Next() & 0x7ff) - 1024) / 1024.0f;
        r.y = static_cast<float>((random_->Next() & 0x7ff) - 1024) / 1024.0f;
        r.z = static_cast<float>((random_->Next() & 0x7ff) - 1024) / 1024.0f;
        const V direction = V::ApproxNormalize(Matrix4D::TransformDirection(W, r));
        // Speed and distance go into locals because C++ does not fix the order in which arguments
        // are evaluated, and the draws must stay in this order.
        const float speed = DrawSpeed();
        const float distance = DrawDistance();
        Emit(direction, speed, distance, v, t, &going);
    }
}

void j4Emitter::EmitDirectional(std::int32_t k, float T, const Vector3D& v)
{
    const Matrix4D& W = WorldTransformMatrix;
    const V D = V::Normalize(Direction);
    // Two ways to build a vector at right angles to D; each becomes zero for some directions, so
    // the choice depends on D.z. For D = (1, 0, 0) the first gives (0, -1, 0), where the second
    // would give nothing to normalize.
    V u = (D.z >= -0.0001f && D.z <= 0.0001f) ? V{D.y, -D.x, 0.0f} : V{0.0f, -D.z, D.y};
    u = V::ApproxNormalize(u);
    const V w = V::Cross(u, D);
    bool going = true;
    for (std::int32_t i = 0; i < k && going; ++i) {
        const float t = static_cast<float>(i) * (T / static_cast<float>(k));
        // The tilt away from D, up to Spread times a quarter turn either way: a Spread of 0.2
        // gives about 18 degrees. The next draw, phi, covers a full turn around D.
        const float theta = static_cast<float>((random_->Next() & 0x7ff) - 1024) * Spread * 0.0015339808f;
        const float phi = static_cast<float>((random_->Next() & 0x7ff) - 1024) * 0.0030679617f;
        const float sinTheta = FastSin(theta);
        // Tilts D by theta toward the side that phi selects in the plane of u and w; at theta 0
        // the result is D itself.
        const V d = V::Add(V::Add(V::Scale(u, sinTheta * FastCos(phi)), V::Scale(w, sinTheta * FastSin(phi))),
                           V::Scale(D, FastCos(theta)));
        const V direction = V::ApproxNormalize(Matrix4D::TransformDirection(W, d));
        const float speed = DrawSpeed();
        const float distance = DrawDistance();
        Emit(direction, speed, distance, v, t, &going);
    }
}

void j4Emitter::EmitSurface(std::int32_t k, float T, const Vector3D&)
{
    j4EmissionSurface surface;
    if (!GetEmissionSurface(pEmissionObject.Get(), &surface)) {
        return;
    }
    EmitFromSurface(surface, k, T);
}

bool j4Emitter::PrepareFaceTable(const j4EmissionSurface& surface)
{
    if (!faceTable_.empty() && SameSurface(surface, tableSurface_)) {
        return true;
    }
    // The old table goes before any check, so a failure leaves it empty, and an empty table is
    // never taken as a match above.
    faceTable_.clear();
    tableSurface_ = surface;
    if (surface.faceCount <= 0 || !surface.vertices || !surface.indices || !surface.normals) {
        return false;
    }
    faceTable_.resize(static_cast<std::size_t>(surface.faceCount));
    // Summed in double so that small faces still count after a large running total.
    double total = 0.0;
    const auto vertexCount = static_cast<std::uint32_t>(std::max(surface.vertexCount, 0));
    for (std::int32_t f = 0; f < surface.faceCount; ++f) {
        const std::uint32_t* corner = surface.indices + static_cast<std::size_t>(f) * 3;
        float area = 0.0f;
        // A face with an index past the vertices is not measured and adds no area, but keeps its
        // entry so that table positions match face numbers.
        if (corner[0] < vertexCount && corner[1] < vertexCount && corner[2] < vertexCount) {
            const V& a = surface.vertices[corner[0]];
            const V ab = V::Subtract(surface.vertices[corner[1]], a);
            const V ac = V::Subtract(surface.vertices[corner[2]], a);
            // This is twice the triangle's area; the factor cancels in the division by total.
            area = V::Length(V::Cross(ab, ac));
        }
        total += std::isfinite(area) ? area : 0.0f;
        faceTable_[static_cast<std::size_t>(f)] = static_cast<float>(total);
    }
    if (!(total > 0.0)) {
        faceTable_.clear();
        return false;
    }
    for (float& entry : faceTable_) {
        // Areas of 1, 3 and 4 become 0.125, 0.5 and 1. The entries never decrease, which the
        // binary search in EmitFromSurface needs.
        entry = static_cast<float>(entry / total);
    }
    return true;
}

void j4Emitter::EmitFromSurface(const j4EmissionSurface& surface, std::int32_t k, float T)
{
    if (!PrepareFaceTable(surface)) {
        return;  // no face to emit from
    }
    // Surface points are carried to the world by the parent's matrix, while velocities are turned
    // by the emitter's own.
    const Matrix4D parent = GetParentWorldMatrix();
    const Matrix4D& W = WorldTransformMatrix;
    j4ParticleShape* shape = GetParticleShape();
    bool going = shape != nullptr;
    for (std::int32_t i = 0; i < k && going; ++i) {
        const float t = static_cast<float>(i) * (T / static_cast<float>(k));
        // The first face whose cumulative share reaches u; rounding that
        // leaves the last entry below u still lands on the last face.
        const float u = static_cast<float>(random_->Next() & 0x7fff) * kUnitOf15Bits;
        // Larger faces are hit in proportion to their area: with shares 0.125, 0.5 and 1, a u of
        // 0.3 picks the second face.
        const auto found = std::lower_bound(faceTable_.begin(), faceTable_.end(), u);
        const std::size_t f = std::min<std::size_t>(static_cast<std::size_t>(found - faceTable_.begin()),
                                                    faceTable_.size() - 1);
        float s = static_cast<float>(random_->Next() & 0x7fff) * kUnitOf15Bits;
        float s2 = static_cast<float>(random_->Next() & 0x7fff) * kUnitOf15Bits;
        // Folds the half of the unit square outside the triangle back into it, so the points stay
        // evenly spread. For example 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3 for the third
        // corner.
        if (s + s2 > 1.0f) {
            s = 1.0f - s;
            s2 = 1.0f - s2;
        }
        const std::uint32_t* corner = surface.indices + f * 3;
        const V point = V::Add(V::Add(V::Scale(surface.vertices[corner[0]], s), V::Scale(surface.vertices[corner[1]], s2)),
                               V::Scale(surface.vertices[corner[2]], 1.0f - s - s2));
        const V& normal = surface.normals[f];
        // The distance is drawn before the speed here, the reverse of the other kinds.
        const float distance = DrawDistance();
        const V position = Matrix4D::TransformPoint(parent, V::Add(point, V::Scale(normal, distance)));
        const float speed = DrawSpeed();
        const V velocity = Matrix4D::RotateDirection(W, V::Scale(normal, speed));
        going = shape->AddParticle(position, velocity, t);
    }
}

bool j4Emitter::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

bool j4Emitter::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("EMITTER_ATTRIBUTES");
    std::uint32_t type = 0;
    // Read through an integer and stored only on success, so a failed read leaves Type as it was.
    if (reader->ReadEnum("EmitterType", &type, EmitterTypeNames, 1)) {
        Type = static_cast<float>(type);
    }
    reader->Read("Rate", &Rate, 1);
    reader->Read("Direction", &Direction, 1);
    reader->Read("MinDistance", &MinDistance, 1);
    reader->Read("MaxDistance", &MaxDistance, 1);
    reader->Read("Spread", &Spread, 1);
    reader->Read("Speed", &Speed, 1);
    reader->Read("SpeedRandom", &SpeedRandom, 1);
    reader->Read("Color", &Color, 1);
    reader->Read("Size", &Size, 1);
    reader->Read("LifeSpan", &LifeSpan, 1);
    reader->Read("pParticleShape", &pParticleShape, 1);
    reader->Read("pEmissionObject", &pEmissionObject, 1);
    reader->EndSection();
    return true;
}

bool j4Emitter::Write(j4GraphWriter* writer)
{
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("EMITTER_ATTRIBUTES") && ok;
    // Written as its truncated kind; files have no name for a kind that
    // emits nothing, so such an emitter fails the write.
    const float kind = std::isfinite(Type) ? std::trunc(Type) : -1.0f;
    // Uses the same truncation as SetTime: 1.5 is written as Omni and comes back as 1, which emits
    // the same way. The remaining settings are still written after a failure here.
    if (!(kind >= 0.0f && kind <= 2.0f)) {
        plat::DebugPrintf("j4Emitter %s: emitter type %g has no name in files\n",
                          NodeName.Text() ? NodeName.Text() : "", static_cast<double>(Type));
        ok = false;
    } else {
        const auto type = static_cast<std::uint32_t>(kind);
        ok = writer->WriteEnum("EmitterType", &type, EmitterTypeNames, 1) && ok;
    }
    ok = writer->Write("Rate", &Rate, 1) && ok;
    ok = writer->Write("Direction", &Direction, 1) && ok;
    ok = writer->Write("MinDistance", &MinDistance, 1) && ok;
    ok = writer->Write("MaxDistance", &MaxDistance, 1) && ok;
    ok = writer->Write("Spread", &Spread, 1) && ok;
    ok = writer->Write("Speed", &Speed, 1) && ok;
    ok = writer->Write("SpeedRandom", &SpeedRandom, 1) && ok;
    ok = writer->Write("Color", &Color, 1) && ok;
    ok = writer->Write("Size", &Size, 1) && ok;
    ok = writer->Write("LifeSpan", &LifeSpan, 1) && ok;
    ok = writer->Write("pParticleShape", &pParticleShape, 1) && ok;
    ok = writer->Write("pEmissionObject", &pEmissionObject, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

// A further node reference would need a line here and in ReleaseReferences, Clone, Read and Write.
void j4Emitter::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    pParticleShape.Resolve(graph);
    pEmissionObject.Resolve(graph);
}

void j4Emitter::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    pParticleShape.Release();
    pEmissionObject.Release();
}

j4Base* j4Emitter::Clone(j4Base* target)
{
    // A given target must already be an emitter, as the cast does not check it.
    auto* copy = target ? static_cast<j4Emitter*>(target) : new j4Emitter;
    j4Transform::Clone(copy);
    copy->Type = Type;
    copy->Rate = Rate;
    copy->Direction = Direction;
    copy->MinDistance = MinDistance;
    copy->MaxDistance = MaxDistance;
    copy->Spread = Spread;
    copy->Speed = Speed;
    copy->SpeedRandom = SpeedRandom;
    copy->Color = Color;
    copy->Size = Size;
    copy->LifeSpan = LifeSpan;
    copy->pParticleShape.CopyFrom(pParticleShape);
    copy->pEmissionObject.CopyFrom(pEmissionObject);
    copy->carry_ = carry_;
    copy->previousPosition_ = previousPosition_;
    // Copies the pointer, so both emitters go on drawing from one generator.
    copy->random_ = random_;
    return copy;
}
