/*
 * Keeps one generator in a function-local static, shared by Rand15 and SeedRand15.
 */
#include "platform/rand15.h"

namespace plat {

Rand15Generator& ProgramRand15()
{
    static Rand15Generator generator;
    return generator;
}

void SeedRand15(uint32_t seed)
{
    ProgramRand15().Seed(seed);
}

int Rand15()
{
    return ProgramRand15().Next();
}

}  // namespace plat
