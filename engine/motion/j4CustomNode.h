#pragma once
// j4CustomNode: a hierarchy node that carries a list of up to 64 unnamed
// typed values (integers, floats, texts) for whatever content needs them.
// Graph files hold the values, unnamed, right after the hierarchy section.
#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4String.h"

enum j4CustomValueType : std::uint32_t {
    CustomValueInt = 0,
    CustomValueFloat = 1,
    CustomValueText = 2,
};

struct j4CustomValue {
    std::uint32_t ValueType = CustomValueInt;
    // The value its type names: Int, Float or Text (another type has none).
    std::int32_t Int = 0;
    float Float = 0.0f;
    j4String Text;
};

class j4CustomNode : public j4HierarchyBase {
    J4_NODE_TYPE(j4CustomNode, j4TypeCustomNode)

public:
    static constexpr int kMaxValues = 64;

    j4CustomNode() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The hierarchy's sections, then the count and the values. A file with
    // more than 64 values is read whole; the values past the 64th are
    // dropped.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Custom nodes are not copied: null.
    j4Base* Clone(j4Base* target) override;

    std::int32_t ValueCount = 0;
    j4CustomValue Values[kMaxValues];

protected:
    ~j4CustomNode() override = default;
};
