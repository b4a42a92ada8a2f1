#pragma once
// Makes the corrida's actors. The corrida's load steps ask it for a torero,
// a bull and a picador; the program hands in the real one, tests a fake.
#include <memory>

#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"

class GCorridaActorFactory {
public:
    virtual ~GCorridaActorFactory() = default;

    // Null when the actor cannot be made.
    virtual std::unique_ptr<GCorridaTorero> MakeTorero() = 0;
    virtual std::unique_ptr<GCorridaBull> MakeBull() = 0;
    virtual std::unique_ptr<GCorridaPicador> MakePicador() = 0;
};
