#pragma once
// GJ4PathFollower: walks an actor along a list of path points, playing a clip
// at each through the actor's animation controller. A clip point lets the
// clip move the actor by its root motion and ends when most of the clip has
// played; a walk point turns the actor and moves its node toward a node of
// the scene while the point's clip loops. The torero's and the picador's
// scripted walks derive from it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "framework/GBase.h"

class GAnimNameCreator;
class GBaseTime;
class GJ4AnimController;
class GJ4CollisionSet;
class j4HierarchyBase;
class j4Transform;

struct GPathPoint {
    std::int32_t clipPoint = 0;  // 1 for AddPoint's points, 0 for walk points
    std::string clipName;
    std::string turnClipName;    // may be empty: played while a walk only turns
    j4Transform* node = nullptr; // walked to; may be null
    Vector3D position{0, 0, 0};  // the node's world position, each frame
    Vector3D direction{0, 0, 0}; // the node's Z axis, each frame
    std::int32_t turnMode = 0;   // 0 none, 1 toward the point, 2 to its direction
    std::int32_t moveMode = 0;   // 0 none, 1 straight onto it, 2 ahead until near
    float moveSpeed = 0.0f;      // units per second (mode 2: also "near")
    float turnSpeed = 0.0f;      // radians per second
    float arrivalDistance = 0.0f;
    bool collide = false;
};

// What a mark's name tells: the clip and the turn and move numbers.
struct GPointNameData {
    std::string clipName;
    float turnNumber = 0.7f;
    float moveNumber = 0.7f;
};

class GJ4PathFollower : public GBase {
public:
    // The end of a clip point: this share of its clip has played.
    static constexpr float kClipPointEnd = 0.8f;

    GJ4PathFollower() = default;

    // A clip point: the clip's root motion moves the actor.
    void AddPoint(const char* clipName);
    void AddPointWithClip(j4Transform* node, const char* clipName, const char* turnClipName, std::int32_t turnMode,
                          std::int32_t moveMode, float moveSpeed, float turnSpeed, float arrivalDistance,
                          bool collide);
    void ClearPoints();
    // One walk point per transform child of pathNode; each mark's name (the
    // first mark's own, later ones the previous mark's) gives the clip and
    // the speeds. With spreadTurns a turn lasts the walk between two marks.
    void BuildFromNode(j4HierarchyBase* pathNode, const char* defaultClipName, bool spreadTurns);
    // Reads "<...>_C_<clip>_R_<turn>_M_<move>_<index>" (each part optional).
    static bool ParsePointName(const char* name, GPointNameData& out, const char* defaultClipName);

    // False (not running) without clock or controller, or without points.
    bool Start(GBaseTime* clock, GJ4AnimController* controller, GJ4AnimController* secondController,
               GAnimNameCreator* nameMaker, GJ4CollisionSet* setA, GJ4CollisionSet* setB);
    // A second model reloaded or freed mid-walk hands over its new
    // controller and clip-name maker (null when it has none): the old ones
    // are gone. A running walk plays its current clip on the new one.
    void SetSecondController(GJ4AnimController* controller, GAnimNameCreator* nameMaker);
    // The next point (the first when not running); false past the end.
    bool BeginPoint();
    // Once per frame; the running flag.
    bool Update();

    bool IsRunning() const { return running_; }
    const std::vector<GPathPoint>& GetPoints() const { return points_; }
    std::size_t GetCurrentIndex() const { return current_; }

    // Set directly by the owner.
    j4Transform* ActorNode = nullptr;
    float SpeedFactor = 1.0f;  // divides the time step; 0 counts as 1

private:
    void PlayOnBoth(const std::string& clip);
    void UpdateClipPoint(GPathPoint& point, float dt);
    void UpdateWalkPoint(GPathPoint& point, float dt);
    void Move(const GPathPoint& point, const Vector3D& d);

    std::vector<GPathPoint> points_;
    std::size_t current_ = 0;
    bool running_ = false;
    bool turning_ = false;
    bool walking_ = false;
    GBaseTime* clock_ = nullptr;
    GJ4AnimController* controller_ = nullptr;
    GJ4AnimController* secondController_ = nullptr;
    GJ4CollisionSet* setA_ = nullptr;
    GJ4CollisionSet* setB_ = nullptr;
    GAnimNameCreator* nameMaker_ = nullptr;
    bool offsetTaken_ = false;
    Vector3D offset_{0, 0, 0};
};
