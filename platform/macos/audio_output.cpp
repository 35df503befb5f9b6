/*
 * Lists the Core Audio output devices and plays the host's rendered audio on the chosen one.
 * CoreAudioListOutputDevices fills the host's list, CoreAudioOutputOpen sets up an output unit for
 * the chosen handle and starts it, and from then on Core Audio calls AudioOutputRenderCallback for
 * each block: it renders into a scratch buffer and converts that into the device's buffers. Mode,
 * render function and scratch are shared with the callback, so they are set before the unit
 * starts, and the scratch is freed only after the unit is gone. Failures reach the user as
 * warnings on the host.
 */
#include "platform/macos/audio_output.h"

#include <cstdlib>
#include <cstring>

namespace {

OSStatus ReadProperty(AudioObjectID object, AudioObjectPropertySelector selector, AudioObjectPropertyScope scope,
                      UInt32 *size, void *data) {
  AudioObjectPropertyAddress address = {selector, scope, kAudioObjectPropertyElementMaster};
  return AudioObjectGetPropertyData(object, &address, 0, nullptr, size, data);
}

OSStatus ReadPropertySize(AudioObjectID object, AudioObjectPropertySelector selector,
                          AudioObjectPropertyScope scope, UInt32 *size) {
  AudioObjectPropertyAddress address = {selector, scope, kAudioObjectPropertyElementMaster};
  return AudioObjectGetPropertyDataSize(object, &address, 0, nullptr, size);
}

// The number of output channels of `device`, or -1 with a warning when its configuration is unreadable.
int64_t OutputChannels(HostDevices *host, AudioDeviceID device) {
  UInt32 size = 0;
  if (ReadPropertySize(device, kAudioDevicePropertyStreamConfiguration, kAudioDevicePropertyScopeOutput, &size)) {
    HostDevicesWarn(host, U"Could not get an audio device stream configuration. (CA4)");
    return -1;
  }
  // Too small to hold even the buffer count, so there are no channels to read.
  if (size < offsetof(AudioBufferList, mBuffers)) return 0;
  AudioBufferList *list = static_cast<AudioBufferList *>(calloc(1, size));
  if (!list || ReadProperty(device, kAudioDevicePropertyStreamConfiguration, kAudioDevicePropertyScopeOutput,
                            &size, list)) {
    free(list);
    HostDevicesWarn(host, U"Could not get an audio device stream configuration. (CA5)");
    return -1;
  }
  // Only the buffers the reported size really holds are counted.
  size_t room = (size - offsetof(AudioBufferList, mBuffers)) / sizeof(AudioBuffer);
  int64_t channels = 0;
  for (UInt32 i = 0; i < list->mNumberBuffers && i < room; i++) channels += list->mBuffers[i].mNumberChannels;
  free(list);
  return channels;
}

// Makes room for `frames` interleaved stereo frames; false when memory runs out.
bool GrowScratch(CoreAudioOutput *output, uint32_t frames) {
  if (frames <= output->scratchFrames) return true;
  float *grown = static_cast<float *>(realloc(output->scratch, static_cast<size_t>(frames) * 2 * sizeof(float)));
  if (!grown) return false;
  output->scratch = grown;
  output->scratchFrames = frames;
  return true;
}

// Takes down as much as was set up, in reverse order, so it serves a half-opened unit as well as a
// running one. The cleared fields make a second call do nothing. The scratch is kept for the next
// open.
void StopUnit(CoreAudioOutput *output) {
  if (!output->unit) return;
  if (output->started) AudioOutputUnitStop(output->unit);
  if (output->initialised) AudioUnitUninitialize(output->unit);
  AudioComponentInstanceDispose(output->unit);
  output->unit = nullptr;
  output->initialised = 0;
  output->started = 0;
}

OSStatus SetWord(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                 UInt32 value) {
  return AudioUnitSetProperty(unit, property, scope, element, &value, sizeof value);
}

}  // namespace

void CoreAudioListOutputDevices(HostDevices *host) {
  HostDeviceListClear(&host->outputs);
  AudioDeviceID defaultOutput = kAudioObjectUnknown;
  UInt32 size = sizeof defaultOutput;
  if (ReadProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultOutputDevice,
                   kAudioObjectPropertyScopeGlobal, &size, &defaultOutput)) {
    // Not worth a warning: the list is still built, only without a device chosen here.
    defaultOutput = kAudioObjectUnknown;
  }
  if (ReadPropertySize(kAudioObjectSystemObject, kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeGlobal,
                       &size)) {
    HostDevicesWarn(host, U"Could not get the list of audio devices. (CA1)");
    return;
  }
  // At least one byte is asked for, so that null can only mean that memory ran out.
  AudioDeviceID *devices = static_cast<AudioDeviceID *>(malloc(size ? size : 1));
  if (!devices || ReadProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDevices,
                               kAudioObjectPropertyScopeGlobal, &size, devices)) {
    free(devices);
    HostDevicesWarn(host, U"Could not get the list of audio devices. (CA2)");
    return;
  }
  // The read has updated `size` to the bytes it delivered, so a device that vanished between the
  // two calls is not counted.
  for (UInt32 i = 0; i < size / sizeof(AudioDeviceID); i++) {
    char name[64] = {};
    // One byte less than the array, so the name stays zero-terminated even when it fills the
    // space.
    UInt32 nameSize = sizeof name - 1;
    if (ReadProperty(devices[i], kAudioDevicePropertyDeviceName, kAudioDevicePropertyScopeOutput, &nameSize, name)) {
      HostDevicesWarn(host, U"Could not get an audio device name. (CA3)");
      continue;
    }
    // Skips input-only devices, which have 0 channels, and those whose configuration could not be
    // read, which give -1.
    if (OutputChannels(host, devices[i]) <= 0) continue;
    uint32_t *identifier = static_cast<uint32_t *>(malloc(sizeof(uint32_t)));
    if (identifier) *identifier = devices[i];
    if (!HostDeviceListAdd(&host->outputs, WideStringFromBytes(name, -1), identifier)) continue;
    // The new entry is the last one: if it is the third, the index is 2.
    if (devices[i] == defaultOutput) host->outputs.chosen = static_cast<int64_t>(host->outputs.count - 1);
  }
  free(devices);
}

// Answers the stream's sample rate, or 0 when the output could not be opened. A failure after the
// unit was created leaves it in `output->unit`; the next open or the close disposes of it through
// StopUnit.
double CoreAudioOutputOpen(CoreAudioOutput *output, HostDevices *host) {
  StopUnit(output);
  const uint32_t *device = static_cast<const uint32_t *>(host->outputs.chosenHandle);
  if (!device) {
    HostDevicesWarn(host, U"Could not set the audio output device. (CA11)");
    return 0;
  }
  auto fail = [host](const WideChar *sentence) {
    HostDevicesWarn(host, sentence);
    return 0.0;
  };
  AudioComponentDescription description = {kAudioUnitType_Output, kAudioUnitSubType_HALOutput,
                                           kAudioUnitManufacturer_Apple, 0, 0};
  AudioComponent component = AudioComponentFindNext(nullptr, &description);
  if (!component) return fail(U"Could not find the HAL output component. (CA6)");
  if (AudioComponentInstanceNew(component, &output->unit)) {
    output->unit = nullptr;
    return fail(U"Could not create the HAL output component instance. (CA7)");
  }
  AudioUnit unit = output->unit;
  if (AudioUnitInitialize(unit)) return fail(U"Could not initialise the audio output unit. (CA8)");
  output->initialised = 1;
  // On the HAL output unit, element 1 is the input side and element 0 the output side.
  if (SetWord(unit, kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input, 1, 0)) {
    return fail(U"Could not disable audio input. (CA9)");
  }
  if (SetWord(unit, kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Output, 0, 1)) {
    return fail(U"Could not enable audio output. (CA10)");
  }
  if (SetWord(unit, kAudioOutputUnitProperty_CurrentDevice, kAudioUnitScope_Global, 0, *device)) {
    return fail(U"Could not set the audio output device. (CA11)");
  }
  // The callback gets `output` itself as its context, so the record must stay at its address until
  // the unit is disposed of.
  AURenderCallbackStruct callback = {AudioOutputRenderCallback, output};
  if (AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Output, 0, &callback,
                           sizeof callback)) {
    return fail(U"Could not set the output render callback. (CA12)");
  }
  // A refused size is no reason to give up: the callback takes its frame count from each call and
  // does not rely on bufferFrames.
  if (SetWord(unit, kAudioDevicePropertyBufferFrameSize, kAudioUnitScope_Global, 0, host->bufferFrames)) {
    HostDevicesWarn(host, U"Could not set the buffer size. Using the default instead. (CA25)");
  }
  if (AudioUnitInitialize(unit)) return fail(U"Could not initialise the audio output unit. (CA13)");
  UInt32 size = sizeof output->format;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &output->format,
                           &size)) {
    return fail(U"Could not get the output stream format. (CA14)");
  }
  AudioFormatVerdict verdict = AudioFormatCheck(&output->format);
  if (verdict.refusal) return fail(verdict.refusal);
  if (verdict.note) HostDevicesWarn(host, verdict.note);
  output->mode = verdict.mode;
  output->render = host->render;
  // The usual block size is ready before the first callback, which then never allocates.
  GrowScratch(output, host->bufferFrames);
  // Set before the start because the first callback can come before AudioOutputUnitStart returns;
  // a failed start puts it back to 0.
  host->deviceSampleRate = output->format.mSampleRate;
  if (AudioOutputUnitStart(unit)) {
    host->deviceSampleRate = 0;
    return fail(U"Could not start audio output. (CA15)");
  }
  output->started = 1;
  return output->format.mSampleRate;
}

void CoreAudioOutputClose(CoreAudioOutput *output) {
  // The unit goes first, since its callback renders into the scratch freed next.
  StopUnit(output);
  free(output->scratch);
  output->scratch = nullptr;
  output->scratchFrames = 0;
}

// Called by Core Audio on its own audio thread. It answers noErr even when nothing could be
// rendered, with the buffers silenced instead.
OSStatus AudioOutputRenderCallback(void *context, AudioUnitRenderActionFlags *, const AudioTimeStamp *, UInt32,
                                   UInt32 frames, AudioBufferList *buffers) {
  CoreAudioOutput *output = static_cast<CoreAudioOutput *>(context);
  AudioRenderMode mode = output->mode;
  // Room is made before rendering because the render function is given only a pointer and a frame
  // count. A block larger than the scratch makes it grow here, on the audio thread.
  if (GrowScratch(output, frames) && output->render) {
    output->render(output->scratch, frames);
  } else {
    // Switches this block alone to silence; output->mode is unchanged, so the next block is tried
    // afresh.
    mode = kAudioRenderNone;
  }
  AudioFillBuffers(mode, output->scratch, frames, buffers);
  return noErr;
}
