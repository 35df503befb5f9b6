// The settings page's sample-rate choice on Linux: a menu of the four rates under its button, the
// chosen one checked; choosing a row reopens the output at that rate, stores "StandaloneHostSampleRate"
// with its label and shows the page again. Main thread.
#pragma once

#include "editor/menu.h"
#include "instance/plugin.h"

// The menu's body (editor/menu.h): the four labels of kHostSampleRates.
void SampleRateMenuItems(MenuContext context);
// Shows the menu under `button`: the settings page's SampleRateButtonPressed on Linux.
void LinuxSampleRateButtonPressed(MyPlugin *ui, UIElement *button);
// The button's label: the chosen rate's.
const WideChar *LinuxSampleRateButtonLabel();
