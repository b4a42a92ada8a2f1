/*
 * Passes one element of InputArray to Output, chosen by rounding Selector. SetTime pulls the
 * connected values, evaluates the curve behind the chosen element and pulls again before copying
 * it. AddToEvaluationList leaves those curves out, so the evaluation in SetTime is what brings
 * them up to date. Reading and writing go through AllocateInputs and InputCount, which keep the
 * element count within the memory really held.
 */
#include "engine/motion/j4Choice.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "platform/debug.h"

namespace {

// Has to stay the attribute id of InputArray. A curve connected to another attribute, such as
// Selector, does not count as a curve input and goes on the evaluation list like any other source.
constexpr std::uint32_t kInputArrayAttribute = 9;

bool IsCurveInput(const j4Connection& c)
{
    const j4Base* source = c.Source.Get();
    return c.OutputAttributeID == kInputArrayAttribute && source && source->IsA(j4TypeAnimationCurve);
}

}  // namespace

j4Base* j4Choice::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Choice;
}

j4Choice::~j4Choice()
{
    delete[] InputArray;
}

void j4Choice::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("nInputs = j4BaseNumberAttributes", AttributeLong, &AttributeField<&j4Choice::nInputs>);
    table.Add("InputArray", AttributeFloatPointer, &AttributeField<&j4Choice::InputArray>, 8);
    table.Add("Output", AttributeFloat, &AttributeField<&j4Choice::Output>);
    table.Add("Selector", AttributeFloat, &AttributeField<&j4Choice::Selector>);
}

// The old array and both counts are cleared first, so a failure leaves null and zero rather than a
// stale count. Zero inputs still allocate one element, so success means a non-null array.
bool j4Choice::AllocateInputs(std::int32_t n)
{
    delete[] InputArray;
    InputArray = nullptr;
    nInputs = allocated_ = 0;
    if (n < 0) {
        return false;
    }
    InputArray = new (std::nothrow) float[n > 0 ? static_cast<std::size_t>(n) : 1]();
    if (!InputArray) {
        return false;
    }
    nInputs = allocated_ = n;
    return true;
}

std::int32_t j4Choice::SelectedIndex() const
{
    // A selector of 1.4 becomes 1.9 and picks 1, while 1.5 becomes 2.0 and picks 2. The range test
    // comes before the cast because converting a float that does not fit the integer is undefined.
    const float index = std::trunc(Selector + 0.5f);
    // Far outside any input list (or NaN): no index.
    if (!(index >= -1.0f && index <= static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2))) {
        return -1;
    }
    return static_cast<std::int32_t>(index);
}

void j4Choice::SetTime(float time)
{
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    LastTime = CurrentTime;
    CurrentTime = time;
    const std::int32_t i = SelectedIndex();
    // The selected curve is evaluated before its value is taken, so the
    // output never lags behind it (nor shows a value the curve had when it
    // was last selected).
    bool evaluated = false;
    for (j4Connection* c = GetConnections(); c; c = c->Next) {
        // With no index, i is -1 and becomes the largest unsigned value here, which no ordinary
        // input index equals.
        if (IsCurveInput(*c) && c->OutputIndex == static_cast<std::uint32_t>(i)) {
            c->Source.Get()->SetTime(time);
            evaluated = true;
        }
    }
    if (evaluated) {
        PullInputs(time);
    }
    if (i >= 0 && i < InputCount()) {
        Output = InputArray[i];
    }
}

bool j4Choice::AddToEvaluationList(j4NodeListEntry*& head)
{
    const j4NodeRef self(this);  // the list's entry may hold the only count while it moves
    if (j4NodeListEntry* entry = FindNodeListEntry(head, this)) {
        // A node already in front needs no move. One on an influence cycle must stay put, or the
        // nodes of the loop would keep moving each other forward without end.
        if (entry == head || HasInfluenceCycle(this) != 0) {
            return false;
        }
        entry->Unlink();
        delete entry;
    }
    // The node goes in front first and its sources are then added in front of it, so they come
    // earlier in the list than the node that uses them.
    head = new j4NodeListEntry(this, head);
    for (j4Connection* c = GetConnections(); c; c = c->Next) {
        if (j4Base* source = c->Source.Get(); source && !IsCurveInput(*c)) {
            source->AddToEvaluationList(head);
        }
    }
    return true;
}

bool j4Choice::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("CHOICE_ATTRIBUTES");
    std::int32_t n = 0;
    if (!reader->ReadCount("NumberInputs", &n, sizeof(float)) || !AllocateInputs(n)) {
        plat::DebugPrintf("j4Choice: %s has no readable input count\n",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)");
        AllocateInputs(0);
        reader->EndSection();
        return false;
    }
    reader->Read("InputArray", InputArray, n);
    reader->Read("Selector", &Selector, 1);
    reader->EndSection();
    return true;
}

bool j4Choice::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    const std::int32_t n = InputCount();
    // The call stands before "&& ok" so that each step still runs after an earlier failure and the
    // section is closed.
    ok = writer->BeginSection("CHOICE_ATTRIBUTES") && ok;
    ok = writer->Write("NumberInputs", &n, 1) && ok;
    ok = writer->Write("InputArray", InputArray, n) && ok;
    ok = writer->Write("Selector", &Selector, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}
