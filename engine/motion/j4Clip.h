#pragma once
// j4Clip: one animation clip, a group of animation curves evaluated together
// at one clip time. The animation manager owns and plays clips; the graph
// pass does not evaluate them (their time update is the base one).
#include "engine/core/j4ClipBase.h"

extern const char* const j4ClipOffsetTypeNames[];

class j4Clip : public j4ClipBase {
    J4_NODE_TYPE(j4Clip, j4TypeClip)
    J4_NODE_ATTRIBUTES(j4Clip)

public:
    j4Clip() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Section "CLIP_ATTRIBUTES". False for a curve count the file cannot
    // hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The base resolution, then the curves; the clip feeds their time, so
    // they stop following their own.
    void ResolveConnections(j4NodeLookup* graph) override;

    // EvalTime = time; every curve evaluated at it into OutputArray.
    void Evaluate(float time) override;

protected:
    ~j4Clip() override = default;
};
