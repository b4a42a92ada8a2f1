#pragma once
// The video player of the platform. Only its creation and destruction exist
// until the video layer lands.
#include "framework/GVideo.h"

class GW32DX8Video : public GVideo {};
