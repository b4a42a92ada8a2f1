#pragma once
// j4Choice: passes on one of several inputs, picked by a selector value
// rounded to the nearest index. Curves connected to the inputs are evaluated
// by the choice itself, only the selected one each frame.
#include "engine/core/j4Base.h"

class j4Choice : public j4Base {
    J4_NODE_TYPE(j4Choice, j4TypeChoice)
    J4_NODE_ATTRIBUTES(j4Choice)

public:
    j4Choice() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Pulls the inputs, evaluates the selected input's curve and passes the
    // selected input on; a selector outside the inputs keeps the output.
    void SetTime(float time) override;
    // As a plain node, except that curves feeding the inputs are left off
    // the list: the choice evaluates the one it selects.
    bool AddToEvaluationList(j4NodeListEntry*& head) override;
    // Section "CHOICE_ATTRIBUTES"; false for an input count the file cannot
    // hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;

    // Replaces the inputs by n zeros. False (no inputs) for a negative n or
    // when memory runs out.
    bool AllocateInputs(std::int32_t n);
    // The index the selector picks: Selector + 0.5 truncated.
    std::int32_t SelectedIndex() const;

    std::int32_t nInputs = 0;
    float* InputArray = nullptr;
    float Output = 0.0f;
    float Selector = 0.0f;

protected:
    ~j4Choice() override;

private:
    std::int32_t InputCount() const { return nInputs <= 0 ? 0 : (nInputs < allocated_ ? nInputs : allocated_); }

    std::int32_t allocated_ = 0;
};
