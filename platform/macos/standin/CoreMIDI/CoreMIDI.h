// Stand-in for the Core MIDI client interface, for machines without it: sources from a table that
// standin.h fills, clients, input ports and packet lists. Packets follow one another either packed or
// each aligned to 4 bytes, as the system may lay them out; MIDIPacketNext is the only way to walk them.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 MIDIObjectRef;
typedef MIDIObjectRef MIDIClientRef;
typedef MIDIObjectRef MIDIPortRef;
typedef MIDIObjectRef MIDIEndpointRef;
typedef UInt64 MIDITimeStamp;

#pragma pack(push, 4)
typedef struct MIDIPacket {
  MIDITimeStamp timeStamp;
  UInt16 length;
  Byte data[256];  // `length` of them
} MIDIPacket;

typedef struct MIDIPacketList {
  UInt32 numPackets;
  MIDIPacket packet[1];  // numPackets of them, walked with MIDIPacketNext
} MIDIPacketList;
#pragma pack(pop)

typedef struct MIDINotification MIDINotification;
typedef void (*MIDINotifyProc)(const MIDINotification *message, void *refCon);
typedef void (*MIDIReadProc)(const MIDIPacketList *packets, void *readRefCon, void *sourceRefCon);

extern const CFStringRef kMIDIPropertyDisplayName;

enum {
  kMIDIInvalidClient = -10830,
  kMIDIObjectNotFound = -10842,
  kMIDIUnknownProperty = -10835,
  kMIDIServerStartErr = -10845,
};

ItemCount MIDIGetNumberOfSources(void);
MIDIEndpointRef MIDIGetSource(ItemCount index);
// A new string the caller releases.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, CFStringRef property, CFStringRef *value);
OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notify, void *refCon, MIDIClientRef *client);
OSStatus MIDIClientDispose(MIDIClientRef client);
OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc read, void *refCon,
                             MIDIPortRef *port);
OSStatus MIDIPortDispose(MIDIPortRef port);
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void *sourceRefCon);
// The packet after `packet` in its list.
const MIDIPacket *MIDIPacketNext(const MIDIPacket *packet);

#ifdef __cplusplus
}
#endif
