/*
 * Streams a node's tagged values, each as a type word followed by the one payload that type names.
 * Read and Write must keep the same order, since nothing in the stream labels an entry. A type
 * outside the known three is stored as its type word alone, so it passes through a load and a save
 * unchanged.
 */
#include "engine/motion/j4CustomNode.h"

#include <new>

#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

namespace {

// Reads one value of its type into value; a type without a value reads
// nothing.
bool ReadValue(j4GraphReader* reader, j4CustomValue& value)
{
    switch (value.ValueType) {
    case CustomValueInt: return reader->Read(nullptr, &value.Int, 1);
    case CustomValueFloat: return reader->Read(nullptr, &value.Float, 1);
    case CustomValueText: return reader->Read(nullptr, &value.Text, 1);
    default: return true;
    }
}

}  // namespace

j4Base* j4CustomNode::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4CustomNode;
}

bool j4CustomNode::Read(j4GraphReader* reader)
{
    j4HierarchyBase::Read(reader);
    const char* name = NodeName.Text() ? NodeName.Text() : "(unnamed)";
    std::int32_t count = 0;
    // Every value takes at least its type: four bytes, or a digit and a line
    // end in the text form.
    if (!reader->ReadCount(nullptr, &count, 2)) {
        plat::DebugPrintf("j4CustomNode: %s has no usable value count\n", name);
        return false;
    }
    if (count > kMaxValues) {
        plat::DebugPrintf("j4CustomNode: %s holds %d values; the values past %d are dropped\n", name, count,
                          kMaxValues);
    }
    ValueCount = count < kMaxValues ? count : kMaxValues;
    // Runs to count rather than ValueCount, so surplus values are consumed too and the stream ends
    // up past the whole list.
    for (std::int32_t i = 0; i < count; ++i) {
        j4CustomValue dropped;
        j4CustomValue& value = i < kMaxValues ? Values[i] : dropped;
        // Clears what an earlier read left, since only the payload of the new type is filled in
        // below.
        value = j4CustomValue{};
        if (!reader->Read(nullptr, &value.ValueType, 1) || !ReadValue(reader, value)) {
            plat::DebugPrintf("j4CustomNode: %s: value %d of %d cannot be read\n", name, i, count);
            // Keeps just the values read in full: a failure at index 3 leaves 3, one at index 70
            // leaves 64.
            ValueCount = i < kMaxValues ? i : kMaxValues;
            return false;
        }
    }
    return true;
}

bool j4CustomNode::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // ValueCount is public, so it is brought into 0 to kMaxValues before it bounds the loop over
    // Values.
    const std::int32_t count = ValueCount < 0 ? 0 : (ValueCount > kMaxValues ? kMaxValues : ValueCount);
    const auto written = static_cast<std::uint32_t>(count);
    ok = writer->Write(nullptr, &written, 1) && ok;
    for (std::int32_t i = 0; i < count; ++i) {
        const j4CustomValue& value = Values[i];
        // The call stands before ok, so one failed write does not skip the rest.
        ok = writer->Write(nullptr, &value.ValueType, 1) && ok;
        switch (value.ValueType) {
        case CustomValueInt: ok = writer->Write(nullptr, &value.Int, 1) && ok; break;
        case CustomValueFloat: ok = writer->Write(nullptr, &value.Float, 1) && ok; break;
        case CustomValueText: ok = writer->Write(nullptr, &value.Text, 1) && ok; break;
        default: break;
        }
    }
    return ok;
}

j4Base* j4CustomNode::Clone(j4Base*)
{
    return nullptr;
}
