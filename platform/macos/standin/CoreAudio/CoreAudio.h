// Stand-in for the Core Audio hardware interface (audio objects, their properties and buffer lists),
// for machines without it. Devices come from a table that standin.h fills.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 AudioObjectID;
typedef AudioObjectID AudioDeviceID;
typedef UInt32 AudioObjectPropertySelector;
typedef UInt32 AudioObjectPropertyScope;
typedef UInt32 AudioObjectPropertyElement;

// In core_audio.cpp the selector decides most lookups. The scope matters only for the stream
// configuration, which must be asked for with the output scope, and the element is not read.
typedef struct AudioObjectPropertyAddress {
  AudioObjectPropertySelector mSelector;
  AudioObjectPropertyScope mScope;
  AudioObjectPropertyElement mElement;
} AudioObjectPropertyAddress;

// Selectors and scopes are compared as whole 32-bit values, first character in the top byte: 'g',
// 'l', 'o', 'b' packs to 0x676C6F62.
enum {
  kAudioObjectSystemObject = 1,
  kAudioObjectUnknown = 0,
  kAudioObjectPropertyElementMaster = 0,
  kAudioObjectPropertyScopeGlobal = StandinFourCC('g', 'l', 'o', 'b'),
  kAudioDevicePropertyScopeOutput = StandinFourCC('o', 'u', 't', 'p'),
  kAudioHardwarePropertyDevices = StandinFourCC('d', 'e', 'v', '#'),
  kAudioHardwarePropertyDefaultOutputDevice = StandinFourCC('d', 'O', 'u', 't'),
  kAudioDevicePropertyDeviceName = StandinFourCC('n', 'a', 'm', 'e'),
  kAudioDevicePropertyStreamConfiguration = StandinFourCC('s', 'l', 'a', 'y'),
  kAudioDevicePropertyBufferFrameSize = StandinFourCC('f', 's', 'i', 'z'),
};

enum {
  kAudioHardwareUnknownPropertyError = StandinFourCC('w', 'h', 'o', '?'),
  kAudioHardwareBadObjectError = StandinFourCC('!', 'o', 'b', 'j'),
  kAudioHardwareBadPropertySizeError = StandinFourCC('!', 's', 'i', 'z'),
  kAudioHardwareUnspecifiedError = StandinFourCC('w', 'h', 'a', 't'),
};

// Asked before AudioObjectGetPropertyData for properties of variable length, so that the caller
// can allocate enough. The qualifier arguments are ignored by both calls.
OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress *address,
                                        UInt32 qualifierSize, const void *qualifier, UInt32 *size);
// `size` carries the capacity of `data` in. The device list, default device and name put the bytes
// written back into it; the stream configuration leaves it as it was.
OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress *address,
                                    UInt32 qualifierSize, const void *qualifier, UInt32 *size, void *data);

typedef struct AudioBuffer {
  UInt32 mNumberChannels;
  UInt32 mDataByteSize;
  void *mData;
} AudioBuffer;

// Variable length: sizeof covers a single buffer, so a list of any other length must be sized from
// the offset of mBuffers plus mNumberBuffers entries.
typedef struct AudioBufferList {
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];  // mNumberBuffers of them
} AudioBufferList;

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

typedef struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  AudioFormatID mFormatID;
  AudioFormatFlags mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
} AudioStreamBasicDescription;

// The format flags are single bits to be combined: packed float is 1 | 8 = 9, with the
// non-interleaved bit (32) clear.
enum {
  kAudioFormatLinearPCM = StandinFourCC('l', 'p', 'c', 'm'),
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsBigEndian = 1u << 1,
  kAudioFormatFlagIsSignedInteger = 1u << 2,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
};

typedef struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  UInt32 mFlags;
} AudioTimeStamp;

#ifdef __cplusplus
}
#endif
