#pragma once
// The school's input: the torero's key bindings plus the school's two
// actions ("BF_EXIT", "HELP"), and for each lesson the timed key sequences
// (combos) of the pase being taught. The lesson machine calls these on its
// input logic.
#include <span>

class GGameConfig;
class GInputLogic;

struct GPaseCombo {
    const char* action;
    const char* sequence;
};

// The combos a lesson of this banner registers (Verónica brings the Vuelta's
// too; Portagayola uses the Verónica's); empty for Picar and other numbers.
std::span<const GPaseCombo> PaseCombos(int banner);

// Starts from an empty logic, so rules never pile up over Start and Resume.
// False (with a debugger line) without a configuration: then there are no
// torero actions for the combos to name.
bool SetupInput(GInputLogic& logic, const GGameConfig* config);

// Adds the combo (after removing any earlier copy of the action, so
// registering twice leaves one) or removes it.
bool SetCombo(GInputLogic& logic, const char* action, const char* sequence, bool add);

// Registers or removes the banner's combos; outside Portagayola also drops
// the plain jump. False when a combo did not parse.
bool RegisterPaseCombos(GInputLogic& logic, int banner, bool add);
