#include "engine/core/FastTrig.h"

#include <cmath>

float SinTable[65536];
float CosTable[65536];

void InitTrigTables()
{
    for (int i = 0; i < 65536; ++i) {
        const double angle = i * 9.587526218323029e-05;  // 2pi / 65535
        SinTable[i] = static_cast<float>(std::sin(angle));
        CosTable[i] = static_cast<float>(std::cos(angle));
    }
}

namespace {

struct TrigTablesAtStartup {
    TrigTablesAtStartup() { InitTrigTables(); }
};

// Runs before the default-priority static initialisers of every other file, so
// a rotation built by a static object's constructor already sees the tables.
__attribute__((init_priority(101))) TrigTablesAtStartup trigTablesAtStartup;

}  // namespace
