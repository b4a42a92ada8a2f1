/*
 * Holds the key sequences that trigger each pase and enters them into the input logic as rules for
 * the lesson being taught. SetupInput comes first, since it clears the logic before adding the
 * torero's bindings and the exit and help keys. RegisterPaseCombos then looks up a banner's
 * sequences through PaseCombos and passes each one to SetCombo, which adds or removes it. Several
 * pases share the same keys, so one banner's combos should be withdrawn before another's are
 * entered.
 */
#include "game/school/GSchoolInput.h"

#include <string>

#include "framework/GInputLogic.h"
#include "game/shell/GGameConfig.h"
#include "platform/debug.h"

namespace {


// Joins the prefix by literal concatenation, so the argument must be a string literal:
// SEQ("T_PASE1:1000") becomes "EXCLUSIVE,T_PASE1:1000".
#define SEQ(...) "EXCLUSIVE," __VA_ARGS__

// Every sequence here ends in the single step of the last row. The rows run from longest to
// shortest, and RegisterPaseCombos enters them in that order.
constexpr GPaseCombo kClavar[] = {
    {"T_CITE_BANDERILLAS_JUMP_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_CITE_START:1000,T_CITE_END:1000,T_CITE_START:1000")},
    {"T_CITE_BANDERILLAS_JUMP_LEFT", SEQ("T_ROTATE_LEFT:1000,T_CITE_START:1000,T_CITE_END:1000,T_CITE_START:1000")},
    {"T_CITE_BANDERILLAS_FOOT_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_CITE_START:1000")},
    {"T_CITE_BANDERILLAS_FOOT_LEFT", SEQ("T_ROTATE_LEFT:1000,T_CITE_START:1000")},
    {"T_CITE_BANDERILLAS_NORMAL", SEQ("T_CITE_START:1000")},
};
// The same keys as the Gaonera, the Vuelta and the Pecho; only the banner being taught decides
// which action they give.
constexpr GPaseCombo kBelmontina[] = {
    {"T_BELMONTINA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
    {"T_BELMONTINA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
// The T_PASE1_END between the two T_PASE1 steps asks for the pase action to end and start again.
constexpr GPaseCombo kCapotazo[] = {
    {"T_CAPOTAZO_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_PASE1:1000,T_PASE1_END:1000,T_PASE1:1000")},
    {"T_CAPOTAZO_LEFT", SEQ("T_ROTATE_LEFT:1000,T_PASE1:1000,T_PASE1_END:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kChicuelina[] = {
    {"T_CHICUELINA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
    {"T_CHICUELINA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kDelantal[] = {
    {"T_DELANTAL_RIGHT", SEQ("T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_DELANTAL_LEFT", SEQ("T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kFarol[] = {
    {"T_FAROL_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_ROTATE_LEFT:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_FAROL_LEFT", SEQ("T_ROTATE_LEFT:1000,T_ROTATE_RIGHT:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kGaonera[] = {
    {"T_GAONERA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
    {"T_GAONERA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kLarga[] = {
    {"T_LARGA_RIGHT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_LARGA_LEFT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kLargaCordobesa[] = {
    {"T_LARGA_CORDOBESA_RIGHT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
    {"T_LARGA_CORDOBESA_LEFT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
// The same keys as the Verónica and both kinds of Doblón.
constexpr GPaseCombo kMariposa[] = {
    {"T_MARIPOSA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_MARIPOSA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kNavarra[] = {
    {"T_NAVARRA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_NAVARRA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kQuite[] = {
    {"T_QUITE", SEQ("T_WALK_FORWARD:1000,T_PASE1:1000")},
};
// The Verónica lesson also teaches the Vuelta; Portagayola takes the first two.
constexpr GPaseCombo kVeronica[] = {
    {"T_VERONICA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_VERONICA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_PASE1:1000")},
    {"T_VUELTA_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
    {"T_VUELTA_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
// Shares its sequence with the Quite.
constexpr GPaseCombo kMatar[] = {
    {"T_MATAR", SEQ("T_WALK_FORWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kAbaniqueo[] = {
    {"T_ABANICO_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_ABANICO_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kDerechazo[] = {
    {"T_DERECHAZO", SEQ("T_ROTATE_RIGHT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kDesprecio[] = {
    {"T_DESPRECIO", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kDoblon[] = {
    {"T_DOBLON_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_DOBLON_LEFT", SEQ("T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kDoblonPecho[] = {
    {"T_DOBLON_PECHO_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_PASE1:1000")},
    {"T_DOBLON_PECHO_LEFT", SEQ("T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
// The left-hand counterpart of the Trincherazo, and the same keys as the left Larga Cordobesa and
// the left Teléfono.
constexpr GPaseCombo kKikiriki[] = {
    {"T_KIKIRIKI", SEQ("T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kMolinete[] = {
    {"T_MOLINETE_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
    {"T_MOLINETE_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kNatural[] = {
    {"T_NATURAL", SEQ("T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kPecho[] = {
    {"T_PECHO_RIGHT", SEQ("T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
    {"T_PECHO_LEFT", SEQ("T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kPedresina[] = {
    {"T_PEDRESINA", SEQ("T_ROTATE_RIGHT:1000,T_ROTATE_LEFT:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kTelefono[] = {
    {"T_TELEFONO_RIGHT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
    {"T_TELEFONO_LEFT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kTestuz[] = {
    {"T_TESTUD_LEFT", SEQ("T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_FORWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kTiron[] = {
    {"T_TIRON", SEQ("T_WALK_FORWARD:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};
constexpr GPaseCombo kTrincherazo[] = {
    {"T_TRINCHERAZO", SEQ("T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000")},
};

#undef SEQ

// Indexed by banner number, so the order must not change. Three entries share kVeronica: 11 takes
// its first two rows, 13 all four, and 29 the last two, which are the Vuelta. Adding a row at the
// front of kVeronica would shift all of these.
const std::span<const GPaseCombo> kByBanner[] = {
    kClavar,    kBelmontina, kCapotazo, kChicuelina, kDelantal,  kFarol,      kGaonera,
    kLarga,     kLargaCordobesa, kMariposa, kNavarra, std::span<const GPaseCombo>(kVeronica, 2), kQuite,
    kVeronica,  kMatar,      kAbaniqueo, kDerechazo, kDesprecio, kDoblon,     kDoblonPecho,
    kKikiriki,  kMolinete,   kNatural,  kPecho,     kPedresina, kTelefono,   kTestuz,
    kTiron,     kTrincherazo, std::span<const GPaseCombo>(kVeronica + 2, 2),
};

// Must stay equal to the place of the two-row kVeronica entry in kByBanner.
constexpr int kPortagayola = 11;

} // namespace

// Gives an empty span for numbers outside 0 to 29, including 30 and the "none" value 31, so
// callers can loop over the result without a check. The span points at static tables and stays
// valid.
std::span<const GPaseCombo> PaseCombos(int banner)
{
    if (banner < 0 || banner >= static_cast<int>(std::size(kByBanner))) {
        return {};
    }
    return kByBanner[banner];
}

bool SetupInput(GInputLogic& logic, const GGameConfig* config)
{
    // Drops every rule, lesson combos included, so combos have to be registered after this call.
    logic.Clear();
    bool ok = true;
    if (config) {
        ok = config->BuildToreroKeyBindings(&logic);
    } else {
        // The exit and help keys are still added below, so the school can be left even though the
        // result is false.
        plat::DebugOutput("SetupInput: no game configuration, so no torero actions for the combos\n");
        ok = false;
    }
    // AddRule stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, the key would be left out.
    ok = logic.AddRule("BF_EXIT", "NOACTION,FALSE:B(ESCAPE,1,TRUE)") == kRuleEntered && ok;
    ok = logic.AddRule("HELP", "NOACTION,FALSE:B(F1,1,TRUE)") == kRuleEntered && ok;
    return ok;
}

bool SetCombo(GInputLogic& logic, const char* action, const char* sequence, bool add)
{
    // A lesson may register at Resume and again when its practice starts;
    // the earlier copy goes first so one removal later clears it.
    logic.RemoveAction(action);
    // Removal reports true whether or not the action was registered.
    if (!add) {
        return true;
    }
    const int result = logic.AddRule(action, sequence);
    if (result != kRuleEntered) {
        plat::DebugOutput(std::string("SetCombo: ") + action + " refused (" + std::to_string(result) + ")\n");
        return false;
    }
    return true;
}

// Adds or withdraws all of a banner's combos; banner 13 enters four rules, banner 30 none.
bool RegisterPaseCombos(GInputLogic& logic, int banner, bool add)
{
    bool ok = true;
    for (const GPaseCombo& combo : PaseCombos(banner)) {
        // A refused combo does not stop the rest: SetCombo is called before ok is tested, and the
        // result is false if any of them failed.
        ok = SetCombo(logic, combo.action, combo.sequence, add) && ok;
    }
    // Runs when withdrawing as well as when adding, and nothing here puts T_JUMP back. Banner 11
    // alone leaves it as it was.
    if (banner != kPortagayola) {
        logic.RemoveAction("T_JUMP");
    }
    return ok;
}
