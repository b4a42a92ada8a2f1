/*
 * Gives each attribute type code its name and copy size, and builds and searches a class's entry
 * list. Entries are only appended, so an index from Add stays valid as the table grows.
 */
#include "engine/core/j4AttributeTable.h"

#include <strings.h>

// Position is the type code: leaving out "Short" would make code 3 read as "Long".
const char* const j4AttributeTypeNames[AttributeTypeCount + 1] = {
    "Void",
    "Bool",
    "Char",
    "Short",
    "Long",
    "Float",
    "Double",
    "Vector2D",
    "Vector3D",
    "Vector4D",
    "Matrix2D",
    "Matrix3D",
    "Matrix4D",
    "Matrix3x2",
    "Matrix4x3",
    "GenericStruct",
    "VoidPointer",
    "BoolPointer",
    "CharPointer",
    "ShortPointer",
    "LongPointer",
    "FloatPointer",
    "DoublePointer",
    "Vector2DPointer",
    "Vector3DPointer",
    "Vector4DPointer",
    "Matrix2DPointer",
    "Matrix3DPointer",
    "Matrix4DPointer",
    "Matrix3x2Pointer",
    "Matrix4x3Pointer",
    "GenericStructPointer",
    "BaseNodePointer",
    "String",
    nullptr,
};

std::size_t AttributeValueSize(std::uint32_t type)
{
    switch (type) {
    case AttributeBool:
    case AttributeChar:
    case AttributeCharPointer: return 1;
    case AttributeShort: return 2;
    case AttributeLong:
    case AttributeFloat:
    case AttributeFloatPointer: return 4;
    case AttributeDouble:
    case AttributeVector2D: return 8;
    case AttributeVector3D: return 12;
    case AttributeVector4D:
    case AttributeMatrix2D: return 16;
    case AttributeMatrix3D: return 36;
    case AttributeMatrix4D: return 64;
    case AttributeMatrix3x2: return 24;
    case AttributeMatrix4x3: return 48;
    // Void, GenericStruct, String, the remaining pointer types and codes outside the enum end
    // here.
    default: return 0;
    }
}

std::uint32_t j4AttributeTable::Add(const char* name, std::uint32_t type, j4AttributeAccessor access,
                                    std::uint32_t countAttribute, std::uint32_t capacity)
{
    // Stores the name pointer, not the text, which must outlive the table. Growth can move the
    // entries, invalidating pointers obtained earlier from Entry.
    entries_.push_back({name, type, access, countAttribute, capacity});
    return Count() - 1;
}

std::int32_t j4AttributeTable::Find(const char* name) const
{
    if (!name) {
        return -1;
    }
    // With base entries first, a derived entry that reuses a base name is reachable only by index.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (::strcasecmp(entries_[i].name, name) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}
