// The standalone host's device operations on macOS, over the host's own device values and one
// program-wide output and MIDI input.
#include "host/settings_page.h"
#include "platform/macos/audio_output.h"
#include "platform/macos/midi_input.h"

namespace {

CoreAudioOutput output;
CoreMIDIInput midiInput;

}  // namespace

void AudioListOutputDevices() { CoreAudioListOutputDevices(StandaloneHostDevices()); }

double AudioOutputOpen() {
  HostDevices *host = StandaloneHostDevices();
  host->render = AudioRenderBlock;
  return CoreAudioOutputOpen(&output, host);
}

void MIDIListSources() { CoreMIDIListSources(StandaloneHostDevices()); }

void MIDIInputOpen() { CoreMIDIInputOpen(&midiInput, StandaloneHostDevices()); }

// The system chooses the rate: the page offers only that.
const WideChar *SampleRateButtonLabel() { return kNativeSampleRateLabel; }
void SampleRateButtonPressed(MyPlugin *ui, UIElement *button) { NativeSampleRateButtonPressed(ui, button); }
