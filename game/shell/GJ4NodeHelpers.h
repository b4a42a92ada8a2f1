#pragma once
// Free functions shared by the game's movers (followers, path followers and
// the actors): vector text, angles, a node's world axes and position,
// bounded steps toward a target, moving a node while sliding along the
// obstacles it touches, clamped motion and turning driven by held keys, and
// opening a graph file by its extension. Main thread only. The only state is
// the held wall normal of SlideAlongHeldHit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector.h"

class j4GraphReader;
class j4Transform;
class GJ4CollisionSet;
class GJ4HitList;

// "(%f, %f, %f)".
std::string FormatVector3(const Vector3D& v);

// Radians between a and b; 0 when either has no length.
float AngleBetweenVectors(const Vector3D& a, const Vector3D& b);

// The world position (the node's world matrix with its parents' recomputed).
Vector3D GetNodePosition(j4Transform* node);
// The X, Y or Z column of the node's world matrix, recomputed over the
// parent's stored world matrix.
Vector3D GetNodeAxisX(j4Transform* node);
Vector3D GetNodeAxisY(j4Transform* node);
Vector3D GetNodeAxisZ(j4Transform* node);

// from moved speed * elapsed toward to, landing on to when closer; to at once
// for a speed of 0.
Vector3D StepTowardPoint(const Vector3D& from, const Vector3D& to, float speed, float elapsed);

// (pitch, heading, 0) from the node's world position to point; heading is
// measured from the z axis toward x, plus pi behind the node.
Vector3D GetAnglesToPoint(j4Transform* node, const Vector3D& point);

// Which side of node's forward (Z) axis other stands on: true when the y of
// (other.Translate - node.Translate) x axis is positive.
bool IsNodeOnPositiveSide(j4Transform* node, j4Transform* other);

// A reader opened on path by its extension (".zna", ".znb", ".grf", any
// case); entry names the archive entry of a ".grf" (null: the one named after
// the archive). Null when the file is missing, has no or another extension or
// cannot be opened.
std::unique_ptr<j4GraphReader> LoadGraphByExtension(const char* path, const char* entry);

void Vector3Copy(Vector3D& dst, const Vector3D& src);
Vector3D& Vector3Assign(Vector3D& dst, const Vector3D& src);

// d made horizontal and slid along the distinct horizontal normals of the
// hits, in order; shorter than 0.0001 gives zero.
Vector3D SlideAlongHits(const Vector3D& d, const GJ4HitList& hits);
// As SlideAlongHits, but while two or more walls are touched it keeps
// sliding along the same one (the held normal) instead of flickering.
Vector3D SlideAlongHeldHit(const Vector3D& d, const GJ4HitList& hits);
// Forgets the held normal (shared by every mover; tests reset it).
void ResetHeldHit();

// Moves node by d, slid along what the owner of set A (else of set B)
// touches at its present place; true when it touched something. Either set
// may be null.
bool MoveNodeWithCollisions(j4Transform* node, const Vector3D& d, GJ4CollisionSet* setA, GJ4CollisionSet* setB);

// speed (held by the caller) grows by step up to limit, or falls by step
// down to -limit; the node moves by its axis (1 X, 2 Y, 4 Z) times speed,
// slid along what set A's (else set B's) owner touches, times elapsed * 25.
void MoveNodeAlongAxisClamped(j4Transform* node, GJ4CollisionSet* setA, float& speed, float step, float limit,
                              int axis, bool increase, float elapsed, GJ4CollisionSet* setB);
// rate (held by the caller) grows or falls by step within +-limit, is scaled
// by elapsed * 25 (the caller keeps the scaled value) and turns the node
// about Y by it. The axis is always 2.
void RotateNodeDamped(j4Transform* node, float& rate, float step, float limit, int axis, bool increase,
                      float elapsed);

// out gets the half of list that holds id: list[0..size/2] in order (true),
// else list[size-1] down to list[size/2] (false). The middle element belongs
// to both halves.
bool PickHalfOfList(std::int32_t id, const std::vector<std::int32_t>& list, std::vector<std::int32_t>& out);
