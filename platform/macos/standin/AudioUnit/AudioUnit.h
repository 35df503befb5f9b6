// Stand-in for the audio component and output unit interface, for machines without it. The one
// component is the HAL output unit; a started unit calls its render callback from a thread of its own
// (standin.h shapes the buffers it asks for and injects failures).
#pragma once

#include <CoreAudio/CoreAudio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueAudioComponent *AudioComponent;
typedef struct ComponentInstanceRecord *AudioComponentInstance;
typedef AudioComponentInstance AudioUnit;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitRenderActionFlags;

typedef struct AudioComponentDescription {
  UInt32 componentType;
  UInt32 componentSubType;
  UInt32 componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
} AudioComponentDescription;

enum {
  kAudioUnitType_Output = StandinFourCC('a', 'u', 'o', 'u'),
  kAudioUnitSubType_HALOutput = StandinFourCC('a', 'h', 'a', 'l'),
  kAudioUnitManufacturer_Apple = StandinFourCC('a', 'p', 'p', 'l'),
};

enum {
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
};

enum {
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioOutputUnitProperty_CurrentDevice = 2000,
  kAudioOutputUnitProperty_EnableIO = 2003,
};

enum {
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_FailedInitialization = -10875,
  kAudioUnitErr_Uninitialized = -10867,
};

typedef OSStatus (*AURenderCallback)(void *refCon, AudioUnitRenderActionFlags *actionFlags,
                                     const AudioTimeStamp *timeStamp, UInt32 busNumber, UInt32 frameCount,
                                     AudioBufferList *data);

typedef struct AURenderCallbackStruct {
  AURenderCallback inputProc;
  void *inputProcRefCon;
} AURenderCallbackStruct;

AudioComponent AudioComponentFindNext(AudioComponent after, const AudioComponentDescription *description);
OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance *instance);
OSStatus AudioComponentInstanceDispose(AudioComponentInstance instance);
OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void *data, UInt32 size);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void *data, UInt32 *size);
OSStatus AudioOutputUnitStart(AudioUnit unit);
// Returns once the render callback has finished its last call.
OSStatus AudioOutputUnitStop(AudioUnit unit);

#ifdef __cplusplus
}
#endif
