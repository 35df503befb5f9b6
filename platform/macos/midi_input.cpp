#include "platform/macos/midi_input.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr CFIndex kNameBytes = 4096;

// The source's display name as UTF-8 in `name`; false when it has none or it cannot be converted.
bool SourceName(MIDIEndpointRef source, char *name) {
  CFStringRef string = nullptr;
  if (MIDIObjectGetStringProperty(source, kMIDIPropertyDisplayName, &string) || !string) return false;
  bool converted = CFStringGetCString(string, name, kNameBytes, kCFStringEncodingUTF8);
  CFRelease(string);
  return converted;
}

void Deliver(void *context, uint8_t status, uint8_t data1, uint8_t data2) {
  HostDevices *host = static_cast<HostDevices *>(context);
  if (host && host->midiMessage) host->midiMessage(host->midiUser, status, data1, data2);
}

// Makes a string of a constant name, calls `make` with it and releases it; false when `make` fails.
template <typename Make>
bool WithName(const char *text, Make make) {
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
  bool made = name && make(name) == noErr;
  if (name) CFRelease(name);
  return made;
}

}  // namespace

void CoreMIDIListSources(HostDevices *host) {
  HostDeviceListClear(&host->midiInputs);
  static char name[kNameBytes];  // main thread only
  ItemCount count = MIDIGetNumberOfSources();
  for (ItemCount i = 0; i < count; i++) {
    MIDIEndpointRef source = MIDIGetSource(i);
    if (!source) continue;
    if (!SourceName(source, name)) {
      HostDevicesWarn(host, U"Could not get a MIDI device name. (CM1)");
      continue;
    }
    HostDeviceListAdd(&host->midiInputs, WideStringFromBytes(name, -1), strdup(name));
  }
}

void CoreMIDIInputClose(CoreMIDIInput *input) {
  if (input->port) MIDIPortDispose(input->port);
  if (input->client) MIDIClientDispose(input->client);
  input->port = 0;
  input->client = 0;
}

void CoreMIDIInputOpen(CoreMIDIInput *input, HostDevices *host) {
  CoreMIDIInputClose(input);
  input->host = host;
  const char *chosen = static_cast<const char *>(host->midiInputs.chosenHandle);
  static char name[kNameBytes];  // main thread only
  MIDIEndpointRef found = 0;
  ItemCount count = chosen ? MIDIGetNumberOfSources() : 0;
  for (ItemCount i = 0; i < count && !found; i++) {
    MIDIEndpointRef source = MIDIGetSource(i);
    if (source && SourceName(source, name) && strcmp(name, chosen) == 0) found = source;
  }
  if (!found) {
    HostDevicesWarn(host, U"Could not find the selected MIDI input device. (CM2)");
    return;
  }
  if (!WithName("Tamsine", [&](CFStringRef n) { return MIDIClientCreate(n, nullptr, nullptr, &input->client); })) {
    input->client = 0;
    HostDevicesWarn(host, U"Could not create the MIDI client. (CM3)");
    return;
  }
  if (!WithName("Tamsine Input", [&](CFStringRef n) {
        return MIDIInputPortCreate(input->client, n, MIDIInputReadCallback, input, &input->port);
      })) {
    input->port = 0;
    HostDevicesWarn(host, U"Could not create the MIDI port. (CM4)");
    return;
  }
  if (MIDIPortConnectSource(input->port, found, nullptr)) {
    HostDevicesWarn(host, U"Could not connect the MIDI port to the source device. (CM5)");
  }
}

void MIDIInputReadCallback(const MIDIPacketList *packets, void *context, void *) {
  CoreMIDIInput *input = static_cast<CoreMIDIInput *>(context);
  // Packets may be padded to an alignment of the system's choosing; only MIDIPacketNext knows it.
  // A packed packet may start at any address, so its fields are read as bytes.
  const MIDIPacket *packet = &packets->packet[0];
  for (UInt32 i = 0; i < packets->numPackets; i++, packet = MIDIPacketNext(packet)) {
    const uint8_t *at = reinterpret_cast<const uint8_t *>(packet);
    uint16_t length;
    memcpy(&length, at + offsetof(MIDIPacket, length), sizeof length);
    MIDIFramerFeed(&input->framer, at + offsetof(MIDIPacket, data), length, Deliver, input->host);
  }
}
