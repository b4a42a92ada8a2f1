#pragma once
// The corrida's rules apart from its objects: the state table, the route
// after the third tercio, the cheat levels that forgive a poor corrida, the
// trophy bars and the ceremony that follows each ceremony.
#include <cstdint>

class GGameFSM;
struct GTrophyRow;

namespace corrida {

// States of the corrida's machine; event n always leads to state n + 1.
enum State : std::int32_t {
    kStateStart = 1,
    kStatePaseillo = 2,
    kStateTercio1 = 3,
    kStateTercio2 = 4,
    kStateTercio3 = 5,
    kStateLap = 6,
    kStateTrophies = 7,
    kStateMules = 8,
    kStateShoulders = 9,
    kStateEnd = 10,
};

// Fills the machine with the corrida's ten states and their transitions in
// priority order.
void BuildStateTable(GGameFSM& machine);

// What the card earned, as the route after the third tercio reads it.
struct CardResult {
    bool present = false;
    int ears = 0;
    bool earnsLap = false;
};

// The event that ends the third tercio: trophies with an ear, the lap with
// the lap only, the mules otherwise (also without a card).
std::int32_t ThirdTercioRoute(const CardResult& card);

// The event that ends the ceremony of state: the trophies lead to the exit
// on shoulders with two ears; 0 for a state that is no ceremony.
std::int32_t CeremonyEndEvent(std::int32_t state, const CardResult& card);

// The faults that abort a corrida; the value is the cheat level from which
// it is forgiven.
enum Fault : int {
    kFaultNoLife = 1,         // the torero's life reached 0
    kFaultFewPicas = 2,       // fewer than 2 good picas
    kFaultFewBanderillas = 3,  // fewer than 4 banderillas placed
    kFaultNoKill = 4,          // the third tercio ended with the bull alive
};
inline bool Aborts(Fault fault, int cheatLevel)
{
    return cheatLevel < static_cast<int>(fault);
}

// Whether the corrida counts as properly fought for the game modes.
bool MinimumWorkDone(int cheatLevel, std::uint32_t goodPicas, std::uint32_t banderillasPlaced, bool killed);

// Fill of the display's trophy bars, each 0 to 100: the first ear fills
// first, then the second, then the tail.
struct TrophyBars {
    int ear1 = 0;
    int ear2 = 0;
    int tail = 0;
};
TrophyBars ComputeTrophyBars(std::int32_t total, const GTrophyRow* thresholds);

}  // namespace corrida
