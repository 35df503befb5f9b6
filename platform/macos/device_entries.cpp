// The standalone host's four device operations on macOS, over the host's own device values and one
// program-wide output and MIDI input.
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
