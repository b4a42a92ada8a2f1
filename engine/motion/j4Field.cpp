/*
 * Holds the settings of a force field and applies them to a batch of particles. The node only
 * stores, streams and copies its values; the work is done by j4FieldWorker::Execute, which places
 * the field in the particles' space, picks the law for the field type and runs it over the points.
 * Each law adds to the accelerations already there, so several fields can act on one batch and the
 * caller decides the starting values. Distance falloff goes through AttenuationPower, as a divisor
 * on distance plus one in most laws and as a factor on the remaining share of the range in the
 * others.
 */
#include "engine/motion/j4Field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/core/FastTrig.h"
#include "engine/core/j4GraphStream.h"
#include "engine/render/j4Noise.h"

namespace {

// Stands in for the distance limit when a field has none, so the laws can make the same comparison
// either way.
constexpr float kLargestFloat = std::numeric_limits<float>::max();

}  // namespace

j4Base* j4Field::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Field;
}

void j4Field::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("FieldType", AttributeLong, &AttributeField<&j4Field::FieldType>);
    table.Add("Magnitude", AttributeFloat, &AttributeField<&j4Field::Magnitude>);
    table.Add("Attenuation", AttributeFloat, &AttributeField<&j4Field::Attenuation>);
    table.Add("Direction", AttributeVector3D, &AttributeField<&j4Field::Direction>);
    table.Add("Speed", AttributeFloat, &AttributeField<&j4Field::Speed>);
    table.Add("Inherit", AttributeFloat, &AttributeField<&j4Field::Inherit>);
    table.Add("Spread", AttributeFloat, &AttributeField<&j4Field::Spread>);
    table.Add("MinDistance", AttributeFloat, &AttributeField<&j4Field::MinDistance>);
    table.Add("MaxDistance", AttributeFloat, &AttributeField<&j4Field::MaxDistance>);
    table.Add("Frequency", AttributeFloat, &AttributeField<&j4Field::Frequency>);
    table.Add("Phase", AttributeFloat, &AttributeField<&j4Field::Phase>);
    table.Add("Type", AttributeFloat, &AttributeField<&j4Field::Type>);
    table.Add("UseAttenuation", AttributeBool, &AttributeField<&j4Field::UseAttenuation>);
    table.Add("UseDirection", AttributeBool, &AttributeField<&j4Field::UseDirection>);
    table.Add("UseSpeed", AttributeBool, &AttributeField<&j4Field::UseSpeed>);
    table.Add("UseInherit", AttributeBool, &AttributeField<&j4Field::UseInherit>);
    table.Add("UseSpread", AttributeBool, &AttributeField<&j4Field::UseSpread>);
    table.Add("UseMinDistance", AttributeBool, &AttributeField<&j4Field::UseMinDistance>);
    table.Add("UseMaxDistance", AttributeBool, &AttributeField<&j4Field::UseMaxDistance>);
    table.Add("UseFrequency", AttributeBool, &AttributeField<&j4Field::UseFrequency>);
    table.Add("UsePhase", AttributeBool, &AttributeField<&j4Field::UsePhase>);
    table.Add("InheritVelocity", AttributeBool, &AttributeField<&j4Field::InheritVelocity>);
    table.Add("InheritRotation", AttributeBool, &AttributeField<&j4Field::InheritRotation>);
    table.Add("UseComponentOnly", AttributeBool, &AttributeField<&j4Field::UseComponentOnly>);
}

void j4Field::SetTime(float time)
{
    j4Transform::SetTime(time);
    // Rebuilds the quaternion from the Euler angles only when something changed and angles are the
    // active form of rotation.
    if ((Flags & FlagChanged) && RotateType == RotateByAngles) {
        Quaternion = j4Quaternion::FromEulerAngles(Rotate, RotateXYZ);
    }
}

bool j4Field::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

// Raises x to Attenuation. The whole exponents 0 to 5 are multiplied out and others go to
// std::pow, which costs more per point. An exponent of 0 gives 1 for any x, so it switches the
// falloff off. With an exponent of 2 and a point at distance 2, a caller passing d + 1 gets 9 and
// divides its force by it.
float j4Field::AttenuationPower(float x) const
{
    const float a = Attenuation;
    if (a == 0.0f) {
        return 1.0f;
    }
    if (a == 1.0f) {
        return x;
    }
    if (a == 2.0f) {
        return x * x;
    }
    if (a == 3.0f) {
        return x * x * x;
    }
    if (a == 4.0f) {
        return (x * x) * (x * x);
    }
    if (a == 5.0f) {
        return (x * x) * (x * x) * x;
    }
    return std::pow(x, a);
}

bool j4Field::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("FIELD_ATTRIBUTES");
    // Starts from the current type and is stored back only on success, so a failed read leaves
    // FieldType alone.
    std::uint32_t type = static_cast<std::uint32_t>(FieldType);
    if (reader->ReadEnum("FieldType", &type, FieldTypeNames, 1)) {
        FieldType = static_cast<std::int32_t>(type);
    }
    reader->Read("Magnitude", &Magnitude, 1);
    reader->Read("Attenuation", &Attenuation, 1);
    reader->Read("Direction", &Direction, 1);
    reader->Read("Speed", &Speed, 1);
    reader->Read("Inherit", &Inherit, 1);
    reader->Read("Spread", &Spread, 1);
    reader->Read("MinDistance", &MinDistance, 1);
    reader->Read("MaxDistance", &MaxDistance, 1);
    reader->Read("Frequency", &Frequency, 1);
    reader->Read("Phase", &Phase, 1);
    reader->Read("Type", &Type, 1);
    reader->Read("UseAttenuation", &UseAttenuation, 1);
    reader->Read("UseDirection", &UseDirection, 1);
    reader->Read("UseSpeed", &UseSpeed, 1);
    reader->Read("UseInherit", &UseInherit, 1);
    reader->Read("UseSpread", &UseSpread, 1);
    reader->Read("UseMinDistance", &UseMinDistance, 1);
    reader->Read("UseMaxDistance", &UseMaxDistance, 1);
    reader->Read("UseFrequency", &UseFrequency, 1);
    reader->Read("UsePhase", &UsePhase, 1);
    reader->Read("InheritVelocity", &InheritVelocity, 1);
    reader->Read("InheritRotation", &InheritRotation, 1);
    reader->Read("UseComponentOnly", &UseComponentOnly, 1);
    reader->EndSection();
    return true;
}

bool j4Field::Write(j4GraphWriter* writer)
{
    // Each step below makes its call before testing ok, so a failure is remembered while the
    // remaining fields are still written.
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("FIELD_ATTRIBUTES") && ok;
    // A type past the names is written as the nearest the files know, so
    // the file stays readable.
    const std::uint32_t type = static_cast<std::uint32_t>(std::clamp(FieldType, 0, 7));
    // Only the written value is limited: a FieldType of 12 goes out as 7, and the node itself
    // keeps 12.
    ok = writer->WriteEnum("FieldType", &type, FieldTypeNames, 1) && ok;
    ok = writer->Write("Magnitude", &Magnitude, 1) && ok;
    ok = writer->Write("Attenuation", &Attenuation, 1) && ok;
    ok = writer->Write("Direction", &Direction, 1) && ok;
    ok = writer->Write("Speed", &Speed, 1) && ok;
    ok = writer->Write("Inherit", &Inherit, 1) && ok;
    ok = writer->Write("Spread", &Spread, 1) && ok;
    ok = writer->Write("MinDistance", &MinDistance, 1) && ok;
    ok = writer->Write("MaxDistance", &MaxDistance, 1) && ok;
    ok = writer->Write("Frequency", &Frequency, 1) && ok;
    ok = writer->Write("Phase", &Phase, 1) && ok;
    ok = writer->Write("Type", &Type, 1) && ok;
    ok = writer->Write("UseAttenuation", &UseAttenuation, 1) && ok;
    ok = writer->Write("UseDirection", &UseDirection, 1) && ok;
    ok = writer->Write("UseSpeed", &UseSpeed, 1) && ok;
    ok = writer->Write("UseInherit", &UseInherit, 1) && ok;
    ok = writer->Write("UseSpread", &UseSpread, 1) && ok;
    ok = writer->Write("UseMinDistance", &UseMinDistance, 1) && ok;
    ok = writer->Write("UseMaxDistance", &UseMaxDistance, 1) && ok;
    ok = writer->Write("UseFrequency", &UseFrequency, 1) && ok;
    ok = writer->Write("UsePhase", &UsePhase, 1) && ok;
    ok = writer->Write("InheritVelocity", &InheritVelocity, 1) && ok;
    ok = writer->Write("InheritRotation", &InheritRotation, 1) && ok;
    ok = writer->Write("UseComponentOnly", &UseComponentOnly, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4Field::Clone(j4Base* target)
{
    // A given target must already be a field, as the cast does not check it.
    auto* copy = target ? static_cast<j4Field*>(target) : new j4Field;
    j4Transform::Clone(copy);
    copy->FieldType = FieldType;
    copy->Magnitude = Magnitude;
    copy->Attenuation = Attenuation;
    copy->Direction = Direction;
    copy->Speed = Speed;
    copy->Inherit = Inherit;
    copy->Spread = Spread;
    copy->MinDistance = MinDistance;
    copy->MaxDistance = MaxDistance;
    copy->Frequency = Frequency;
    copy->Phase = Phase;
    copy->Type = Type;
    copy->UseAttenuation = UseAttenuation;
    copy->UseDirection = UseDirection;
    copy->UseSpeed = UseSpeed;
    copy->UseInherit = UseInherit;
    copy->UseSpread = UseSpread;
    copy->UseMinDistance = UseMinDistance;
    copy->UseMaxDistance = UseMaxDistance;
    copy->UseFrequency = UseFrequency;
    copy->UsePhase = UsePhase;
    copy->InheritVelocity = InheritVelocity;
    copy->InheritRotation = InheritRotation;
    copy->UseComponentOnly = UseComponentOnly;
    // This and FieldVelocity are not part of the file section, so a clone carries them over but a
    // save and load does not.
    copy->FieldSpare = FieldSpare;
    copy->FieldVelocity = FieldVelocity;
    return copy;
}

// ---------------------------------------------------------------- the worker

namespace {

using V = Vector3D;

inline V Add(const V& a, const V& b) { return V::Add(a, b); }
inline V Sub(const V& a, const V& b) { return V::Subtract(a, b); }
inline V Mul(const V& v, float s) { return V::Scale(v, s); }

// One pass over the points: law(acceleration, r, d, v) of each point, r its
// offset from the field and d the offset's length.
template <typename Law>
void ForEachPoint(const j4FieldWorker& w, const V& origin, Law law)
{
    for (std::int32_t i = 0; i < w.count; ++i) {
        const V r = Sub(w.positions[static_cast<std::size_t>(i) * static_cast<std::size_t>(w.stride)], origin);
        const float d = V::Length(r);
        law(w.accelerations[i], r, d, w.velocities[i]);
    }
}

// Drives each particle's velocity toward that of the wind: what is added is the difference between
// the two, scaled by share and falloff. Once a particle moves with the wind it gets no further
// push. MaxDistance applies here whether or not UseMaxDistance is set.
void ApplyAir(const j4FieldWorker& w, const j4Field& f, const V& origin)
{
    if (!(f.MaxDistance > 0.0f)) {
        return;  // every falloff would divide by zero
    }
    // Direction is not normalized first, so its length scales the wind along with Magnitude.
    V wind = Mul(f.Direction, f.Magnitude);
    if (f.InheritVelocity) {
        wind = Add(wind, f.FieldVelocity);
    }
    const float windLength = V::Length(wind);
    const V windDirection = V::Normalize(wind);
    // Cosine of the half-angle, with Spread as a share of a quarter turn: 0 gives 1, a cone with
    // no width, and 1 gives about 0, the half-space ahead of the wind.
    const float cone = static_cast<float>(std::cos(static_cast<double>(f.Spread * 1.5707964f)));
    const float share = std::clamp(f.Speed, 0.0f, 1.0f);
    ForEachPoint(w, origin, [&](V& a, const V& r, float d, const V& v) {
        // Written as a negated test so that a NaN distance is rejected as well.
        if (!(d <= f.MaxDistance)) {
            return;
        }
        V blow = wind;
        // With a spread, the wind fans out from the field's origin: particles outside the cone are
        // skipped, and those inside are blown straight away from the origin at the wind's full
        // strength. A zero wind has no direction to measure the cone from, so the test is passed
        // over.
        if (f.UseSpread && windLength != 0.0f) {
            if (d == 0.0f) {
                return;  // no outward direction at the field's origin
            }
            const V out = Mul(r, 1.0f / d);
            if (V::Dot(windDirection, out) < cone) {
                return;
            }
            blow = Mul(out, windLength);
        }
        V target;
        if (f.UseComponentOnly) {
            const float q = V::LengthSquared(blow);
            // A wind of zero length would make the division by its root fail.
            if (q == 0.0f) {
                return;
            }
            const V c2 = V::Cross(Mul(blow, 1.0f / std::sqrt(q)), V::Cross(v, blow));
            if (V::LengthSquared(c2) < q || V::Dot(c2, blow) < 0.0f) {
                target = Sub(blow, c2);
            } else {
                return;
            }
        } else {
            target = Sub(blow, v);
        }
        // The falloff runs from 1 at the origin to 0 at MaxDistance. With a limit of 10, a
        // distance of 5 and Attenuation 2 it is 0.25, so a velocity difference of 4 with share 0.5
        // adds 0.5.
        V::AddAssign(a, Mul(target, share * f.AttenuationPower((f.MaxDistance - d) / f.MaxDistance)));
    });
}

// Turns each particle's offset about the axis by a small angle and adds the acceleration that
// corresponds to that displacement over one time step. The shorter the step, the larger the value
// added.
void ApplyVortex(const j4FieldWorker& w, const j4Field& f, const V& origin, float maxDistance)
{
    const float k = f.Magnitude * 0.002f;
    float h = w.timeStep * w.timeStep;
    if (!(h > 0.0f)) {
        return;  // a zero step has no turn to spread over
    }
    // The sign of Magnitude is lost in the cosine below and the sine is taken as positive, so a
    // negative one is carried by g, which reverses the displacement.
    if (k < 0.0f) {
        h = -h;
    }
    // Displacement over squared time is an acceleration: a step of 0.02 gives h = 0.0004 and g =
    // 2500.
    const float g = 1.0f / h;
    const V axis = V::Normalize(f.Direction);
    ForEachPoint(w, origin, [&](V& a, const V& r, float d, const V&) {
        if (!(d <= maxDistance)) {
            return;
        }
        // The angle shrinks with distance. Magnitude 50 gives k = 0.1, and at distance 1 with
        // Attenuation 1 the turn is 0.05 radians.
        const float c = FastCos(k / f.AttenuationPower(d + 1.0f));
        // The floor at zero keeps a cosine rounded slightly above 1 from sending a negative number
        // to the root.
        const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
        // Rodrigues' formula for rotating r about a unit axis; the last term keeps the part of r
        // along the axis unchanged.
        const V turned = Add(Add(Mul(r, c), Mul(V::Cross(axis, r), s)), Mul(axis, (1.0f - c) * V::Dot(axis, r)));
        V::AddAssign(a, Mul(Sub(turned, r), g));
    });
}

}  // namespace

void j4FieldWorker::Execute()
{
    // With nothing to work on, the accelerations are left exactly as they came in.
    if (count <= 0 || field == nullptr || positions == nullptr || velocities == nullptr || accelerations == nullptr) {
        return;
    }
    const j4Field& f = *field;
    // With a particle matrix given, the field is moved into the particles' space once, which
    // spares transforming every position to the world. Only the translation is used below;
    // Direction is taken as stored.
    fieldMatrix = particleWorld ? Matrix4D::Multiply(Matrix4D::Inverse(*particleWorld), f.WorldTransformMatrix)
                                : f.WorldTransformMatrix;
    const V origin{fieldMatrix.m[12], fieldMatrix.m[13], fieldMatrix.m[14]};
    const float maxDistance = f.UseMaxDistance ? f.MaxDistance : kLargestFloat;
    const float directionLength = V::Length(f.Direction);
    // A zero Direction stays zero instead of being divided by its length. Gravity and uniform
    // fields then add nothing, and neither does drag limited to a direction.
    const V direction = directionLength > 0.0f ? Mul(f.Direction, 1.0f / directionLength) : V::Zero;

    switch (f.FieldType) {
    case FieldAir:
        ApplyAir(*this, f, origin);
        break;
    case FieldDrag: {
        // Negative, so a positive Magnitude works against the motion: 2 against a velocity of 3
        // adds -6.
        const float k = -f.Magnitude;
        if (f.Attenuation == 0.0f && !f.UseMaxDistance) {
            // The same everywhere: no distances needed.
            const V scale = f.UseDirection ? Mul(direction, k) : V{k, k, k};
            for (std::int32_t i = 0; i < count; ++i) {
                V::AddAssign(accelerations[i], V::MultiplyComponents(velocities[i], scale));
            }
            break;
        }
        ForEachPoint(*this, origin, [&](V& a, const V&, float d, const V& v) {
            if (!(d <= maxDistance)) {
                return;
            }
            const float weight = 1.0f / f.AttenuationPower(d + 1.0f);
            // With UseDirection each velocity component is scaled by the matching component of the
            // direction, so (1, 0, 0) slows movement along x and leaves y and z alone.
            const V drag = f.UseDirection ? V::MultiplyComponents(v, Mul(direction, k)) : Mul(v, k);
            V::AddAssign(a, Mul(drag, weight));
        });
        break;
    }
    case FieldGravity: {
        if (directionLength == 0.0f) {
            break;
        }
        const V g = Mul(direction, f.Magnitude * mass);
        // Without a distance limit Attenuation plays no part, and every particle gets the same g.
        // Only the limited case below weakens it with distance.
        if (!f.UseMaxDistance) {
            for (std::int32_t i = 0; i < count; ++i) {
                V::AddAssign(accelerations[i], g);
            }
            break;
        }
        ForEachPoint(*this, origin, [&](V& a, const V&, float d, const V&) {
            if (!f.UseMaxDistance) {
                V::AddAssign(a, g);
            } else if (d <= f.MaxDistance) {
                V::AddAssign(a, Mul(g, 1.0f / f.AttenuationPower(d + 1.0f)));
            }
        });
        break;
    }
    case FieldNewton: {
        // The minus sign makes a positive Magnitude attract, since r points away from the field.
        const float k = f.Magnitude * -0.667f;
        ForEachPoint(*this, origin, [&](V& a, const V& r, float d, const V&) {
            // MinDistance counts only together with UseMaxDistance; without it neither bound
            // applies.
            if (f.UseMaxDistance && !(d >= f.MinDistance && d <= f.MaxDistance)) {
                return;
            }
            if (d == 0.0f) {
                return;  // no direction to pull along at the field's origin
            }
            // Dividing r by d + 1 gives nearly a unit vector far away and fades to nothing close
            // in. With Magnitude 10, mass 1, Attenuation 1 and distance 4, the pull is 4/5 of
            // 6.67/4, about 1.33.
            V::AddAssign(a, Mul(r, (1.0f / (d + 1.0f)) * (k * mass / f.AttenuationPower(d))));
        });
        break;
    }
    case FieldRadial: {
        if (!(maxDistance > 0.0f)) {
            break;  // the near falloff would divide by zero
        }
        // Blends two falloffs. At 0 the force fades linearly toward maxDistance before the
        // exponent is applied; at 1 it is divided by the power of d + 1. In between both passes
        // run and their shares add up, so 0.25 weighs them 0.75 and 0.25.
        const float t = std::clamp(f.Type, 0.0f, 1.0f);
        if (t < 1.0f) {
            ForEachPoint(*this, origin, [&](V& a, const V& r, float d, const V&) {
                if (d <= maxDistance) {
                    // r is not normalized, so the push also grows with distance. Without a limit d
                    // / maxDistance is practically 0 and this falloff stays at 1.
                    V::AddAssign(a, Mul(r, f.AttenuationPower(1.0f - d / maxDistance) * f.Magnitude * (1.0f - t)));
                }
            });
        }
        if (t > 0.0f) {
            ForEachPoint(*this, origin, [&](V& a, const V& r, float d, const V&) {
                if (d <= maxDistance) {
                    V::AddAssign(a, Mul(r, f.Magnitude * t / f.AttenuationPower(d + 1.0f)));
                }
            });
        }
        break;
    }
    case FieldTurbulence:
        ForEachPoint(*this, origin, [&](V& a, const V& r, float d, const V&) {
            if (!(d <= maxDistance)) {
                return;
            }
            // Phase shifts the sampling point along z before Frequency scales it, so changing
            // Phase over time slides the particles through the noise. A Frequency of 0 makes all
            // points sample the same spot and get the same direction.
            const V q = Mul(V{r.x, r.y, r.z + f.Phase}, f.Frequency);
            V::AddAssign(a, Mul(VectorNoise3D(q), f.Magnitude / f.AttenuationPower(d + 1.0f)));
        });
        break;
    case FieldUniform: {
        if (directionLength == 0.0f) {
            break;
        }
        const V u = Mul(direction, f.Magnitude);
        // With no falloff and no limit, distances do not matter and are not computed. If either is
        // set, the pass below runs, where an absent limit lets every finite distance through.
        if (f.Attenuation == 0.0f && !f.UseMaxDistance) {
            for (std::int32_t i = 0; i < count; ++i) {
                V::AddAssign(accelerations[i], u);
            }
            break;
        }
        ForEachPoint(*this, origin, [&](V& a, const V&, float d, const V&) {
            if (d <= maxDistance) {
                // At distance 1 with Attenuation 2 a quarter of the force remains.
                V::AddAssign(a, Mul(u, 1.0f / f.AttenuationPower(d + 1.0f)));
            }
        });
        break;
    }
    case FieldVortex:
        ApplyVortex(*this, f, origin, maxDistance);
        break;
    // FieldType can be set to any number as an attribute; one without a law adds nothing.
    default:
        break;
    }
}
