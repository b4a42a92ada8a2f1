/*
 * Feeds a keyed curve from the node graph: SetTime pulls the connected inputs, drops the cached
 * key segment when one of them writes the keys, picks the input and stores the result of Evaluate
 * in CurrentValue. The keys live in Keys, whose fields the attribute table hands out directly, so
 * connections can write them without calling its functions. Read and Write move the same fields in
 * the same order, and a change to one needs the same change in the other.
 */
#include "engine/core/j4AnimationCurve.h"

#include <new>

#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

namespace {

// Attribute indices of the keys: a connection that writes one of them
// changes the keys under the cached segment.
constexpr std::uint32_t kFirstKeyAttribute = 10;  // "nKeys"
// The five key entries stand together in InitAttributeTable, nKeys first, which gives 10 to 14; an
// entry added before or among them means changing these bounds.
constexpr std::uint32_t kLastKeyAttribute = 14;   // "OutTangentSlopeArray"

// The cast is unchecked, so node has to be a j4AnimationCurve, as it is for the accessors
// registered in this class's own table.
j4CurveKeys& KeysOf(j4Base& node)
{
    return static_cast<j4AnimationCurve&>(node).Keys;
}

}  // namespace

j4Base* j4AnimationCurve::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4AnimationCurve;
}

void j4AnimationCurve::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("InputValue", AttributeFloat, &AttributeField<&j4AnimationCurve::InputValue>);
    table.Add("CurrentValue", AttributeFloat, &AttributeField<&j4AnimationCurve::CurrentValue>);
    // A write here changes the count without SetKeyCount, hence UsableCount in Write.
    table.Add("nKeys", AttributeLong, [](j4Base& n) -> void* { return &KeysOf(n).KeyCount(); });
    table.Add("KeyTimeArray", AttributeFloatPointer, [](j4Base& n) -> void* { return KeysOf(n).TimesSlot(); }, 10);
    table.Add("KeyValueArray", AttributeFloatPointer, [](j4Base& n) -> void* { return KeysOf(n).ValuesSlot(); },
              10);
    table.Add("InTangentSlopeArray", AttributeGenericStructPointer,
              [](j4Base& n) -> void* { return KeysOf(n).InSlopesSlot(); }, 10);
    table.Add("OutTangentSlopeArray", AttributeGenericStructPointer,
              [](j4Base& n) -> void* { return KeysOf(n).OutSlopesSlot(); }, 10);
    table.Add("PreInfinityWrap", AttributeLong, [](j4Base& n) -> void* { return &KeysOf(n).preInfinity; });
    table.Add("PostInfinityWrap", AttributeLong, [](j4Base& n) -> void* { return &KeysOf(n).postInfinity; });
    table.Add("UseCurrentTime", AttributeBool, &AttributeField<&j4AnimationCurve::UseCurrentTime>);
    table.Add("DoInterpolate", AttributeBool, [](j4Base& n) -> void* { return &KeysOf(n).interpolate; });
}

void j4AnimationCurve::SetTime(float time)
{
    // Inputs come first, since they may set InputValue or the keys that Evaluate reads below.
    if (PullInputs(time)) {
        for (j4Connection* c = GetConnections(); c; c = c->Next) {
            if (c->OutputAttributeID >= kFirstKeyAttribute && c->OutputAttributeID <= kLastKeyAttribute) {
                Keys.InvalidateCache();
                break;
            }
        }
    }
    LastTime = CurrentTime;
    CurrentTime = time;
    // Runs after PullInputs, so with the switch on the time replaces a connected InputValue.
    if (UseCurrentTime) {
        InputValue = time;
    }
    CurrentValue = Evaluate(InputValue);
    Flags &= ~FlagChanged;
}

float j4AnimationCurve::Evaluate(float input)
{
    // InputValue and CurrentValue stay untouched, so a caller can sample another input without
    // disturbing the attributes.
    return Keys.Evaluate(input);
}

bool j4AnimationCurve::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

bool j4AnimationCurve::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("ANIMATION_CURVE_ATTRIBUTES");
    std::int32_t n = 0;
    // Each key takes four floats in the binary form.
    if (!reader->ReadCount("NumberKeys", &n, 4 * sizeof(float)) || !Keys.SetKeyCount(n)) {
        plat::DebugPrintf("j4AnimationCurve: %s has no readable key count\n",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)");
        return false;
    }
    // SetKeyCount has made room for n entries in each array, so it has to come before these reads.
    reader->Read("KeyTime", Keys.Times(), n);
    reader->Read("KeyValue", Keys.Values(), n);
    reader->Read("InTangentSlope", Keys.InSlopes(), n);
    reader->Read("OutTangentSlope", Keys.OutSlopes(), n);
    reader->ReadEnum("PreInfinityWrap", &Keys.preInfinity, InfinityWrapNames, 1);
    reader->ReadEnum("PostInfinityWrap", &Keys.postInfinity, InfinityWrapNames, 1);
    reader->Read("UseCurrentTime", &UseCurrentTime, 1);
    reader->Read("DoInterpolate", &Keys.interpolate, 1);
    reader->EndSection();
    if (Keys.preInfinity > InfinityOscillate || Keys.postInfinity > InfinityOscillate) {
        plat::DebugPrintf("j4AnimationCurve: %s has infinity modes %u and %u; constant used\n",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)", Keys.preInfinity, Keys.postInfinity);
        // Each mode is judged alone: a bad post mode becomes constant while a valid pre mode
        // stays.
        Keys.preInfinity = Keys.preInfinity > InfinityOscillate ? InfinityConstant : Keys.preInfinity;
        Keys.postInfinity = Keys.postInfinity > InfinityOscillate ? InfinityConstant : Keys.postInfinity;
    }
    // The arrays were filled directly, so a segment cached before need not match them.
    Keys.InvalidateCache();
    return true;
}

bool j4AnimationCurve::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    // The count written is the keys that exist, whatever the attribute says.
    const std::int32_t n = Keys.UsableCount();
    // The call stands left of && ok and so runs even after a failure, which keeps the sections
    // paired; ok still ends up false.
    ok = writer->BeginSection("ANIMATION_CURVE_ATTRIBUTES") && ok;
    ok = writer->Write("NumberKeys", &n, 1) && ok;
    ok = writer->Write("KeyTime", Keys.Times(), n) && ok;
    ok = writer->Write("KeyValue", Keys.Values(), n) && ok;
    ok = writer->Write("InTangentSlope", Keys.InSlopes(), n) && ok;
    ok = writer->Write("OutTangentSlope", Keys.OutSlopes(), n) && ok;
    ok = writer->WriteEnum("PreInfinityWrap", &Keys.preInfinity, InfinityWrapNames, 1) && ok;
    ok = writer->WriteEnum("PostInfinityWrap", &Keys.postInfinity, InfinityWrapNames, 1) && ok;
    ok = writer->Write("UseCurrentTime", &UseCurrentTime, 1) && ok;
    ok = writer->Write("DoInterpolate", &Keys.interpolate, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}
