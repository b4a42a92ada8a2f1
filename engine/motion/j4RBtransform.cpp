/*
 * Ties one rigid body's graph node to its simulation record, its collision mesh and its file form.
 * On each new time the node's values go into the record, then either the fields' force or the
 * animated pose, and after that the solver is asked to catch up; UpdateFromSimulation carries the
 * resulting pose back into the node's matrix. The record's position is that of the centre of mass
 * while the node's matrix places the node origin, so each crossing adds or subtracts the rotated
 * CenterOfMass. Reading fills the description first, then the record, then the mesh, and writing
 * uses the same order.
 */
#include "engine/motion/j4RBtransform.h"

#include <cmath>
#include <new>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4GraphStream.h"
#include "engine/motion/j4Field.h"
#include "platform/debug.h"

namespace {

const char* NameOf(const j4Base& node) { return node.NodeName.Text() ? node.NodeName.Text() : "(unnamed)"; }

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3D& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Vector4D& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }

// The address is worked out at each call because adding to the list can move its storage. An empty
// list gives null, not whatever data() returns for an empty vector.
void* FirstFieldConnection(j4Base& node)
{
    auto& body = static_cast<j4RBtransform&>(node);
    return body.FieldConnections.empty() ? nullptr : body.FieldConnections.data();
}

// The nine elements are stored column after column: column 1 is elements 3, 4 and 5.
Vector3D Column(const Matrix3D& m, int i) { return {m.m[3 * i], m.m[3 * i + 1], m.m[3 * i + 2]}; }

void SetColumn(Matrix3D& m, int i, const Vector3D& v)
{
    m.m[3 * i] = v.x;
    m.m[3 * i + 1] = v.y;
    m.m[3 * i + 2] = v.z;
}

// The vertex bytes a count of the binary form takes at least: a vertex is
// one Vector3D; a face is its normal and its three indices.
constexpr std::size_t kVertexBytes = 12;
constexpr std::size_t kFaceBytes = 24;

}  // namespace

j4RBtransform::j4RBtransform() = default;
j4RBtransform::~j4RBtransform() = default;

j4Base* j4RBtransform::CreateNode(std::uint32_t)
{
    // A failed allocation gives null here instead of throwing.
    return new (std::nothrow) j4RBtransform;
}

void j4RBtransform::InitAttributeTable(j4AttributeTable& table)
{
    // The base's attributes go in first and the order of the Add calls fixes the indices: Mass is
    // 36, Active 37 (kActiveAttribute), Scale 45, nFieldConnections 46. Inserting or moving an
    // entry means changing kActiveAttribute and kFieldCountAttribute to match.
    j4Transform::InitAttributeTable(table);
    using T = j4RBtransform;
    constexpr std::uint32_t kFieldCountAttribute = 46;
    table.Add("Mass", AttributeFloat, &AttributeField<&T::Mass>);
    table.Add("Active", AttributeBool, &AttributeField<&T::Active>);
    table.Add("Elasticity", AttributeFloat, &AttributeField<&T::Elasticity>);
    table.Add("CenterOfMass", AttributeVector3D, &AttributeField<&T::CenterOfMass>);
    table.Add("InertiaTensor", AttributeMatrix3D, &AttributeField<&T::InertiaTensor>);
    table.Add("InitialPosition", AttributeVector3D, &AttributeField<&T::InitialPosition>);
    table.Add("InitialOrientation", AttributeVector4D, &AttributeField<&T::InitialOrientation>);
    table.Add("InitialVelocity", AttributeVector3D, &AttributeField<&T::InitialVelocity>);
    table.Add("InitialSpin", AttributeVector3D, &AttributeField<&T::InitialSpin>);
    table.Add("Scale", AttributeVector3D, &AttributeField<&T::BodyScale>);
    table.Add("nFieldConnections", AttributeLong, &AttributeField<&T::FieldConnectionCount>);
    // The last argument links this array to the attribute that holds its length, index 46 just
    // above.
    table.Add("pFieldConnections", AttributeBaseNodePointer, &FirstFieldConnection, kFieldCountAttribute);
}

// ------------------------------------------------------------------ evaluation

void j4RBtransform::SetTime(float time)
{
    // Besides saving work, this keeps dt from being zero, which FollowAnimation divides by.
    if (time == CurrentTime) {
        return;
    }
    // Taken before the base update, so it spans the time since the previous update whatever the
    // base does to CurrentTime. It is negative when time runs backwards.
    const float dt = time - CurrentTime;
    j4Transform::SetTime(time);
    for (j4Connection* c = GetConnections(); c; c = c->Next) {
        j4Base* source = c->Source.Get();
        // Any value other than exactly zero switches the body on, so 0.25 counts as active. With
        // several such curves the last one in the connection list wins.
        if (c->OutputAttributeID == kActiveAttribute && source && source->IsA(j4TypeAnimationCurve)) {
            Active = static_cast<j4AnimationCurve*>(source)->CurrentValue != 0.0f;
        }
    }
    if (Body) {
        // BodyScale and InertiaTensor are not among the values copied here; they reach the record
        // through MakeBody.
        if (Flags & FlagChanged) {
            Body->Mass = Mass;
            Body->CenterOfMass = CenterOfMass;
            Body->Elasticity = Elasticity;
            Body->Active = Active;
            Body->RefreshSimulated();
        }
        // Either branch has to come before the solver's update below, so that the slices it runs
        // see this update's force or this update's kinematic motion.
        if (Active) {
            ApplyFields(dt);
        } else {
            FollowAnimation(dt, time);
        }
    }
    if (j4Base* solver = Solver.Get()) {
        solver->SetTime(time);
    }
    if (Active) {
        Flags |= FlagChanged;  // the world matrix follows the simulated pose
    }
    CurrentTime = time;
}

void j4RBtransform::ApplyFields(float dt)
{
    if (!Body) {
        return;
    }
    // The sum starts from zero at each call because every field adds to it: fields giving (1,0,0)
    // and (0,2,0) leave (1,2,0).
    FieldForce = Vector3D::Zero;
    // The workers get pointers to these copies, not to the record's own position and velocity.
    // Position is the centre of mass, so the fields are sampled there.
    FieldPosition = Body->Position;
    FieldVelocity = Body->Velocity;
    for (const j4NodeRef& connection : FieldConnections) {
        j4Base* node = connection.Get();
        if (!node || !node->IsA(j4TypeField)) {
            continue;  // an unresolved field pushes nothing
        }
        j4FieldWorker worker;
        worker.field = static_cast<const j4Field*>(node);
        worker.positions = &FieldPosition;
        worker.velocities = &FieldVelocity;
        worker.accelerations = &FieldForce;
        worker.count = 1;
        worker.mass = Mass;
        worker.timeStep = dt;
        worker.Execute();
    }
    // Replaces the previous force, so a body whose fields are gone or unresolved gets zero. The
    // force acts at the centre of mass and therefore brings no torque.
    Body->ConstantForce = FieldForce;
    Body->ConstantTorque = Vector3D::Zero;
}

// The caller must pass a dt other than zero. The scale is divided out of the world matrix, the
// rest becomes the orientation, and the centre of mass is placed from that orientation and the
// node origin.
void j4RBtransform::FollowAnimation(float dt, float time)
{
    if (!Body) {
        return;
    }
    Matrix4D m;
    ComputeWorldMatrixAt(&m, time, true);
    Matrix3D axes = Matrix3D::FromMatrix4D(m);
    const float scale[3] = {Body->Scale.x, Body->Scale.y, Body->Scale.z};
    for (int i = 0; i < 3; ++i) {
        // A zero scale leaves its column as it is rather than dividing by it.
        if (scale[i] != 0.0f) {
            // The quaternion below needs pure rotation axes: with a scale of 2, a column (0,2,0)
            // becomes (0,1,0).
            SetColumn(axes, i, Column(axes, i) * (1.0f / scale[i]));
        }
    }
    // Only the three axes are written back; the translation in elements 12 to 14 stays as computed
    // and is read below as the origin.
    for (int i = 0; i < 3; ++i) {
        m.m[4 * i] = axes.m[3 * i];
        m.m[4 * i + 1] = axes.m[3 * i + 1];
        m.m[4 * i + 2] = axes.m[3 * i + 2];
    }
    // Turns a move into a velocity: 0.5 units in a dt of 0.25 is 0.5 * 4 = 2 units per second.
    const float invDt = 1.0f / dt;
    // The orientation is set before the position because the position is computed from
    // Body->Rotation.
    Body->SetOrientationKinematic(j4Quaternion::FromMatrix4D(m), invDt);
    const Vector3D origin{m.m[12], m.m[13], m.m[14]};
    // With CenterOfMass (1,0,0), a rotation that carries x onto y and the origin at (5,0,0), the
    // centre lands at (5,1,0).
    Body->SetPositionKinematic(Matrix3D::TransformVector(Body->Rotation, Body->CenterOfMass) + origin, invDt);
}

void j4RBtransform::ResetToInitial()
{
    if (!Body) {
        return;
    }
    Body->Orientation = {InitialOrientation.x, InitialOrientation.y, InitialOrientation.z, InitialOrientation.w};
    // The first call brings Rotation in line with the new orientation, which the next line needs
    // to place the centre of mass. The second, at the end, takes in the position and velocities
    // set in between.
    Body->ComputeDerived();
    Body->Position = Matrix3D::TransformVector(Body->Rotation, Body->CenterOfMass) + InitialPosition;
    Body->SetVelocity(InitialVelocity);
    Body->SetSpin(InitialSpin);
    Body->ComputeDerived();
}

void j4RBtransform::UpdateFromSimulation()
{
    // An inactive body's matrix belongs to the animation and must not be overwritten here.
    if (!Body || !Active) {
        return;
    }
    const Matrix3D& r = Body->Rotation;
    const float scale[3] = {Body->Scale.x, Body->Scale.y, Body->Scale.z};
    // Starting from the identity leaves the elements not set below at 0, and the last one at 1.
    Matrix4D m = Matrix4D::Identity;
    for (int i = 0; i < 3; ++i) {
        // The simulated rotation has no scale, so each axis gets its factor back; this is the
        // reverse of the division in FollowAnimation.
        m.m[4 * i] = r.m[3 * i] * scale[i];
        m.m[4 * i + 1] = r.m[3 * i + 1] * scale[i];
        m.m[4 * i + 2] = r.m[3 * i + 2] * scale[i];
    }
    // Undoes the centre offset: a centre at (5,1,0) with a rotated offset of (0,1,0) puts the node
    // origin back at (5,0,0).
    const Vector3D origin = Body->Position - Matrix3D::TransformVector(r, Body->CenterOfMass);
    m.m[12] = origin.x;
    m.m[13] = origin.y;
    m.m[14] = origin.z;
    TransformMatrix = m;
    Flags |= FlagChanged;  // the world matrix follows
}

// ---------------------------------------------------------- body and geometry

j4RBBody& j4RBtransform::MakeBody()
{
    // An existing record is refilled in place, so pointers to it stay valid. Pose and velocities
    // are not set here; ResetToInitial does that.
    if (!Body) {
        Body = std::make_unique<j4RBBody>();
    }
    Body->Mass = Mass;
    Body->CenterOfMass = CenterOfMass;
    Body->Scale = BodyScale;
    Body->Elasticity = Elasticity;
    Body->Active = Active;
    Body->SetInertiaTensor(InertiaTensor);
    // Body and geometry point at each other. This call and CreateGeometry both set the two links,
    // so either may be made first; without a geometry the record's pointer is cleared.
    Body->Geometry = Geometry.get();
    if (Geometry) {
        Geometry->Body = Body.get();
    }
    return *Body;
}

j4RBGeometry& j4RBtransform::CreateGeometry()
{
    // The cache that refers to the geometry keeps referring to it: a new
    // mesh refills the same record.
    if (!Geometry) {
        Geometry = std::make_unique<j4RBGeometry>();
    }
    // The counts must be in place before Allocate, which sizes the arrays from them.
    Geometry->VertexCount = MeshNumVertices;
    Geometry->FaceCount = MeshNumFaces;
    Geometry->Allocate();
    Geometry->Body = Body.get();
    if (Body) {
        Body->Geometry = Geometry.get();
    }
    return *Geometry;
}

void j4RBtransform::AddFieldConnection(j4Base* field)
{
    FieldConnections.emplace_back(field);
    // The count is published as an attribute of its own, so it has to change together with the
    // list.
    FieldConnectionCount = static_cast<std::int32_t>(FieldConnections.size());
}

// ------------------------------------------------------------------- files

bool j4RBtransform::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    // A kinematic body follows its matrix from the first update on, which
    // may come at the time the node already has.
    UpdateLocalMatrix();
    const auto refuse = [&](const char* why) {
        plat::DebugPrintf("j4RBtransform %s: %s\n", NameOf(*this), why);
        return false;
    };
    reader->BeginSection("RBTRANSFORM_ATTRIBUTES");
    reader->Read("Mass", &Mass, 1);
    reader->Read("Active", &Active, 1);
    reader->Read("Elasticity", &Elasticity, 1);
    reader->Read("CenterOfMass", &CenterOfMass, 1);
    // The file holds the tensor as three columns. They start from the current values, so a column
    // the reader leaves untouched keeps what it had.
    Vector3D columns[3] = {Column(InertiaTensor, 0), Column(InertiaTensor, 1), Column(InertiaTensor, 2)};
    reader->Read("InertiaTensorX", &columns[0], 1);
    reader->Read("InertiaTensorY", &columns[1], 1);
    reader->Read("InertiaTensorZ", &columns[2], 1);
    for (int i = 0; i < 3; ++i) {
        SetColumn(InertiaTensor, i, columns[i]);
    }
    reader->Read("InitialPosition", &InitialPosition, 1);
    reader->Read("InitialOrientation", &InitialOrientation, 1);
    reader->Read("InitialVelocity", &InitialVelocity, 1);
    reader->Read("InitialSpin", &InitialSpin, 1);
    reader->Read("Scale", &BodyScale, 1);
    // By now the node's members hold the values read, but the record has not been touched: a
    // refusal here comes before MakeBody. Zero and negative numbers pass.
    if (!Finite(Mass) || !Finite(Elasticity) || !Finite(CenterOfMass) || !Finite(columns[0]) ||
        !Finite(columns[1]) || !Finite(columns[2]) || !Finite(InitialPosition) || !Finite(InitialOrientation) ||
        !Finite(InitialVelocity) || !Finite(InitialSpin) || !Finite(BodyScale)) {
        return refuse("a value is not a finite number");
    }
    std::int32_t fields = 0;
    // Each entry takes at least four bytes, which lets the reader turn down a count the file
    // cannot hold before the list is sized by it.
    if (!reader->ReadCount("FieldConnections", &fields, sizeof(std::uint32_t))) {
        return refuse("bad field connection count");
    }
    // Drops the earlier entries and makes room first, since the read below fills the elements in
    // place.
    FieldConnections.assign(static_cast<std::size_t>(fields), j4NodeRef());
    FieldConnectionCount = fields;
    reader->Read(nullptr, FieldConnections.data(), fields);
    MakeBody();
    if (!ReadMesh(reader)) {
        // What was read of the mesh is dropped: an empty geometry collides
        // with nothing.
        MeshNumVertices = MeshNumFaces = 0;
        CreateGeometry();
        return false;
    }
    reader->EndSection();
    return true;
}

// The counts come first because they size the arrays. The values are checked after the three
// sections have been read and closed. On failure the geometry may be partly filled, and Read
// empties it.
bool j4RBtransform::ReadMesh(j4GraphReader* reader)
{
    const auto refuse = [&](const char* why) {
        plat::DebugPrintf("j4RBtransform %s: %s\n", NameOf(*this), why);
        return false;
    };
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
    if (!reader->ReadCount("MeshNumVertices", &vertices, kVertexBytes)) {
        return refuse("bad vertex count");
    }
    if (!reader->ReadCount("MeshNumFaces", &faces, kFaceBytes)) {
        return refuse("bad face count");
    }
    MeshNumVertices = vertices;
    MeshNumFaces = faces;
    j4RBGeometry& g = CreateGeometry();
    reader->BeginSection("Vertices");
    reader->Read(nullptr, g.LocalVertices.data(), vertices);
    reader->EndSection();
    reader->BeginSection("FaceNormals");
    reader->Read(nullptr, g.LocalNormals.data(), faces);
    reader->EndSection();
    std::vector<Vector3D> indices(static_cast<std::size_t>(faces));
    reader->BeginSection("Faces");
    reader->Read(nullptr, indices.data(), faces);
    reader->EndSection();
    for (const Vector3D& v : g.LocalVertices) {
        if (!Finite(v)) {
            return refuse("a vertex is not a finite point");
        }
    }
    for (const Vector3D& n : g.LocalNormals) {
        if (!Finite(n)) {
            return refuse("a face normal is not a finite vector");
        }
    }
    for (std::size_t j = 0; j < indices.size(); ++j) {
        const float index[3] = {indices[j].x, indices[j].y, indices[j].z};
        for (int k = 0; k < 3; ++k) {
            // Indices are stored as floats and truncated.
            const float whole = std::trunc(index[k]);
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused too. With 4 vertices, 3.7 becomes 3 and passes, while 4.0 is refused.
            if (!(whole >= 0.0f && whole < static_cast<float>(vertices))) {
                return refuse("a face names a vertex the mesh does not have");
            }
            // Faces is one flat array with three entries per face: corner 1 of face 2 is entry 7.
            g.Faces[j * 3 + static_cast<std::size_t>(k)] = static_cast<int>(whole);
        }
    }
    return true;
}

bool j4RBtransform::Write(j4GraphWriter* writer)
{
    // Each call stands before "&& ok", so the later parts are still written after a failure while
    // the failure is kept in the result. The order of the entries must match Read.
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("RBTRANSFORM_ATTRIBUTES") && ok;
    ok = writer->Write("Mass", &Mass, 1) && ok;
    ok = writer->Write("Active", &Active, 1) && ok;
    ok = writer->Write("Elasticity", &Elasticity, 1) && ok;
    ok = writer->Write("CenterOfMass", &CenterOfMass, 1) && ok;
    const Vector3D columns[3] = {Column(InertiaTensor, 0), Column(InertiaTensor, 1), Column(InertiaTensor, 2)};
    ok = writer->Write("InertiaTensorX", &columns[0], 1) && ok;
    ok = writer->Write("InertiaTensorY", &columns[1], 1) && ok;
    ok = writer->Write("InertiaTensorZ", &columns[2], 1) && ok;
    ok = writer->Write("InitialPosition", &InitialPosition, 1) && ok;
    ok = writer->Write("InitialOrientation", &InitialOrientation, 1) && ok;
    ok = writer->Write("InitialVelocity", &InitialVelocity, 1) && ok;
    ok = writer->Write("InitialSpin", &InitialSpin, 1) && ok;
    ok = writer->Write("Scale", &BodyScale, 1) && ok;
    // Taken from the list itself and not from FieldConnectionCount, so the count written matches
    // the entries that follow.
    const auto fields = static_cast<std::int32_t>(FieldConnections.size());
    ok = writer->Write("FieldConnections", &fields, 1) && ok;
    ok = writer->Write(nullptr, FieldConnections.data(), fields) && ok;
    ok = WriteMesh(writer) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

bool j4RBtransform::WriteMesh(j4GraphWriter* writer)
{
    // The geometry's own arrays are what is written; without one the mesh
    // is empty.
    const j4RBGeometry empty;
    // A geometry whose counts and arrays do not agree is written as an empty mesh too, since the
    // writes below take their lengths from the counts.
    const j4RBGeometry& g = Geometry && Geometry->IsConsistent() ? *Geometry : empty;
    const std::int32_t vertices = g.VertexCount;
    const std::int32_t faces = g.FaceCount;
    std::vector<Vector3D> indices(static_cast<std::size_t>(faces));
    for (std::size_t j = 0; j < indices.size(); ++j) {
        // Indices go out as floats, the form ReadMesh expects; a float holds whole numbers exactly
        // up to 16,777,216.
        indices[j] = {static_cast<float>(g.Faces[j * 3]), static_cast<float>(g.Faces[j * 3 + 1]),
                      static_cast<float>(g.Faces[j * 3 + 2])};
    }
    bool ok = writer->Write("MeshNumVertices", &vertices, 1);
    ok = writer->Write("MeshNumFaces", &faces, 1) && ok;
    ok = writer->BeginSection("Vertices") && ok;
    ok = writer->Write(nullptr, g.LocalVertices.data(), vertices) && ok;
    ok = writer->EndSection() && ok;
    ok = writer->BeginSection("FaceNormals") && ok;
    ok = writer->Write(nullptr, g.LocalNormals.data(), faces) && ok;
    ok = writer->EndSection() && ok;
    ok = writer->BeginSection("Faces") && ok;
    ok = writer->Write(nullptr, indices.data(), faces) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

// -------------------------------------------------------------- references

void j4RBtransform::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    // A record made by Read is kept as it is; a node that was created or cloned gets its record
    // here.
    if (!Body) {
        MakeBody();
    }
    for (j4NodeRef& field : FieldConnections) {
        field.Resolve(graph);
    }
}

void j4RBtransform::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    // The solver lists this node and the node refers back to it; letting go of this end breaks the
    // loop.
    Solver.Release();
    for (j4NodeRef& field : FieldConnections) {
        // The entries stay in the list, so its length still agrees with FieldConnectionCount.
        field.Release();
    }
}

j4Base* j4RBtransform::Clone(j4Base* target)
{
    // A target that is passed in must already be a j4RBtransform, as the cast does not check it.
    auto* copy = target ? static_cast<j4RBtransform*>(target) : new j4RBtransform;
    j4Transform::Clone(copy);
    copy->Solver.CopyFrom(Solver);
    copy->Mass = Mass;
    copy->Active = Active;
    copy->Elasticity = Elasticity;
    copy->CenterOfMass = CenterOfMass;
    copy->InertiaTensor = InertiaTensor;
    copy->InitialPosition = InitialPosition;
    copy->InitialOrientation = InitialOrientation;
    copy->InitialVelocity = InitialVelocity;
    copy->InitialSpin = InitialSpin;
    copy->BodyScale = BodyScale;
    copy->FieldConnections = FieldConnections;
    copy->FieldConnectionCount = FieldConnectionCount;
    copy->MeshNumFaces = MeshNumFaces;
    copy->MeshNumVertices = MeshNumVertices;
    // The record is not shared or copied. ResolveConnections finds none and makes one from the
    // copied values, which also links it to the copied geometry.
    copy->Body.reset();
    if (Geometry) {
        copy->Geometry = std::make_unique<j4RBGeometry>(*Geometry);
        // The copied pointer still names the source's body, so it is cleared until MakeBody sets
        // the copy's own.
        copy->Geometry->Body = nullptr;
        copy->Geometry->Dirty = true;
    } else {
        copy->Geometry.reset();
    }
    copy->FieldForce = FieldForce;
    copy->FieldPosition = FieldPosition;
    copy->FieldVelocity = FieldVelocity;
    return copy;
}
