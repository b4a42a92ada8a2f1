#include "framework/GInputLogic.h"

GInputLogic::~GInputLogic()
{
    delete clock_;
}

void GInputLogic::SetClock(GBaseTime* clock)
{
    if (clock == clock_)
        return;
    delete clock_;
    clock_ = clock;
    if (clock_)
        clock_->Reset();
}
