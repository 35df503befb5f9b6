/*
 * Finds raw MIDI devices and reads the chosen one from the event loop. Listing stores each
 * device's path as its handle; opening takes the chosen handle, and each read feeds the bytes to
 * the framer, which passes finished messages through Deliver to the host. The framer keeps an
 * incomplete message between reads, so it is reset whenever the device closes.
 */
#include "platform/linux/raw_midi.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file.h"

// The descriptor starts at -1 because 0 is a valid one.
LinuxMIDIInput linuxMIDI = {-1, 0, {}};

namespace {

constexpr size_t kLongestEntryName = 31;
constexpr size_t kLongestIdentification = 127;

bool IsFolder(const char *path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The card's identification text of a sound class entry, without a final line feed; false when
// nothing could be read.
bool Identification(const char *path, char *text) {
  WideChar *wide = WideStringFromBytes(path, -1);
  FileHandle file = wide ? FileOpenRead(wide) : -1;
  free(wide);
  if (!FileIsValid(file)) return false;
  ssize_t got;
  do {
    // At most 127 bytes are read, which leaves room for the terminator in the caller's 128.
    got = read(file, text, kLongestIdentification);
  } while (got < 0 && errno == EINTR);
  FileClose(file);
  if (got <= 0) return false;
  // A text that is a line feed alone is kept, so the result is never empty.
  if (got > 1 && text[got - 1] == '\n') got--;
  text[got] = 0;
  return true;
}

// Matches the framer's callback; `user` is the host record given to MIDIFramerFeed.
void Deliver(void *user, uint8_t status, uint8_t data1, uint8_t data2) {
  HostDevices *host = static_cast<HostDevices *>(user);
  if (host->midiMessage) host->midiMessage(host->midiUser, status, data1, data2);
}

}  // namespace

void LinuxMIDIListSources(HostDevices *host, const char *classFolder, const char *deviceFolder) {
  HostDeviceListClear(&host->midiInputs);
  DIR *folder = opendir(classFolder);
  if (!folder) return;
  while (dirent *entry = readdir(folder)) {
    const char *name = entry->d_name;
    size_t length = strlen(name);
    // At least one character must follow "midi", so "midiC1D0" passes and a bare "midi" does not.
    if (strncmp(name, "midi", 4) != 0 || length < 5 || length > kLongestEntryName) continue;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", classFolder, name);
    if (!IsFolder(path)) continue;
    char text[kLongestIdentification + 1];
    snprintf(path, sizeof path, "%s/%s/device/id", classFolder, name);
    if (!Identification(path, text)) continue;
    snprintf(path, sizeof path, "%s/%s", deviceFolder, name);
    // A class entry without a device node could not be opened, so it is not listed.
    if (access(path, F_OK) != 0) continue;
    printf("found midi device '%s'\n", text);
    HostDeviceListAdd(&host->midiInputs, WideStringFromBytes(text, -1), strdup(path));
  }
  closedir(folder);
}

void LinuxMIDIInputClose(LinuxMIDIInput *input) {
  if (input->descriptor >= 0) FileClose(input->descriptor);
  input->descriptor = -1;
  input->framer = {};
}

void LinuxMIDIInputOpen(LinuxMIDIInput *input, HostDevices *host) {
  LinuxMIDIInputClose(input);
  // This counts even when the opening below fails, because the previous descriptor is closed
  // either way.
  input->generation++;
  const char *path = static_cast<const char *>(host->midiInputs.chosenHandle);
  WideChar *wide = path ? WideStringFromBytes(path, -1) : nullptr;
  input->descriptor = wide ? FileOpenRead(wide) : -1;
  free(wide);
  if (input->descriptor < 0) HostDevicesWarn(host, U"MIDI input could not be started.");
}

bool LinuxMIDIInputRead(LinuxMIDIInput *input, HostDevices *host) {
  if (input->descriptor < 0) return false;
  uint8_t bytes[kMIDIReadPiece];
  ssize_t got;
  do {
    got = read(input->descriptor, bytes, sizeof bytes);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    MIDIFramerFeed(&input->framer, bytes, static_cast<size_t>(got), Deliver, host);
    return true;
  }
  // Nothing is waiting at the moment; the device stays open.
  if (got < 0 && errno == EAGAIN) return false;
  // The end of the stream or an error: the device is gone.
  LinuxMIDIInputClose(input);
  return false;
}
