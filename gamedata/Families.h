#pragma once
// The builders of the asset families. Each writes its files into the sink
// and returns false (the sink holding the file and reason) at the first
// failure. A new family adds its builder here and one row to the list in
// GameData.cpp.
#include "gamedata/GameData.h"

namespace gamedata {

// Fonts\ (copies of the DejaVu faces), RIREZI.CFG and RIREZI.INI.
bool BuildStartupFiles(DataSink& sink);
// Sounds\: every file of the game's sound table, synthesised.
bool BuildSounds(DataSink& sink);
// Interface\: the loading screen's two graph archives.
bool BuildLoadingScreens(DataSink& sink);
// Misc\MO_Camera.GRF: the game scene's root with its cameras, light and fog.
bool BuildCameraGraph(DataSink& sink);
// BitMaps\flare.grf: the lens flare's three shine and six flare sprites.
bool BuildLensFlare(DataSink& sink);
// Help\index.html: the keys.
bool BuildHelp(DataSink& sink);

// BullRings\: the 22 ring graphs; BitMaps\SandCircles.GRF.
bool BuildBullrings(DataSink& sink);
// BitMaps\: the crowd, the president and the band.
bool BuildPeople(DataSink& sink);
// Scripts\: the ceremonies' scripts; Toreros\: their actors.
bool BuildCeremonies(DataSink& sink);
// Interface\MO_LittleUI.GRF: the in-fight display.
bool BuildLittleUI(DataSink& sink);
// BitMaps\IconPases.GRF: the pase icons.
bool BuildIconPases(DataSink& sink);
// BitMaps\BullBlood.GRF: the blood frames.
bool BuildBullBlood(DataSink& sink);
// Toreros\MO_TORERO_01.GRF: the torero.
bool BuildTorero(DataSink& sink);
// Trastos\: the capote and the muleta.
bool BuildCloths(DataSink& sink);
// Bulls\MO_Bull_01.grf and Misc\MO_Pisadas_Toro.GRF: the bull and the smoke
// of its hooves.
bool BuildBull(DataSink& sink);
// BitMaps\AvisoTercios.GRF: the tercios' notices.
bool BuildTercioNotices(DataSink& sink);
// Bulls\MO_Carreton.grf, BitMaps\BannerPases.grf, BitMaps\t_escuela.grf and
// Misc\MO_BANNER_ESCUELA.grf: the school's cart, banners, bodies and overlay.
bool BuildSchool(DataSink& sink);
// Toreros\MO_Picador_01.GRF: the picador on his horse, his clips and the
// root motion of his walks and turns.
bool BuildPicador(DataSink& sink);
// Interface\MO_GUI#027.GRF: the corrida's overlay (notice, bull's window).
bool BuildCorridaOverlay(DataSink& sink);
// Toreros\MO_Peon_01.GRF to 03: the peons of the opening parade.
bool BuildPeons(DataSink& sink);
// Interface\MO_GUI#NNN.grf: the menu screens; BitMaps\dt_gui.grf: their
// widgets' state textures.
bool BuildGuiScreens(DataSink& sink);
// BitMaps\dt_face.grf, dt_hair.grf, dt_suit.grf, dt_adorning.grf: the
// torero's look textures.
bool BuildLookPacks(DataSink& sink);

// Videos\: the intro and the career's videos.
bool BuildVideos(DataSink& sink);

// BitMaps\BULLSKINS.GRF: the bull's hide, one texture per coat.
bool BuildBullSkins(DataSink& sink);

}  // namespace gamedata
