// The "Audio and MIDI Settings" page, popup -7 of the editor: buttons that choose the output, the MIDI
// input, the buffer size, the sample rate (the platform's own) and the tempo, "Refresh devices", "OK",
// and the device warnings. The page is built above the editor, so the host gives the editor its row
// (EditorSetPopupPage) at start-up. Every choice goes through the host (host/standalone_host.h), which
// opens the device and stores the setting; the page is then opened again to show the new state. Main
// thread only.
#pragma once

#include "editor/menu.h"
#include "ui/editor_state.h"
#include "ui/element_handlers.h"

// Popup -7's row: no definition section, built by AudioSettingsPageBuild over the backdrop that
// AudioSettingsPageDraw paints.
extern const PageDescriptor kAudioSettingsPage;
void AudioSettingsPageBuild(EditorState *editor);
// The margins beside the page in PAL_POPUP_MEDIUM_BACKGROUND, the page's 560-unit band in
// PAL_POPUP_DIALOG_AREA and the divider under the title. The right margin starts where the band ends,
// so no pixel is covered twice (a translucent margin colour would show a darker strip).
void AudioSettingsPageDraw(MyPlugin *ui, float *liveParameters, EditorState *editor);

// Writes the tempo as "%.2f" into the tempo button's label (`button` may be null) and stores the same
// text as "StandaloneHostBPM".
void StandaloneHostTempoSave(UITextButton *button);

// The page's buttons (text-button functions; the context's element is the button).
void AudioOutputDeviceButtonPressed(MenuContext context);
void MIDIInputDeviceButtonPressed(MenuContext context);
void BufferSizeButtonPressed(MenuContext context);
void TempoButtonPressed(MenuContext context);
void RefreshDevicesPressed(MenuContext context);
void AudioSettingsOKPressed(MenuContext context);

// The menu bodies (editor/menu.h): one row per device or size, the chosen one checked; the run pass
// chooses the row, opens it and opens the page again.
void AudioOutputDeviceMenuSelected(MenuContext context);
void MIDIInputDeviceMenuSelected(MenuContext context);
void BufferSizeMenuItems(MenuContext context);
// The tempo prompt's answer: the whole text as one formula (30 when it fails), held within 30..300.
void TempoEntered(const char *text, MenuContext context);

// The sample-rate button where the system chooses the rate itself (macOS): "Native (fastest)", and a
// menu of that one item, checked, whose choice does nothing.
extern const WideChar kNativeSampleRateLabel[];
void NativeSampleRateButtonPressed(MyPlugin *ui, UIElement *button);
