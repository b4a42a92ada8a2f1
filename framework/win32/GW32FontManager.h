#pragma once
// The font manager of the platform. Only its window and clock exist until
// the font layer lands.
#include "framework/GFontManager.h"

class GW32FontManager : public GFontManager {};
