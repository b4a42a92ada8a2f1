#pragma once
// j4ClipBase: an animation clip as the animation manager sees it: a group of
// animation curves evaluated together at one clip time, with its own time
// range, a time scale, a loop flag and how its outputs mix. The clip node
// class itself (j4Clip, with its graph-file section) lives in the motion
// library; the manager plays every node of that class through this base.
#include <cstdint>

#include "engine/core/j4Base.h"

class j4ClipBase : public j4Base {
public:
    // How the manager mixes a clip's outputs.
    enum OffsetKind : std::uint32_t {
        OffsetRelative = 0,  // added to the values the outputs had at activation
        OffsetAbsolute = 1,  // blended over what lower priorities left
    };

    // Evaluates every curve at time into OutputArray (EvalTime = time).
    virtual void Evaluate(float time) = 0;

    // Replaces the arrays by n empty curves (null references, zero outputs,
    // map entries 0). False, with no curves, for a negative n or when memory
    // runs out.
    bool AllocateCurves(std::int32_t n);

    // The clip outputs that exist both by count and in the arrays.
    std::int32_t CurveCount() const
    {
        return NumberAnimationCurves <= 0 ? 0
               : NumberAnimationCurves < allocatedCurves_ ? NumberAnimationCurves
                                                           : allocatedCurves_;
    }

    float EvalTime = 0.0f;
    std::int32_t NumberAnimationCurves = 0;
    j4NodeRef* AnimationCurveArray = nullptr;  // one curve per output
    float* OutputArray = nullptr;               // one value per curve
    std::uint32_t* CharacterMapArray = nullptr; // per output, the manager output it feeds
    // The clip's own time range, not the node times of j4Base.
    float StartTime = 0.0f;
    float EndTime = 0.0f;
    float Scale = 1.0f;  // the manager advances the clip by elapsed / Scale
    std::uint32_t OffsetType = OffsetAbsolute;
    bool Loop = false;

protected:
    ~j4ClipBase() override { FreeCurves(); }

    void FreeCurves();

private:
    std::int32_t allocatedCurves_ = 0;
};
