#pragma once
// One clip record of the torero: the clip's name and two numbers whose
// meaning depends on the record's family (speed step and top speed for
// walks and turns, commit and completion fractions for pases, end fractions
// for cites and cogidas).
#include <cstdint>
#include <string>
#include <string_view>

struct DAvezodClip {
    std::string name;
    float f1 = 0.0f;
    float f2 = 0.0f;
    std::uint32_t flag = 0;

    void Set(std::string_view n, float a, float b, std::uint32_t f)
    {
        name.assign(n);
        f1 = a;
        f2 = b;
        flag = f;
    }
};
