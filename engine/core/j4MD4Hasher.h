#pragma once
// Node ids. Every node, clip, script and texture file is named by a 32-bit id:
// the MD4 digest (RFC 1320) of the name's exact bytes, its four little-endian
// 32-bit words combined by exclusive or. Ids are case-sensitive, and a name is
// hashed without its terminating zero. Stored graph files hold these ids, so
// the function must never change.
#include <cstddef>
#include <cstdint>

// The id of length bytes starting at bytes.
uint32_t NameToID(const void* bytes, std::size_t length);
// The id of a C string's characters (a null name counts as empty).
uint32_t NameToID(const char* name);

// MD4 in steps, for data that arrives in pieces: Init, any number of Updates
// and FinalXor give the same id as NameToID of all the bytes at once.
class j4MD4Hasher {
public:
    j4MD4Hasher() { Init(); }

    // MD4's initial state with nothing hashed yet.
    void Init();
    void Update(const void* bytes, std::size_t n);
    // Finishes the digest and returns the exclusive or of its four words, then
    // wipes the context: Init before hashing again.
    uint32_t FinalXor();
    // Finishes the digest and writes its 16 bytes, then wipes the context.
    void FinalDigest(uint8_t digest[16]);

private:
    uint32_t state_[4];
    uint32_t bitCount_[2];  // message length in bits, low word first
    uint8_t buffer_[64];    // a partial block
};
