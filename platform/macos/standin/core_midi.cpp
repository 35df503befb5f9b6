// The stand-in MIDI server: sources from a table the tests fill, clients and input ports that record
// their calls, and packet lists laid out packed or 4-byte aligned, delivered on the sender's thread.
#include <CoreMIDI/CoreMIDI.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/macos/standin/standin.h"
#include "platform/macos/standin/standin_internal.h"

// MIDIObjectGetStringProperty compares this by pointer, so another string with the same text does
// not match.
const CFStringRef kMIDIPropertyDisplayName = StandinStringMake("displayName", false);

namespace {

// `hasName` tells a source without a name from one whose name is empty; both store an empty
// `name`.
struct Source {
  std::string name;
  bool hasName;
  bool unconvertible;
  bool missing;
};

struct Port {
  MIDIClientRef client;
  MIDIReadProc read;
  void *refCon;
  std::vector<MIDIEndpointRef> sources;
};

// Endpoints are this base plus the index in the table, so source 2 is 102 and 0 stays free to mean
// no endpoint.
constexpr MIDIEndpointRef kFirstSource = 100;

struct MIDIServer {
  // Recursive so that a read callback can never deadlock the server, whatever it calls.
  std::recursive_mutex mutex;
  std::vector<Source> sources;
  // Indexed by StandinMIDIStep, so a new step needs a larger array.
  bool fail[3] = {};
  // Atomic because MIDIPacketNext reads it without taking the lock.
  std::atomic<int> alignment{1};
  std::string log;
  MIDIObjectRef next = 1;
  std::map<MIDIClientRef, std::string> clients;
  std::map<MIDIPortRef, Port> ports;
};

MIDIServer &Server() {
  static MIDIServer server;
  return server;
}

// Rounds up to a multiple of `alignment`: 17 becomes (17 + 3) / 4 * 4 = 20 for 4, and stays 17 for
// 1.
size_t Align(size_t offset, int alignment) { return (offset + alignment - 1) / alignment * alignment; }

}  // namespace

// Clients, ports and the next handle survive a reset, so StandinMIDIObjectsAlive still counts
// whatever has not been disposed of.
void StandinMIDIReset() {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.sources.clear();
  memset(s.fail, 0, sizeof s.fail);
  s.alignment = 1;
  s.log.clear();
}

void StandinMIDIAddSource(const char *name, bool unconvertible, bool missing) {
  std::lock_guard<std::recursive_mutex> lock(Server().mutex);
  Server().sources.push_back({name ? name : "", name != nullptr, unconvertible, missing});
}

void StandinMIDIFail(StandinMIDIStep step) {
  std::lock_guard<std::recursive_mutex> lock(Server().mutex);
  Server().fail[step] = true;
}
// Must be a power of two, because MIDIPacketNext rounds with a bit mask.
void StandinMIDISetPacketAlignment(int alignment) { Server().alignment = alignment; }

std::string StandinMIDILog() {
  std::lock_guard<std::recursive_mutex> lock(Server().mutex);
  return Server().log;
}

int StandinMIDIObjectsAlive() {
  std::lock_guard<std::recursive_mutex> lock(Server().mutex);
  return static_cast<int>(Server().clients.size() + Server().ports.size());
}

// Builds the list in one byte buffer and calls the read callbacks before returning, with the lock
// held. The list lives only for this call, so a receiver must copy what it wants to keep.
void StandinMIDISend(ItemCount index, const std::vector<std::vector<Byte>> &packets) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Lay the list out as the system would: the count, then each packet's time stamp, length and bytes,
  // each packet starting where the alignment allows.
  std::vector<unsigned char> bytes(offsetof(MIDIPacketList, packet));
  uint32_t count = static_cast<uint32_t>(packets.size());
  memcpy(bytes.data(), &count, 4);
  for (size_t i = 0; i < packets.size(); i++) {
    // Padding goes in front of a packet, never after the last. With alignment 4 and a first packet
    // of 3 bytes, the list holds 4 bytes of count, 10 of header and 3 of data, so the second
    // packet starts at 20 instead of 17.
    bytes.resize(Align(bytes.size(), s.alignment));
    size_t start = bytes.size();
    bytes.resize(start + offsetof(MIDIPacket, data) + packets[i].size());
    // Stamps run 1000, 1001 and so on, which lets a receiver check the order.
    MIDITimeStamp stamp = 1000 + i;
    uint16_t length = static_cast<uint16_t>(packets[i].size());
    // Copied bytewise because in a packed list the fields can fall on any address.
    memcpy(&bytes[start + offsetof(MIDIPacket, timeStamp)], &stamp, sizeof stamp);
    memcpy(&bytes[start + offsetof(MIDIPacket, length)], &length, sizeof length);
    if (length) memcpy(&bytes[start + offsetof(MIDIPacket, data)], packets[i].data(), length);
  }
  MIDIEndpointRef source = static_cast<MIDIEndpointRef>(kFirstSource + index);
  for (auto &[ref, port] : s.ports) {
    for (MIDIEndpointRef connected : port.sources) {
      if (connected == source) {
        port.read(reinterpret_cast<const MIDIPacketList *>(bytes.data()), port.refCon, nullptr);
      }
    }
  }
}

// Rounds the address where the data ends, while StandinMIDISend rounds offsets; the two agree
// because the buffer itself starts on an aligned address. After the last packet the result lies
// past the list, so walkers must count with numPackets.
const MIDIPacket *MIDIPacketNext(const MIDIPacket *packet) {
  const unsigned char *at = reinterpret_cast<const unsigned char *>(packet);
  uint16_t length;
  memcpy(&length, at + offsetof(MIDIPacket, length), sizeof length);
  uintptr_t end = reinterpret_cast<uintptr_t>(at + offsetof(MIDIPacket, data) + length);
  int alignment = Server().alignment;
  return reinterpret_cast<const MIDIPacket *>((end + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1));
}

ItemCount MIDIGetNumberOfSources(void) {
  std::lock_guard<std::recursive_mutex> lock(Server().mutex);
  return Server().sources.size();
}

MIDIEndpointRef MIDIGetSource(ItemCount index) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // A missing source still counts in MIDIGetNumberOfSources, so a caller looping over the indices
  // has to cope with a 0 among them.
  if (index >= s.sources.size() || s.sources[index].missing) return 0;
  return static_cast<MIDIEndpointRef>(kFirstSource + index);
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, CFStringRef property, CFStringRef *value) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // The lower bound is tested first, since the unsigned subtraction would wrap for smaller
  // handles.
  if (object < kFirstSource || object - kFirstSource >= s.sources.size()) return kMIDIObjectNotFound;
  const Source &source = s.sources[object - kFirstSource];
  if (property != kMIDIPropertyDisplayName || !source.hasName) return kMIDIUnknownProperty;
  *value = StandinStringMake(source.name.c_str(), source.unconvertible);
  return noErr;
}

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc, void *, MIDIClientRef *client) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Logged before the failure check, so refused attempts appear in the log as well.
  s.log += std::string("client ") + StandinStringText(name) + "\n";
  if (s.fail[kStandinMIDIClient]) return kMIDIServerStartErr;
  *client = s.next++;
  s.clients[*client] = StandinStringText(name);
  return noErr;
}

OSStatus MIDIClientDispose(MIDIClientRef client) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.log += "dispose client\n";
  if (!s.clients.erase(client)) return kMIDIInvalidClient;
  // Ports go with their client, so a later MIDIPortDispose on one of them reports that it was not
  // found.
  for (auto it = s.ports.begin(); it != s.ports.end();) {
    // erase returns the following element, which keeps the walk valid while entries are removed.
    it = it->second.client == client ? s.ports.erase(it) : std::next(it);
  }
  return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc read, void *refCon,
                             MIDIPortRef *port) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.log += std::string("port ") + StandinStringText(name) + "\n";
  if (s.fail[kStandinMIDIPort] || !s.clients.count(client)) return kMIDIInvalidClient;
  *port = s.next++;
  s.ports[*port] = {client, read, refCon, {}};
  return noErr;
}

OSStatus MIDIPortDispose(MIDIPortRef port) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.log += "dispose port\n";
  // Both results are converted to OSStatus because they come from two different enums.
  return s.ports.erase(port) ? OSStatus{noErr} : OSStatus{kMIDIObjectNotFound};
}

OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void *) {
  MIDIServer &s = Server();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Logs the table index rather than the handle: endpoint 102 gives "connect 2".
  s.log += "connect " + std::to_string(source >= kFirstSource ? source - kFirstSource : source) + "\n";
  if (s.fail[kStandinMIDIConnect] || !s.ports.count(port)) return kMIDIObjectNotFound;
  // Connecting the same source twice stores it twice, and each packet list then arrives twice.
  s.ports[port].sources.push_back(source);
  return noErr;
}
