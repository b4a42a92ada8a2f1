#pragma once
// An event record: who sent it and which id it carries. Subclasses append
// their payload and are always deleted through the virtual destructor.
#include <cstdint>

#include "framework/GBase.h"

class GSubject;

// Event ids: each sending component owns one bit above the low 16 bits and
// numbers its events upwards from it. These are the framework's own.
inline constexpr uint32_t kEventInput = 0x10000;
inline constexpr uint32_t kEventInputAction = 0x20000;
inline constexpr uint32_t kEventWindowResize = 0x40000;
inline constexpr uint32_t kEventWindowReserved = 0x40001;  // registered, never posted
inline constexpr uint32_t kEventWindowActivate = 0x40002;
inline constexpr uint32_t kEventWindowMouseMove = 0x40003;
inline constexpr uint32_t kEventWindowVideo = 0x40005;

class GEvent : public GBase {
public:
    GEvent(GSubject* source, uint32_t id) : source_(source), id_(id) {}
    virtual ~GEvent() = default;

    GSubject* GetSource() const { return source_; }
    uint32_t GetId() const { return id_; }

private:
    GSubject* source_;
    uint32_t id_;
};
