/*
 * Makes the corrida's actors as new objects that the caller owns. Bull and picador share the
 * factory's one generator, held by reference, so it must outlive them; MakeRealBullFight hands
 * such a factory over to the controller.
 */
#include "game/actors/GCorridaActors.h"

#include "game/bull/GBull.h"
#include "game/corrida/GBullFight.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"

std::unique_ptr<GCorridaTorero> GCorridaActors::MakeTorero()
{
    return std::make_unique<DAvezod>();
}

std::unique_ptr<GCorridaBull> GCorridaActors::MakeBull()
{
    return std::make_unique<GBull>(random_);
}

std::unique_ptr<GCorridaPicador> GCorridaActors::MakePicador()
{
    auto picador = std::make_unique<GPicador>();
    picador->SetRandom(&random_);
    return picador;
}

std::unique_ptr<GInterfaceBullFight> MakeRealBullFight()
{
    return std::make_unique<GBullFight>(std::make_unique<GCorridaActors>());
}
