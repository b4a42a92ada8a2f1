/*
 * Takes an actor through a list of points, one at a time, by elapsed clock time. Points are added
 * singly or built from named marks in the scene, and Start stores the controllers and enters the
 * first one. Each Update advances the current point, by root motion for clip points or by turning
 * and stepping for walk points, and clears the turning and walking flags as those parts finish.
 * When both are clear, BeginPoint enters the next point or ends the run. Until a point has been
 * entered, Update does nothing.
 */
#include "game/shell/GJ4PathFollower.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/j4Transform.h"
#include "framework/GBaseTime.h"
#include "game/shell/GAnimNameCreator.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "platform/debug.h"

namespace {

// Exact comparison without tolerance: a turn or walk counts as complete here only when the step
// lands on the target itself.
bool Same(const Vector3D& a, const Vector3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Drops the height, so that angles and sideways steps are worked out in the horizontal plane.
Vector3D Flat(Vector3D v)
{
    v.y = 0.0f;
    return v;
}

// The number at the start of text, as atof reads it in the C locale; 0 when
// there is none.
float LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    float value = 0.0f;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit, so "0.5x" gives 0.5. A number out of
    // float's range gives 0, like missing text.
    return result.ec == std::errc() ? value : 0.0f;
}

// The text of cut after a marker at position at (two characters long); empty
// when the marker's text lies past the cut.
std::string_view After(std::string_view cut, std::size_t at)
{
    // For "a_C_walk" and at = 2 the result is "walk". The length test is needed because substr
    // throws when its start lies past the end.
    return at + 2 <= cut.size() ? cut.substr(at + 2) : std::string_view();
}

// cut ended before the character that precedes the marker at position at.
std::string_view Before(std::string_view cut, std::size_t at)
{
    // Also drops the underscore before the marker: "x_R_1" with at = 2 leaves "x". The minimum
    // covers a cut already shorter than that.
    return cut.substr(0, std::min(cut.size(), at > 0 ? at - 1 : 0));
}

}  // namespace

void GJ4PathFollower::AddPoint(const char* clipName)
{
    GPathPoint point;
    point.clipPoint = 1;
    point.clipName = clipName ? clipName : "";
    point.collide = true;
    points_.push_back(point);
}

void GJ4PathFollower::AddPointWithClip(j4Transform* node, const char* clipName, const char* turnClipName,
                                       std::int32_t turnMode, std::int32_t moveMode, float moveSpeed,
                                       float turnSpeed, float arrivalDistance, bool collide)
{
    GPathPoint point;
    point.clipName = clipName ? clipName : "";
    point.turnClipName = turnClipName ? turnClipName : "";
    point.node = node;
    point.turnMode = turnMode;
    point.moveMode = moveMode;
    point.moveSpeed = moveSpeed;
    point.turnSpeed = turnSpeed;
    point.arrivalDistance = arrivalDistance;
    point.collide = collide;
    points_.push_back(point);
}

void GJ4PathFollower::ClearPoints()
{
    // Without points there is nothing to follow: a running follower stops.
    points_.clear();
    current_ = 0;
    running_ = turning_ = walking_ = false;
}

// Works from right to left, shortening the text after each part. "P_C_walk_R_0.5_M_1.2_03" first
// loses "_03"; the move number is then 1.2, leaving "P_C_walk_R_0.5"; the turn number is 0.5,
// leaving "P_C_walk"; and the clip is "walk". The parts must therefore stand in the order clip,
// turn, move.
bool GJ4PathFollower::ParsePointName(const char* name, GPointNameData& out, const char* defaultClipName)
{
    out.clipName = defaultClipName ? defaultClipName : "";
    // These stay when a marker is absent. A marker that is present but has no readable number
    // gives 0 instead.
    out.turnNumber = 0.7f;
    out.moveNumber = 0.7f;
    const std::string_view full = name ? name : "";
    const std::size_t clip = full.find("C_");
    const std::size_t turn = full.find("R_");
    const std::size_t move = full.find("M_");
    std::string_view cut = full;
    // The last underscore and what follows are always dropped, so a name needs a closing index for
    // its last part to be read: "M_1" is cut to "M" and its move number becomes 0.
    if (const std::size_t last = full.rfind('_'); last != std::string_view::npos) {
        cut = full.substr(0, last);
    }
    // Every part is read inside what is left of the name, so a marker whose
    // text was cut away reads as nothing.
    if (move != std::string_view::npos) {
        out.moveNumber = LeadingNumber(After(cut, move));
        cut = Before(cut, move);
    }
    if (turn != std::string_view::npos) {
        out.turnNumber = LeadingNumber(After(cut, turn));
        cut = Before(cut, turn);
    }
    if (clip != std::string_view::npos) {
        const std::string_view text = After(cut, clip);
        if (!text.empty()) {
            out.clipName.assign(text);
        }
    }
    return true;
}

void GJ4PathFollower::BuildFromNode(j4HierarchyBase* pathNode, const char* defaultClipName, bool spreadTurns)
{
    if (!pathNode) {
        return;
    }
    // Collected first because each point needs the mark before it; children of other types do not
    // count as marks.
    std::vector<j4Transform*> marks;
    for (std::int32_t i = 0; i < pathNode->GetChildCount(); ++i) {
        j4HierarchyBase* child = pathNode->GetChild(i);
        if (child && child->IsA(j4TypeTransform)) {
            marks.push_back(static_cast<j4Transform*>(child));
        }
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // A mark's name tells of the walk from it to the next mark.
        const j4Transform* named = marks[i == 0 ? 0 : i - 1];
        GPointNameData data;
        ParsePointName(named->NodeName.Text(), data, defaultClipName);
        // A negative speed would walk or turn away from the mark for ever.
        if (data.moveNumber < 0.0f || data.turnNumber < 0.0f) {
            plat::DebugPrintf("GJ4PathFollower: the mark \"%.64s\" names a negative speed; its size is used\n",
                              named->NodeName.Text() ? named->NodeName.Text() : "");
            data.moveNumber = std::fabs(data.moveNumber);
            data.turnNumber = std::fabs(data.turnNumber);
        }
        float turnSpeed = data.turnNumber;
        // Example: axes 1.57 radians apart, marks 4 units apart and a move speed of 2 give a walk
        // of 2 seconds and a turn speed of 0.785. The first mark has none before it and keeps the
        // turn number from its name.
        if (spreadTurns && i > 0) {
            const float angle =
                AngleBetweenVectors(Flat(GetNodeAxisZ(marks[i - 1])), Flat(GetNodeAxisZ(marks[i])));
            Vector3D previous = GetNodePosition(marks[i - 1]);
            const Vector3D here = GetNodePosition(marks[i]);
            previous.y = here.y;
            const float distance = Vector3D::Length(here - previous);
            // Both tests guard a division by zero: a zero speed or two marks at the same
            // horizontal place fall back to 1 radian per second.
            turnSpeed = data.moveNumber != 0.0f && distance / data.moveNumber != 0.0f
                            ? angle / (distance / data.moveNumber)
                            : 1.0f;
        }
        // Turn mode 2 and move mode 1: the actor takes on the mark's direction while walking
        // straight onto it. With an arrival distance of 0 the walk ends only on the exact spot.
        AddPointWithClip(marks[i], data.clipName.c_str(), data.clipName.c_str(), 2, 1, data.moveNumber, turnSpeed,
                         0.0f, true);
    }
}

bool GJ4PathFollower::Start(GBaseTime* clock, GJ4AnimController* controller, GJ4AnimController* secondController,
                            GAnimNameCreator* nameMaker, GJ4CollisionSet* setA, GJ4CollisionSet* setB)
{
    clock_ = clock;
    controller_ = controller;
    secondController_ = secondController;
    nameMaker_ = nameMaker;
    setA_ = setA;
    setB_ = setB;
    if (!clock_ || !controller_) {
        return false;
    }
    // Makes BeginPoint enter point 0 instead of advancing, so a follower can be restarted in the
    // middle of a path.
    running_ = false;
    clock_->GetElapsed();  // the first frame starts now
    return BeginPoint();
}

void GJ4PathFollower::SetSecondController(GJ4AnimController* controller, GAnimNameCreator* nameMaker)
{
    secondController_ = controller;
    nameMaker_ = nameMaker;
    if (running_ && secondController_ && nameMaker_ && current_ < points_.size()) {
        secondController_->PlayClip(nameMaker_->MakeName(points_[current_].clipName).c_str(), nullptr, true, true);
    }
}

// The second model plays its own version of the clip, under the name the name maker gives; without
// a name maker it is left alone.
void GJ4PathFollower::PlayOnBoth(const std::string& clip)
{
    controller_->PlayClip(clip.c_str(), nullptr, true, true);
    if (secondController_ && nameMaker_) {
        secondController_->PlayClip(nameMaker_->MakeName(clip).c_str(), nullptr, true, true);
    }
}

// Past the end current_ stays at the number of points and running_ is cleared, so a later call
// starts again from point 0.
bool GJ4PathFollower::BeginPoint()
{
    current_ = running_ ? current_ + 1 : 0;
    if (current_ >= points_.size() || !controller_) {
        running_ = false;
        return false;
    }
    PlayOnBoth(points_[current_].clipName);
    // Both flags start set, so a point lasts for at least one Update; the update methods clear the
    // one that does not apply.
    running_ = turning_ = walking_ = true;
    offsetTaken_ = false;
    return true;
}

void GJ4PathFollower::Move(const GPathPoint& point, const Vector3D& d)
{
    const bool collided =
        MoveNodeWithCollisions(ActorNode, d, point.collide ? setA_ : nullptr, point.collide ? setB_ : nullptr);
    // With a step of (1,0,0) and a Y axis of (0,1,0) the cross product is (0,0,1): sideways and
    // equally long. This second move is given no collision sets and its result is ignored, so one
    // call makes at most two moves.
    if (collided) {
        // Step aside of what was touched.
        MoveNodeWithCollisions(ActorNode, Vector3D::Cross(Flat(d), GetNodeAxisY(ActorNode)), nullptr, nullptr);
    }
}

void GJ4PathFollower::UpdateClipPoint(GPathPoint& point, float dt)
{
    const char* clip = point.clipName.c_str();
    // The frame that reaches the end resets the root motion instead of applying it, and Update
    // enters the next point in that same frame.
    if (controller_->AdvanceClip(clip, dt, kClipPointEnd)) {
        // The last fifth of the clip is not waited for.
        turning_ = walking_ = false;
        controller_->ResetRootMotion(clip, false, 0.0f, false);
        return;
    }
    // Only the first controller is advanced; the second takes over its clip time, which keeps the
    // two models in step.
    if (secondController_ && nameMaker_) {
        secondController_->SetManagerClipTime(nameMaker_->MakeName(point.clipName).c_str(),
                                              controller_->GetManagerClipTime(clip));
    }
    controller_->ApplyRootMotion(clip, false);
}

void GJ4PathFollower::UpdateWalkPoint(GPathPoint& point, float dt)
{
    // Read again each frame, so a moving node is followed. Without a node, the offset is taken
    // once per point, and turn mode 1 keeps that direction while the actor moves.
    if (point.node) {
        point.position = GetNodePosition(point.node);
        point.direction = GetNodeAxisZ(point.node);
    } else if (!offsetTaken_) {
        offset_ = point.position - ActorNode->Translate;
        offsetTaken_ = true;
    }

    if (point.turnMode == 1 || point.turnMode == 2) {
        // Reached when the walk part has finished but the turn has not.
        if (!walking_ && !point.turnClipName.empty()) {
            PlayOnBoth(point.turnClipName);
        }
        Vector3D wanted = point.direction;
        if (point.turnMode == 1) {
            wanted = point.node ? point.position - ActorNode->Translate : offset_;
        }
        wanted = Flat(wanted);
        const Vector3D axis = Flat(GetNodeAxisZ(ActorNode));
        float angle = AngleBetweenVectors(axis, wanted);
        // The sign picks the shorter way round. Facing (0,0,1) and wanting (1,0,0), the cross
        // product's Y is 1 and the angle stays positive; wanting (-1,0,0) makes it -1 and the
        // angle negative.
        if (Vector3D::Cross(axis, wanted).y < 0.0f) {
            angle = -angle;
        }
        const float heading = ActorNode->Rotate.y;
        // The heading travels in a vector's Y so that the stepping function for points can limit
        // the turn as well. X and Z are zero, so SetRotate below also clears the actor's other two
        // angles.
        const Vector3D target{0.0f, heading + angle, 0.0f};
        const Vector3D turned = StepTowardPoint({0.0f, heading, 0.0f}, target, point.turnSpeed, dt);
        turning_ = !Same(turned, target);
        ActorNode->SetRotate(turned);
    } else {
        turning_ = false;
    }

    if (point.moveMode == 1 || point.moveMode == 2) {
        // The walk is horizontal: the actor keeps its height.
        const Vector3D goal{point.position.x, ActorNode->Translate.y, point.position.z};
        const Vector3D stepped = StepTowardPoint(ActorNode->Translate, goal, point.moveSpeed, dt);
        const Vector3D step = stepped - ActorNode->Translate;
        if (point.moveMode == 1) {
            // Measured before the move, so the walk may end on distance while this frame's step is
            // still carried out.
            const float before = Vector3D::Length(goal - ActorNode->Translate);
            walking_ = !(Same(stepped, goal) || before <= point.arrivalDistance);
            // In mode 2, while the step would leave moveSpeed units or more to go, the actor moves
            // along its own Z axis and walking_ stays as it is: with a moveSpeed of 2, from 2
            // units outward. The turning above is what steers it.
            Move(point, step);
        } else if (Vector3D::Length(stepped - goal) >= point.moveSpeed) {
            // Frames come at 60 a second: a whole axis length a frame.
            Move(point, GetNodeAxisZ(ActorNode));
        } else {
            Move(point, step);
            // Measured after the move, because a collision may have put the actor somewhere other
            // than stepped.
            const float after = Vector3D::Length(goal - ActorNode->Translate);
            walking_ = !(Same(stepped, goal) || after <= point.arrivalDistance);
        }
    } else {
        walking_ = false;
    }
}

bool GJ4PathFollower::Update()
{
    // While running_ is set, current_ is a valid index: BeginPoint checks it before setting the
    // flag, and ClearPoints clears both.
    if (!running_) {
        return false;
    }
    const float factor = SpeedFactor == 0.0f ? 1.0f : SpeedFactor;
    // Milliseconds become seconds, and a larger factor slows the walk: 16 ms with a factor of 2
    // gives 0.008.
    const float dt = static_cast<float>(clock_->GetElapsed()) * 0.001f / factor;
    GPathPoint& point = points_[current_];
    if (point.clipPoint) {
        UpdateClipPoint(point, dt);
    } else if (ActorNode) {
        UpdateWalkPoint(point, dt);
    } else {
        // A walk point without an actor is passed over in one frame.
        turning_ = walking_ = false;
    }
    if (!turning_ && !walking_) {
        // After the last point this clears running_, so the return value below reports the end in
        // the same frame.
        BeginPoint();
    }
    return running_;
}
