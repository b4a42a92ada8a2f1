#include "game/school/GEscuela.h"

#include "game/records/GScoreCard.h"

std::unique_ptr<GInterfaceEscuela> MakeEscuela()
{
    return std::make_unique<GEscuela>();
}

GEscuela::GEscuela()
{
    RegisterEvent(kEventEscuela);
}

GEscuela::~GEscuela() = default;

std::unique_ptr<GScoreCard> GEscuela::GetScoreCard()
{
    return params_.BuildScoreCard();
}
