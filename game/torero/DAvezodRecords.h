#pragma once
// Every clip record and still-standing clip name of the torero, grouped by
// tool and role. Arrays of four walk or run records are ordered right, left,
// forward, backward; pairs are right, left.
#include <array>
#include <cstddef>
#include <string>

#include "game/torero/DAvezodClip.h"

struct DAvezodRecords {
    using Four = std::array<DAvezodClip, 4>;
    enum Dir : std::size_t { kRight = 0, kLeft = 1, kForward = 2, kBackward = 3 };

    // Still-standing names: capote R, L, changed R, changed L; banderillas;
    // muleta front R, side R, back R, front L, side L, back L.
    std::array<std::string, 4> capoteNeutral;
    std::string banderillasNeutral;
    std::array<std::string, 6> muletaNeutral;

    Four walkCapote, walkCapoteChanged, walkBanderillas, walkBanderillasAlone,
        walkMuletaRight, walkMuletaLeft;
    Four runCapote, runBanderillas, runBanderillasAlone, runMuletaRight, runMuletaLeft;
    std::array<DAvezodClip, 2> turn;  // the capote's, used in every phase

    std::array<DAvezodClip, 3> citeCapote;       // R, L, changed
    std::array<DAvezodClip, 6> citeBanderillas;  // R normal, foot, jump, L normal, foot, jump
    std::array<DAvezodClip, 6> citeMuleta;       // front R, side R, back R, front L, side L, back L
    std::array<DAvezodClip, 2> citeCruzar;

    static constexpr std::size_t kPases = 14;
    // [hand][index]; capote: Veronica .. Desarme; muleta: Vuelta .. Kikiriki.
    std::array<std::array<DAvezodClip, kPases>, 2> capotePase;
    std::array<std::array<DAvezodClip, kPases>, 2> muletaPase;
    std::array<DAvezodClip, 6> banderillasPlace;  // R low, medium, high, L low, medium, high

    std::array<DAvezodClip, 4> cogida;       // R, L, front, back
    std::array<DAvezodClip, 4> cogidaAtras;  // R, L, front, back
    DAvezodClip olivo;
    Four kneeWalk;
    std::array<DAvezodClip, 2> kneeTurn;
    std::array<DAvezodClip, 8> cogidaTurned;
    std::array<DAvezodClip, 7> burladeroCapote;
    std::array<DAvezodClip, 7> burladeroBanderillas;
    std::array<DAvezodClip, 10> burladeroMuleta;
    std::array<DAvezodClip, 16> cogidaEscuela;

    // Fills every record and name with its built-in values.
    void BuildDefaults();

    // The record a clip row sets, or null for scalar, name and KNEES rows.
    DAvezodClip* RecordOfRow(std::size_t row);
    // The name a still-standing row sets, or null.
    std::string* NameOfRow(std::size_t row);
};
