#pragma once
// The graph files of the 22 bullrings, shared by the ring menu, the career
// and the corrida; compared without regard to case. The ring ids of the
// score cards (1 to 22) follow another order, kept in IdentifyBullRing.
#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view kRingPeru = "MO_INT_PERU.GRF";
inline constexpr std::string_view kRingEcuador = "MO_INT_ECUADOR.GRF";
inline constexpr std::string_view kRingMexico = "MO_INT_MEXICO.GRF";
inline constexpr std::string_view kRingNimes = "MO_INT_NIMES.GRF";
inline constexpr std::string_view kRingTokyo = "MO_INT_TOKYO.GRF";
inline constexpr std::string_view kRingEeuu = "MO_INT_EEUU.GRF";
inline constexpr std::string_view kRingBarcelona = "MO_PRI_BARCELONA.GRF";
inline constexpr std::string_view kRingBilbao = "MO_PRI_BILBAO.GRF";
inline constexpr std::string_view kRingMadrid = "MO_PRI_MADRID.GRF";
inline constexpr std::string_view kRingSanSebastian = "MO_PRI_SANSEBASTIAN.GRF";
inline constexpr std::string_view kRingSevilla = "MO_PRI_SEVILLA.GRF";
inline constexpr std::string_view kRingValencia = "MO_PRI_VALENCIA.GRF";
inline constexpr std::string_view kRingZaragoza = "MO_PRI_ZARAGOZA.GRF";
inline constexpr std::string_view kRingCaceres = "MO_SEC_CACERES.GRF";
inline constexpr std::string_view kRingCadiz = "MO_SEC_CADIZ.GRF";
inline constexpr std::string_view kRingMerida = "MO_SEC_MERIDA.GRF";
inline constexpr std::string_view kRingPamplona = "MO_SEC_PAMPLONA.GRF";
inline constexpr std::string_view kRingValladolid = "MO_SEC_VALLADOLID.GRF";
inline constexpr std::string_view kRingRonda = "MO_TER_RONDA.GRF";
inline constexpr std::string_view kRingChinchon = "MO_TER_CHINCHON.GRF";
inline constexpr std::string_view kRingMudela = "MO_TER_MUDELA.GRF";
inline constexpr std::string_view kRingPortatil = "MO_TER_PORTATIL.GRF";

// By category (0 international, 1 first, 2 second, 3 third class), in the
// menu's order.
inline constexpr std::array<std::string_view, 6> kInternationalRings = {kRingPeru,  kRingEcuador, kRingMexico,
                                                                        kRingNimes, kRingTokyo,   kRingEeuu};
inline constexpr std::array<std::string_view, 7> kFirstClassRings = {
    kRingBarcelona, kRingBilbao, kRingMadrid, kRingSanSebastian, kRingSevilla, kRingValencia, kRingZaragoza};
inline constexpr std::array<std::string_view, 5> kSecondClassRings = {kRingCaceres, kRingCadiz, kRingMerida,
                                                                      kRingPamplona, kRingValladolid};
inline constexpr std::array<std::string_view, 4> kThirdClassRings = {kRingRonda, kRingChinchon, kRingMudela,
                                                                     kRingPortatil};

// All 22, the categories one after another.
inline constexpr std::array<std::string_view, 22> kBullRingNames = {
    kRingPeru,      kRingEcuador, kRingMexico,      kRingNimes,        kRingTokyo,   kRingEeuu,
    kRingBarcelona, kRingBilbao,  kRingMadrid,      kRingSanSebastian, kRingSevilla, kRingValencia,
    kRingZaragoza,  kRingCaceres, kRingCadiz,       kRingMerida,       kRingPamplona, kRingValladolid,
    kRingRonda,     kRingChinchon, kRingMudela,     kRingPortatil};

// The file of each score-card ring id 1 to 22 (entry 0 is unused).
inline constexpr std::array<std::string_view, 23> kRingIdFiles = {{
    std::string_view(),           kRingNimes,    kRingEeuu,     kRingEcuador,  kRingPeru,         kRingTokyo,
    kRingMexico,  kRingMadrid,   kRingSevilla,  kRingBarcelona, kRingValencia,    kRingBilbao,
    kRingZaragoza, kRingSanSebastian, kRingMerida, kRingPamplona, kRingCadiz,      kRingCaceres,
    kRingValladolid, kRingChinchon, kRingMudela, kRingRonda,    kRingPortatil}};

// The ring id of a bullring file: its name without folder and extension,
// upper-cased, is looked for in each id's file name; the highest id that
// holds it wins. 0 when none does, and for an empty name.
std::uint32_t IdentifyBullRing(std::string_view bullRingFile);
