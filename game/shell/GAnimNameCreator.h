#pragma once
// GAnimNameCreator: turns a clip name as the game uses it into the name under
// which an owner's animation controller knows the clip (a tool's or the
// rider's prefix before it). The tools and the picador's path states
// implement it; the path follower uses it for its second controller.
#include <string>

class GAnimNameCreator {
public:
    virtual ~GAnimNameCreator() = default;
    virtual std::string MakeName(const std::string& name) = 0;
};
