// The stand-in hardware interface and HAL output unit. Devices live in a table the tests fill; the
// one component makes units that record every call, check the properties the layer sets, and, once
// started, call their render callback from an I/O thread of their own when that is switched on.
#include <AudioUnit/AudioUnit.h>
#include <CoreAudio/CoreAudio.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/macos/standin/standin.h"

// State of one output unit. `stopping` is atomic because the I/O thread polls it without the
// system lock; the flags and the callback are changed under that lock.
struct ComponentInstanceRecord {
  int number;
  bool initialised;
  bool started;
  AURenderCallbackStruct callback;
  std::thread io;
  std::atomic<bool> stopping;
};

namespace {

struct OpaqueAudioComponentRecord {};
// Only the address of this object is used, as the handle that AudioComponentFindNext gives out.
OpaqueAudioComponentRecord halComponent;

// Interleaved stereo: 2 channels of 32 bits make 8 bytes per frame, and with one frame per packet
// the packet size is 8 as well.
AudioStreamBasicDescription DefaultFormat() {
  AudioStreamBasicDescription format = {};
  format.mSampleRate = 44100;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
  format.mBytesPerPacket = 8;
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = 8;
  format.mChannelsPerFrame = 2;
  format.mBitsPerChannel = 32;
  return format;
}

// State shared by all units and devices. `threadBlocks` is atomic so that I/O threads can count
// without taking the mutex. The stream format, output buffers and buffer size belong to the
// system, so every unit sees the same ones.
struct AudioSystem {
  std::mutex mutex;
  std::vector<StandinAudioDevice> devices;
  AudioDeviceID defaultOutput = kAudioObjectUnknown;
  bool failListSize = false;
  bool failList = false;
  std::set<int> failSteps;
  AudioStreamBasicDescription format = DefaultFormat();
  std::vector<UInt32> buffers = {2};
  bool useThread = false;
  std::string log;
  int unitsMade = 0;
  int unitsAlive = 0;
  UInt32 bufferFrames = 0;
  std::atomic<UInt64> threadBlocks{0};
  AudioUnit started = nullptr;
};

// A function-local static is built on first use, so it is ready even when called during the
// initialisation of other globals.
AudioSystem &System() {
  static AudioSystem system;
  return system;
}

// Appends a line to the log under the lock; returns whether `step` was made to fail.
bool Step(AudioSystem &s, int step, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The caller must already hold the mutex, which is not recursive. The line is logged before the
// outcome is known, so failed calls show up in the log too.
bool Step(AudioSystem &s, int step, const char *format, ...) {
  char line[160];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a longer line to 159 characters and still terminates it.
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  s.log += line;
  s.log += '\n';
  // A step of -1 marks a call that cannot be made to fail. Steps stay in the set until a reset, so
  // a chosen step fails each time it is reached, not just once.
  return step >= 0 && s.failSteps.count(step) != 0;
}

// The pointer leads into the device vector, which may move when a device is added, so use it only
// while the lock is held. With duplicate ids the first device added wins.
const StandinAudioDevice *FindDevice(AudioSystem &s, AudioObjectID id) {
  for (const StandinAudioDevice &device : s.devices) {
    if (device.id == id) return &device;
  }
  return nullptr;
}

// Size of a list with this many buffers. With 64-bit pointers the header takes 8 bytes and a
// buffer 16, so two buffers need 8 + 2 * 16 = 40, and an empty list just 8.
UInt32 ConfigurationSize(size_t buffers) {
  return static_cast<UInt32>(offsetof(AudioBufferList, mBuffers) + buffers * sizeof(AudioBuffer));
}

// Body of a unit's I/O thread: renders blocks into its own memory until AudioOutputUnitStop raises
// `stopping`. AudioOutputUnitStart has checked that the callback is set.
void IOThread(AudioUnit unit) {
  AudioSystem &s = System();
  std::vector<UInt32> channels;
  UInt32 frames, sampleBytes;
  {
    // Layout, block size and sample size are copied once, so changes made after the start do not
    // reach a running thread. The lock is dropped before the loop because callbacks run without
    // it.
    std::lock_guard<std::mutex> lock(s.mutex);
    channels = s.buffers;
    // 512 frames stand in when no buffer size was set. With the default format and one stereo
    // buffer a block is then 512 * 2 * 4 = 4096 bytes.
    frames = s.bufferFrames ? s.bufferFrames : 512;
    sampleBytes = s.format.mBitsPerChannel / 8;
  }
  std::vector<unsigned char> listBytes(ConfigurationSize(channels.size()));
  AudioBufferList *list = reinterpret_cast<AudioBufferList *>(listBytes.data());
  std::vector<std::vector<unsigned char>> data(channels.size());
  while (!unit->stopping.load()) {
    // The list is rebuilt for each block, since the callback is free to change the counts, sizes
    // and pointers in it.
    list->mNumberBuffers = static_cast<UInt32>(channels.size());
    for (size_t i = 0; i < channels.size(); i++) {
      // Refilling with 0xee means that bytes the callback leaves unwritten show up as a pattern,
      // rather than as silence or the previous block.
      data[i].assign(static_cast<size_t>(frames) * channels[i] * sampleBytes, 0xee);
      list->mBuffers[i] = {channels[i], static_cast<UInt32>(data[i].size()), data[i].data()};
    }
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp stamp = {};
    unit->callback.inputProc(unit->callback.inputProcRefCon, &flags, &stamp, 0, frames, list);
    // Counted after the callback returns, so a non-zero count means that a whole block has been
    // rendered.
    s.threadBlocks++;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

// Restores the devices, failures, format and thread setting. Units are left alone: `started`, the
// count of live units and the numbering carry over, so the first unit after a reset need not be
// number 1.
void StandinAudioReset() {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.devices.clear();
  s.defaultOutput = kAudioObjectUnknown;
  s.failListSize = s.failList = false;
  s.failSteps.clear();
  s.format = DefaultFormat();
  s.buffers = {2};
  s.useThread = false;
  s.log.clear();
  s.bufferFrames = 0;
  s.threadBlocks = 0;
}

void StandinAudioAddDevice(const StandinAudioDevice &device) {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().devices.push_back(device);
}

void StandinAudioSetDefaultOutput(AudioDeviceID device) {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().defaultOutput = device;
}

void StandinAudioFailDeviceListSize() { System().failListSize = true; }
void StandinAudioFailDeviceList() { System().failList = true; }
void StandinAudioFailUnitStep(StandinUnitStep step) {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().failSteps.insert(step);
}

void StandinAudioSetFormat(const AudioStreamBasicDescription &format) {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().format = format;
}

// One entry per buffer: {2} is a single interleaved stereo buffer, {1, 1} two mono ones. Only a
// thread started afterwards picks this up.
void StandinAudioSetOutputBuffers(const std::vector<UInt32> &channels) {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().buffers = channels;
}

void StandinAudioUseThread(bool on) {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().useThread = on;
}

std::string StandinAudioLog() {
  std::lock_guard<std::mutex> lock(System().mutex);
  return System().log;
}

void StandinAudioClearLog() {
  std::lock_guard<std::mutex> lock(System().mutex);
  System().log.clear();
}

// The callback runs after the lock is released, so it may itself call functions that take the
// lock. The caller must keep the unit started and undisposed until this returns. The callback's
// status is ignored: true means only that it was called.
bool StandinAudioRender(AudioBufferList *buffers, UInt32 frames) {
  AudioUnit unit;
  {
    std::lock_guard<std::mutex> lock(System().mutex);
    unit = System().started;
  }
  if (!unit) return false;
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp stamp = {};
  unit->callback.inputProc(unit->callback.inputProcRefCon, &flags, &stamp, 0, frames, buffers);
  return true;
}

UInt64 StandinAudioThreadBlocks() { return System().threadBlocks.load(); }

int StandinAudioUnitsAlive() {
  std::lock_guard<std::mutex> lock(System().mutex);
  return System().unitsAlive;
}

UInt32 StandinAudioBufferFrames() {
  std::lock_guard<std::mutex> lock(System().mutex);
  return System().bufferFrames;
}

// The hardware interface.

OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress *address,
                                        UInt32, const void *, UInt32 *size) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The list size is a plain product: three devices give 3 * 4 = 12 bytes, none gives 0 with
  // success.
  if (object == kAudioObjectSystemObject && address->mSelector == kAudioHardwarePropertyDevices) {
    if (s.failListSize) return kAudioHardwareUnspecifiedError;
    *size = static_cast<UInt32>(s.devices.size() * sizeof(AudioDeviceID));
    return noErr;
  }
  const StandinAudioDevice *device = FindDevice(s, object);
  if (!device) return kAudioHardwareBadObjectError;
  if (address->mSelector == kAudioDevicePropertyStreamConfiguration &&
      address->mScope == kAudioDevicePropertyScopeOutput) {
    if (device->failConfigurationSize) return kAudioHardwareUnspecifiedError;
    *size = ConfigurationSize(device->outputChannels.size());
    return noErr;
  }
  return kAudioHardwareUnknownPropertyError;
}

OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress *address, UInt32,
                                    const void *, UInt32 *size, void *data) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The system object is handled before the device lookup, so its properties never depend on what
  // the table holds.
  if (object == kAudioObjectSystemObject) {
    if (address->mSelector == kAudioHardwarePropertyDefaultOutputDevice) {
      if (*size < sizeof(AudioDeviceID)) return kAudioHardwareBadPropertySizeError;
      *static_cast<AudioDeviceID *>(data) = s.defaultOutput;
      *size = sizeof(AudioDeviceID);
      return noErr;
    }
    if (address->mSelector == kAudioHardwarePropertyDevices) {
      if (s.failList) return kAudioHardwareUnspecifiedError;
      // The table can change between the size call and this one, so a short buffer gets as many
      // ids as fit instead of an error: with 8 bytes and three devices, two ids are written and
      // the size stays 8.
      UInt32 count = static_cast<UInt32>(std::min<size_t>(*size / sizeof(AudioDeviceID), s.devices.size()));
      for (UInt32 i = 0; i < count; i++) static_cast<AudioDeviceID *>(data)[i] = s.devices[i].id;
      *size = count * static_cast<UInt32>(sizeof(AudioDeviceID));
      return noErr;
    }
    return kAudioHardwareUnknownPropertyError;
  }
  const StandinAudioDevice *device = FindDevice(s, object);
  if (!device) return kAudioHardwareBadObjectError;
  if (address->mSelector == kAudioDevicePropertyDeviceName) {
    if (device->failName || !device->name) return kAudioHardwareUnspecifiedError;
    // The terminator counts towards the length, but a name that does not fit is cut without one: a
    // 10-character name in an 8-byte buffer fills all 8 bytes, so the caller must terminate it.
    size_t length = std::min<size_t>(strlen(device->name) + 1, *size);
    memcpy(data, device->name, length);
    *size = static_cast<UInt32>(length);
    return noErr;
  }
  if (address->mSelector == kAudioDevicePropertyStreamConfiguration &&
      address->mScope == kAudioDevicePropertyScopeOutput) {
    if (device->failConfiguration) return kAudioHardwareUnspecifiedError;
    // Unlike the name and the device list, a configuration is not cut short: a list missing some
    // buffers would give a wrong channel count.
    if (*size < ConfigurationSize(device->outputChannels.size())) return kAudioHardwareBadPropertySizeError;
    AudioBufferList *list = static_cast<AudioBufferList *>(data);
    list->mNumberBuffers = static_cast<UInt32>(device->outputChannels.size());
    for (size_t i = 0; i < device->outputChannels.size(); i++) {
      // Only the channel counts mean anything here; the entries describe a layout and carry no
      // sample memory.
      list->mBuffers[i] = {device->outputChannels[i], 0, nullptr};
    }
    return noErr;
  }
  return kAudioHardwareUnknownPropertyError;
}

// The output unit.

AudioComponent AudioComponentFindNext(AudioComponent after, const AudioComponentDescription *description) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  bool fail = Step(s, kStandinUnitFind, "find %08x %08x %08x", description->componentType,
                   description->componentSubType, description->componentManufacturer);
  // There is one component, so a search that continues after an earlier result ends with null, as
  // does one for another type, subtype or manufacturer.
  if (fail || after || description->componentType != kAudioUnitType_Output ||
      description->componentSubType != kAudioUnitSubType_HALOutput ||
      description->componentManufacturer != kAudioUnitManufacturer_Apple) {
    return nullptr;
  }
  return reinterpret_cast<AudioComponent>(&halComponent);
}

OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance *instance) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The number is logged before it is taken, so a failed attempt does not use it up: if "new 3"
  // fails, the next attempt logs "new 3" again.
  if (Step(s, kStandinUnitNew, "new %d", s.unitsMade + 1) || !component) return kAudioUnitErr_FailedInitialization;
  // The empty braces zero the record: not initialised, not started and without a callback, which
  // AudioOutputUnitStart relies on.
  AudioUnit unit = new ComponentInstanceRecord{};
  unit->number = ++s.unitsMade;
  s.unitsAlive++;
  *instance = unit;
  return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance unit) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  Step(s, -1, "dispose %d", unit->number);
  // A unit disposed of while started would leave its I/O thread running; the layer never does that.
  if (unit->started) Step(s, -1, "error: dispose of a started unit %d", unit->number);
  s.unitsAlive--;
  // Call AudioOutputUnitStop first: destroying a std::thread that has not been joined ends the
  // program.
  delete unit;
  return noErr;
}

OSStatus AudioUnitInitialize(AudioUnit unit) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Which step this counts as depends on the unit's current state. A repeated call without
  // AudioUnitUninitialize in between is the second; after it, the next call is a first again.
  int step = unit->initialised ? kStandinUnitInitialiseSecond : kStandinUnitInitialiseFirst;
  if (Step(s, step, "initialise %d", unit->number)) return kAudioUnitErr_FailedInitialization;
  unit->initialised = true;
  return noErr;
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  Step(s, -1, "uninitialise %d", unit->number);
  unit->initialised = false;
  return noErr;
}

// Logs the call, maps the property to a scriptable step, then validates it. Only the callback and
// the buffer size are stored; the I/O switches and the device are checked and logged.
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void *data, UInt32 size) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  int step = -1;
  // Data shorter than 4 bytes is logged as 0. For the callback the log has a fixed word instead,
  // since part of a pointer would differ from run to run.
  UInt32 word = size >= 4 ? *static_cast<const UInt32 *>(data) : 0;
  bool callback = property == kAudioUnitProperty_SetRenderCallback;
  // Input is on element 1 and output on element 0. Switching I/O with any other pairing of scope
  // and element keeps step -1 and is refused below.
  if (property == kAudioOutputUnitProperty_EnableIO && scope == kAudioUnitScope_Input && element == 1) {
    step = kStandinUnitDisableInput;
  } else if (property == kAudioOutputUnitProperty_EnableIO && scope == kAudioUnitScope_Output && element == 0) {
    step = kStandinUnitEnableOutput;
  } else if (property == kAudioOutputUnitProperty_CurrentDevice) {
    step = kStandinUnitDevice;
  } else if (callback) {
    step = kStandinUnitCallback;
  } else if (property == kAudioDevicePropertyBufferFrameSize) {
    step = kStandinUnitBufferSize;
  }
  bool fail = callback ? Step(s, step, "set %d %u %u %u callback", unit->number, property, scope, element)
                       : Step(s, step, "set %d %u %u %u %u", unit->number, property, scope, element, word);
  if (fail) return kAudioUnitErr_InvalidParameter;
  if (step < 0) return kAudioUnitErr_InvalidProperty;
  // The device must already be in the table, so tests add devices before the layer selects one.
  if (step == kStandinUnitDevice && !FindDevice(s, word)) return kAudioUnitErr_InvalidParameter;
  if (callback) {
    if (size != sizeof(AURenderCallbackStruct)) return kAudioUnitErr_InvalidParameter;
    unit->callback = *static_cast<const AURenderCallbackStruct *>(data);
  }
  if (step == kStandinUnitBufferSize) s.bufferFrames = word;
  return noErr;
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void *data, UInt32 *size) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  bool fail = Step(s, property == kAudioUnitProperty_StreamFormat ? kStandinUnitFormat : -1, "get %d %u %u %u",
                   unit->number, property, scope, element);
  if (fail) return kAudioUnitErr_InvalidProperty;
  // The stream format is the one property that can be read back. A scripted failure is reported
  // before the checks on state and size.
  if (property != kAudioUnitProperty_StreamFormat) return kAudioUnitErr_InvalidProperty;
  if (!unit->initialised) return kAudioUnitErr_Uninitialized;
  if (*size < sizeof(AudioStreamBasicDescription)) return kAudioUnitErr_InvalidParameter;
  memcpy(data, &s.format, sizeof s.format);
  *size = sizeof s.format;
  return noErr;
}

// Needs an initialised unit with a callback. StandinAudioRender uses the unit started last.
OSStatus AudioOutputUnitStart(AudioUnit unit) {
  AudioSystem &s = System();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (Step(s, kStandinUnitStart, "start %d", unit->number)) return kAudioUnitErr_FailedInitialization;
  if (!unit->initialised || !unit->callback.inputProc) return kAudioUnitErr_Uninitialized;
  // Starting twice succeeds without a second thread; assigning over a running std::thread would
  // end the program.
  if (unit->started) return noErr;
  unit->started = true;
  // Cleared before the thread exists, or a unit restarted after a stop would leave its loop at
  // once.
  unit->stopping = false;
  s.started = unit;
  if (s.useThread) unit->io = std::thread(IOThread, unit);
  return noErr;
}

// When this returns, the unit's I/O thread has finished and will not call the callback again. It
// must not be called from that thread, which cannot join itself.
OSStatus AudioOutputUnitStop(AudioUnit unit) {
  AudioSystem &s = System();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    Step(s, -1, "stop %d", unit->number);
    if (!unit->started) return noErr;
    unit->stopping = true;
  }
  // Joined without the lock: the I/O thread takes it when it begins, and its callback may take it
  // too, so holding it here could deadlock. Without a thread of its own the unit has nothing to
  // join.
  if (unit->io.joinable()) unit->io.join();
  std::lock_guard<std::mutex> lock(s.mutex);
  unit->started = false;
  if (s.started == unit) s.started = nullptr;
  return noErr;
}
