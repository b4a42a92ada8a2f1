#pragma once
// Node attributes: every node class describes its addressable values in one
// table shared by all its instances. Scripts, connections and graph files
// address a value by its index in that table. A derived class's table starts
// with all of its base classes' entries, at the same indices.
//
// Each entry reaches its value through an accessor function rather than a
// byte offset, so an entry may name a member of a member (TranslateX is the x
// of Translate) and classes may use any layout.
#include <cstddef>
#include <cstdint>
#include <vector>

class j4Base;

// Attribute type codes; graph files name them by j4AttributeTypeNames.
enum j4AttributeType : std::uint32_t {
    AttributeVoid = 0,
    AttributeBool = 1,
    AttributeChar = 2,
    AttributeShort = 3,
    AttributeLong = 4,
    AttributeFloat = 5,
    AttributeDouble = 6,
    AttributeVector2D = 7,
    AttributeVector3D = 8,
    AttributeVector4D = 9,
    AttributeMatrix2D = 10,
    AttributeMatrix3D = 11,
    AttributeMatrix4D = 12,
    AttributeMatrix3x2 = 13,
    AttributeMatrix4x3 = 14,
    AttributeGenericStruct = 15,
    AttributeVoidPointer = 16,
    AttributeBoolPointer = 17,
    AttributeCharPointer = 18,
    AttributeShortPointer = 19,
    AttributeLongPointer = 20,
    AttributeFloatPointer = 21,
    AttributeDoublePointer = 22,
    AttributeVector2DPointer = 23,
    AttributeVector3DPointer = 24,
    AttributeVector4DPointer = 25,
    AttributeMatrix2DPointer = 26,
    AttributeMatrix3DPointer = 27,
    AttributeMatrix4DPointer = 28,
    AttributeMatrix3x2Pointer = 29,
    AttributeMatrix4x3Pointer = 30,
    AttributeGenericStructPointer = 31,
    AttributeBaseNodePointer = 32,
    AttributeString = 33,
    AttributeTypeCount = 34,
};

// The 34 type names in code order, then a null entry (a reader's table).
extern const char* const j4AttributeTypeNames[AttributeTypeCount + 1];

// Bytes of one value of a type as connections copy it: the element size for
// FloatPointer (4) and CharPointer (1), whose elements connections address;
// 0 for types whose values connections do not copy.
std::size_t AttributeValueSize(std::uint32_t type);

// The address of an attribute's value inside a node of the table's class.
using j4AttributeAccessor = void* (*)(j4Base& node);

struct j4AttributeEntry {
    const char* name;
    std::uint32_t type;
    j4AttributeAccessor access;
    // For an array attribute (a pointer type), the index of the Long
    // attribute that holds its element count; 0 when none.
    std::uint32_t countAttribute;
    // For a CharPointer array held inside the node, its capacity in
    // characters; 0 when unknown.
    std::uint32_t capacity;
};

// The attribute table of one node class. Built once per class, the first
// time a node of the class binds it, and never freed.
class j4AttributeTable {
public:
    // Appends an entry; its index is the table's size before the call.
    std::uint32_t Add(const char* name, std::uint32_t type, j4AttributeAccessor access,
                      std::uint32_t countAttribute = 0, std::uint32_t capacity = 0);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(entries_.size()); }
    // The entry at index, or null past the end.
    const j4AttributeEntry* Entry(std::uint32_t index) const
    {
        return index < entries_.size() ? &entries_[index] : nullptr;
    }
    // The index of the first entry named name without regard to case, or -1.
    std::int32_t Find(const char* name) const;

private:
    std::vector<j4AttributeEntry> entries_;
};

// The accessor of a data member: AttributeField<&j4Base::NodeID>.
template <auto Member>
void* AttributeField(j4Base& node);

namespace j4detail {
template <typename T>
struct MemberOf;
template <typename Class, typename Value>
struct MemberOf<Value Class::*> {
    using type = Class;
};
}  // namespace j4detail

template <auto Member>
void* AttributeField(j4Base& node)
{
    using Class = typename j4detail::MemberOf<decltype(Member)>::type;
    return &(static_cast<Class&>(node).*Member);
}
