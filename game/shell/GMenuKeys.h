#pragma once
// Whether a key went down in the last input poll, for the skeletons of the
// menus and the corrida that act on a press.
#include "framework/GApplication.h"
#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "framework/GInputDeviceManager.h"

inline bool WasKeyPressed(GApplicationCommon* application, const char* key)
{
    GInputDeviceManager* devices = application ? application->GetInputDeviceManager() : nullptr;
    GInput* input = devices ? devices->GetInput() : nullptr;
    GInputData* data = input ? input->GetInputData() : nullptr;
    const GInputButton* button = data ? data->FindButton(key) : nullptr;
    return button && button->value == 1 && button->changed;
}
