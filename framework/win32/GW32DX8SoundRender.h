#pragma once
// The sound render of the platform (kind 2). Only its creation and
// destruction exist until the sound layer lands.
#include "framework/GSoundRender.h"

class GW32DX8SoundRender : public GSoundRender {};
