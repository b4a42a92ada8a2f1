#pragma once
// The real makers of the corrida's actors: the player's torero, the bull and
// the picador. The program entry hands one to the corrida controller.
#include <memory>

#include "game/corrida/GCorridaActorFactory.h"
#include "platform/rand15.h"

class GInterfaceBullFight;

class GCorridaActors : public GCorridaActorFactory {
public:
    // The bull and the picador draw from random.
    explicit GCorridaActors(plat::Rand15Generator& random = plat::ProgramRand15()) : random_(random) {}

    std::unique_ptr<GCorridaTorero> MakeTorero() override;
    std::unique_ptr<GCorridaBull> MakeBull() override;
    std::unique_ptr<GCorridaPicador> MakePicador() override;

private:
    plat::Rand15Generator& random_;
};

// A corrida controller with the real actors.
std::unique_ptr<GInterfaceBullFight> MakeRealBullFight();
