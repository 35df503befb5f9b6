/*
 * Fills the host's output list from the sinks pacmd reports and opens the PulseAudio output on the
 * chosen one. The two steps meet in `host->outputs`: listing stores each sink's name as its row's
 * handle, and opening connects to the name in `chosenHandle`. Opening closes the current output
 * first, so a result of 0 means silence even if something played before.
 */
#include "platform/linux/audio_devices.h"

#include <cstdlib>
#include <cstring>

#include "platform/linux/pacmd_sinks.h"
#include "platform/linux/zenity_dialogs.h"

namespace {

// The handle of the row that stands for the server's default sink: a connection without a sink name.
constexpr char kDefaultSink[] = "";

// The handle is duplicated because the sinks it comes from are freed when the listing ends.
bool AddRow(HostDevices *host, const char *name, const char *handle) {
  return HostDeviceListAdd(&host->outputs, WideStringFromBytes(name, -1), strdup(handle));
}

}  // namespace

PulseOutput linuxOutput;

void LinuxListOutputDevices(HostDevices *host) {
  HostDeviceListClear(&host->outputs);
  PacmdSinks sinks = {};
  const WideChar *warnings[2];
  size_t warningCount = 0;
  PacmdListSinks(&sinks, warnings, &warningCount);
  for (size_t i = 0; i < warningCount; i++) HostDevicesWarn(host, warnings[i]);
  for (size_t i = 0; i < sinks.descriptionCount; i++) {
    AddRow(host, sinks.descriptions[i], i < sinks.nameCount ? sinks.names[i] : "??");
  }
  if (host->outputs.count == 0) {
    AddRow(host, "Default output", kDefaultSink);
    host->outputs.chosen = 0;
  } else if (sinks.defaultIndex >= 0) {
    // A negative index means no default is known, and `chosen` is then left alone.
    host->outputs.chosen = sinks.defaultIndex;
  }
  PacmdSinksFree(&sinks);
}

double LinuxAudioOutputOpen(PulseOutput *output, HostDevices *host) {
  PulseOutputClose(output);
  const char *sink = static_cast<const char *>(host->outputs.chosenHandle);
  if (!sink) return 0;
  bool serverDefault = strcmp(sink, kDefaultSink) == 0;
  double previousRate = host->deviceSampleRate;
  host->deviceSampleRate = host->sampleRate;
  if (PulseOutputOpen(output, serverDefault ? nullptr : sink, host->sampleRate, host->bufferFrames,
                      host->render)) {
    return host->deviceSampleRate;
  }
  // Takes back the rate stored before the attempt, so a failed open leaves the previous one in the
  // record.
  host->deviceSampleRate = previousRate;
  if (serverDefault) {
    HostDevicesWarn(host, U"No audio output devices could be found (S1).");
  } else {
    LinuxDialogShowError("Audio playback could not be started.");
  }
  return 0;
}
