/*
 * Holds the constants for every clip of the bull and copies them into a table that one bull owns
 * and may change. The constant rows are shared and read-only; BuildBullClipTable turns them into
 * entries with their own strings and adds the motion frame, which has no constant. A row's
 * position is its clip id, so the numbers that SwitchClip and UpdateDust work with depend on the
 * order of the rows. The frame starts as the world axes and fits a bull once Reanchor has run, so
 * a clip should be started through SwitchClip or StartClip before its motion is applied.
 */
#include "game/bull/GBullClipTable.h"

namespace {

// Plain aggregate filled by position: a field added or moved here shifts the values in all rows,
// and neighbouring floats such as fadeTime and endFraction would swap without a compile error.
struct Row {
    // A pointer to a literal keeps the array constexpr; the entry's std::string takes its own
    // copy. The text has to match the manager's clip name, because FindClip searches by it and a
    // miss ends as index -1.
    const char* name;
    Vector3D cycleMotion;
    // ApplyRootMotion integrates these rates, scaled by the clip's weight. In row 9 a step of 0.02
    // s moves the bull 10.78 * 0.02 = 0.2156 forward, and 4.744 / 10.78 puts one play at 0.44 s.
    // Yaw is in radians.
    Vector3D motionRate;
    std::uint8_t loop;
    // SwitchClip takes the fade from the row being entered, not from the one being left; StartClip
    // ignores it and uses 0.5.
    float fadeTime;
    // Exactly 1.0 also acts as a switch: SwitchClip compares with it and, on leaving such a clip,
    // deactivates it at once in place of a PlayClip handover.
    float endFraction;
    // Set on rows 19, 20, 23 and 24, turns whose rates have no side part. Their curve comes from
    // re-anchoring each frame: row 19 turns 0.785 at 1.636 per second, so for 0.48 s, while the
    // forward rate covers 4.171 * 0.48 = 2.0 along the arc. Without re-anchoring the bull would
    // run straight on while its body turned.
    std::uint8_t followHeading;
};

// By clip id; the order is not that of the clip names in the bull's graph.
constexpr Row kRows[kBullClipCount] = {
        {"Bull_Neutro", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 0
        {"Neutro2", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 1
        {"Neutro3", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 2
        {"Bull_Escarba", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 3
        {"Bull_Escarba2", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 4
        {"Bull_Paso_Left", {0.237f, 0.117f, 0.0f}, {0.228f, 0.133f, 0.0f}, 1, 0.15f, 0.8f, 0},  // 5
        {"Bull_Paso_Rapido", {0.0f, 1.306f, 0.0f}, {0.0f, 2.333f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 6
        {"Bull_Trote", {0.0f, 2.005f, 0.0f}, {0.0f, 4.171f, 0.0f}, 1, 0.5f, 0.6f, 0},  // 7
        {"Bull_Salida_Toriles", {0.0f, 8.465f, 0.0f}, {0.0f, 4.15f, 0.0f}, 1, 1.0f, 0.6f, 0},  // 8
        {"Bull_Galope", {0.0f, 4.744f, 0.0f}, {0.0f, 10.78f, 0.0f}, 1, 0.5f, 0.6f, 0},  // 9
        {"Bull_Aceleron_Galope", {0.0f, 2.728f, 0.0f}, {0.0f, 3.235f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 10
        {"Bull_Frenazo_Galope", {0.0f, 3.0f, 0.0f}, {0.0f, 3.6f, 0.0f}, 0, 0.5f, 0.8f, 0},  // 11
        {"Bull_Patras", {0.0f, -1.06f, 0.0f}, {0.0f, -1.564f, 0.0f}, 0, 0.2f, 0.8f, 0},  // 12
        {"Bull_Paso_Giro_Right", {0.0f, 1.236f, -0.42f}, {0.0f, 2.204f, -0.75f}, 1, 0.4f, 0.6f, 0},  // 13
        {"Bull_Paso_Giro_Left", {0.0f, 1.236f, 0.42f}, {0.0f, 2.204f, 0.75f}, 1, 0.4f, 0.6f, 0},  // 14
        {"Bull_Quieto_Giro_Right2", {0.117f, 0.999f, -1.57f}, {0.173f, 1.468f, -2.31f}, 1, 0.4f, 0.6f, 0},  // 15
        {"Bull_Quieto_Giro_Left2", {-0.117f, 0.999f, 1.57f}, {-0.173f, 1.468f, 2.31f}, 1, 0.4f, 0.6f, 0},  // 16
        {"Giro_Quieto_Derecha", {0.851f, 0.66f, -0.982f}, {0.851f, 0.66f, -0.982f}, 1, 0.4f, 0.6f, 0},  // 17
        {"Giro_Quieto_Izquierda", {-0.851f, 0.66f, 0.982f}, {-0.851f, 0.66f, 0.982f}, 1, 0.4f, 0.6f, 0},  // 18
        {"Bull_Trote_Giro_Right", {-0.728f, 1.841f, -0.785f}, {0.0f, 4.171f, -1.636f}, 1, 0.6f, 0.6f, 1},  // 19
        {"Bull_Trote_Giro_Left", {0.728f, 1.841f, 0.785f}, {0.0f, 4.171f, 1.636f}, 1, 0.6f, 0.6f, 1},  // 20
        {"Giro_Brusco_Trote_Right", {-3.809f, 4.276f, -3.181f}, {-2.441f, 2.742f, -2.039f}, 0, 0.6f, 1.0f, 0},  // 21
        {"Giro_Brusco_Trote_Left", {3.809f, 4.276f, 3.181f}, {2.441f, 2.742f, 2.039f}, 0, 0.6f, 1.0f, 0},  // 22
        {"Bull_Galope_Giro_Right", {-1.34f, 2.419f, -1.57f}, {0.0f, 10.78f, -3.567f}, 1, 0.6f, 0.6f, 1},  // 23
        {"Bull_Galope_Giro_Left", {1.34f, 2.419f, 1.57f}, {0.0f, 10.78f, 3.567f}, 1, 0.6f, 0.6f, 1},  // 24
        {"Bull_Giro_Brusco_Right", {-2.922f, 2.535f, -2.443f}, {-1.873f, 3.954f, -1.566f}, 0, 0.2f, 0.8f, 0},  // 25
        {"Bull_Giro_Brusco_Left", {2.922f, 2.535f, 2.44f}, {1.873f, 3.954f, 1.566f}, 0, 0.2f, 0.8f, 0},  // 26
        {"Fin_Giro_Quieto_Right", {0.685f, 0.88f, -1.078f}, {0.816f, 1.05f, -1.284f}, 0, 1.0f, 0.85f, 0},  // 27
        {"Fin_Giro_Quieto_Left", {-0.645f, 0.83f, 1.078f}, {-0.768f, 0.986f, 1.284f}, 0, 1.0f, 0.85f, 0},  // 28
        {"Bull_Salto_Izquierda", {0.501f, 3.751f, 0.237f}, {0.596f, 4.465f, 0.282f}, 0, 0.0f, 0.5f, 0},  // 29
        {"Bull_Salto_Derecha", {-0.501f, 3.751f, -0.237f}, {-0.596f, 4.465f, -0.282f}, 0, 0.0f, 0.5f, 0},  // 30
        {"Bull_Salto_Izquierda2", {0.0f, 4.467f, 0.0f}, {0.0f, 4.653f, 0.0f}, 0, 0.5f, 0.6f, 0},  // 31
        {"Bull_Salto_Derecha2", {0.0f, 4.467f, 0.0f}, {0.0f, 4.653f, 0.0f}, 0, 0.5f, 0.6f, 0},  // 32
        {"Bull_Frenazo_Capote", {0.0f, 6.779f, 0.0f}, {0.0f, 8.069f, 0.0f}, 0, 0.2f, 1.0f, 0},  // 33
        {"Bull_Capote_Izquierda", {0.0f, 0.0f, 0.0f}, {0.0f, 6.219f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 34
        {"Bull_Capote_Derecha", {0.0f, 0.0f, 0.0f}, {0.0f, 6.219f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 35
        {"Bull_Galope_Izquierda", {0.0f, 2.737f, 0.0f}, {0.0f, 6.219f, 0.0f}, 1, 0.5f, 0.9f, 0},  // 36
        {"Bull_Galope_Derecha", {0.0f, 2.737f, 0.0f}, {0.0f, 6.219f, 0.0f}, 1, 0.5f, 0.9f, 0},  // 37
        {"Remate_Tablas_Left", {0.13f, 2.749f, 0.991f}, {0.125f, 2.644f, 0.952f}, 0, 0.2f, 0.45f, 0},  // 38
        {"Remate_Tablas_Right", {-0.13f, 2.749f, -0.991f}, {-0.125f, 2.644f, -0.952f}, 0, 0.2f, 0.45f, 0},  // 39
        {"Bull_Amago", {0.0f, 2.58f, 0.0f}, {0.0f, 1.955f, 0.0f}, 0, 0.2f, 0.9f, 0},  // 40
        {"Bull_Hostion_Izquierda", {-0.837f, 6.594f, 0.822f}, {-0.211f, 1.664f, 0.207f}, 0, 0.2f, 0.9f, 0},  // 41
        {"Bull_Hostion_Derecha", {0.837f, 6.594f, -0.822f}, {0.211f, 1.664f, -0.207f}, 0, 0.2f, 0.9f, 0},  // 42
        {"Bull_Paso_Giro_Right60", {-0.289f, 1.236f, -1.054f}, {-0.516f, 2.209f, -1.883f}, 1, 0.4f, 0.6f, 0},  // 43
        {"Bull_Paso_Giro_Left60", {0.289f, 1.236f, 1.054f}, {0.516f, 2.209f, 1.883f}, 1, 0.4f, 0.6f, 0},  // 44
        {"Bull_Entrada_Muleta_Ini", {0.0f, 1.732f, 0.0f}, {0.0f, 2.706f, 0.0f}, 0, 0.0f, 1.0f, 0},  // 45
        {"Bull_Entrada_Muleta_Ciclo", {0.0f, 2.021f, 0.0f}, {0.0f, 5.615f, 0.0f}, 1, 0.0f, 0.8f, 0},  // 46
        {"Bull_Muleta_Giro_Right", {-0.219f, 1.587f, -0.879f}, {-0.547f, 3.968f, -2.198f}, 1, 0.5f, 0.8f, 0},  // 47
        {"Bull_Muleta_Giro_Left", {0.219f, 1.587f, 0.879f}, {0.547f, 3.968f, 2.198f}, 1, 0.5f, 0.8f, 0},  // 48
        {"Bull_Giro_Muleta_Right180", {-0.986f, 2.227f, -3.142f}, {-0.561f, 1.265f, -1.785f}, 0, 0.2f, 0.95f, 0},  // 49
        {"Bull_Giro_Muleta_Left180", {0.986f, 2.227f, 3.142f}, {0.561f, 1.265f, 1.785f}, 0, 0.2f, 0.95f, 0},  // 50
        {"Embestida_Caballo", {0.0f, 6.4f, 0.0f}, {0.0f, 6.667f, 0.0f}, 0, 0.2f, 1.0f, 0},  // 51
        {"Empujon_Caballo", {0.0f, 0.471f, 0.0f}, {0.0f, 0.588f, 0.0f}, 1, 0.0f, 1.0f, 0},  // 52
        {"Aguantar_Caballo", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.0f, 1.0f, 0},  // 53
        {"Levantar_Caballo", {0.0f, 0.473f, 0.0f}, {0.0f, 0.407f, 0.0f}, 1, 0.0f, 0.8f, 0},  // 54
        {"Estocada", {-0.267f, 2.593f, -0.922f}, {-0.136f, 1.323f, -0.471f}, 0, 0.0f, 1.0f, 0},  // 55
        {"Asesinato_Left", {0.893f, -0.111f, -0.517f}, {0.112f, -0.014f, -0.065f}, 0, 0.2f, 0.7f, 0},  // 56
        {"Asesinato_Right", {-0.893f, -0.111f, 0.517f}, {-0.112f, -0.014f, 0.065f}, 0, 0.2f, 0.7f, 0},  // 57
        {"Muerto_Left", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.2f, 0.8f, 0},  // 58
        {"Muerto_Right", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.2f, 0.8f, 0},  // 59
        {"Neutro_Estocada", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, 0.4f, 0.6f, 0},  // 60
};

}  // namespace

void BuildBullClipTable(GBullClipTable& table)
{
    // Replaces the old entries, so a rebuild also drops any fade times and frames changed since,
    // and gives the table its full size before the loop indexes it unchecked.
    table.assign(kBullClipCount, GBullClipEntry{});
    for (int i = 0; i < kBullClipCount; ++i) {
        const Row& row = kRows[i];
        GBullClipEntry& entry = table[i];
        // kRows has to hold exactly kBullClipCount rows: the language zero-fills a missing one,
        // and its null name must not reach std::string.
        entry.name = row.name;
        entry.cycleMotion = row.cycleMotion;
        entry.motionRate = row.motionRate;
        entry.loop = row.loop;
        entry.fadeTime = row.fadeTime;
        entry.endFraction = row.endFraction;
        entry.followHeading = row.followHeading;
    }
}
