// The render step: what a host does for every audio block of an instance, in one place. Hosts, the
// developer command line, tests, fuzz targets and benchmarks all render through it.
//
// In this order: under the parameter mutex alone, copy the live parameters into the render copy and
// turn a pending reset request into the engine's reset flag; then under the instance mutex (and the
// host mutex, when a host shares the instance, taken after it) set the sample rate and the samples per
// beat, render the block, empty the note-event list and free the notes the engine marked finished.
// The parameter mutex is never held together with the other two. Audio thread; it allocates nothing.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "engine/instance.h"

// Makes what the render step needs before the first block, so that the audio thread allocates and
// starts nothing: the render state, the sample loader with its thread, and room for the note events of
// a block. False when memory or the thread could not be had (the render step then makes what it can
// itself). Main thread, once per instance.
bool SynthEngineStart(SynthInstance *instance);

// The host's side of a block: its mutex (null without a host), and what is read under it.
struct SynthRenderClock {
  pthread_mutex_t *hostMutex;
  double sampleRate;  // the device's rate in Hz
  const double *tempo;  // beats per minute, read under the host mutex
};

// Renders one block of interleaved stereo floats into `buffer`; returns the engine's voice count. A
// null clock leaves the instance's sample rate and samples per beat as the caller set them (tests that
// drive the engine with rates no device has).
int SynthRenderStep(SynthInstance *instance, const SynthRenderClock *clock, float *buffer, uint64_t frames);
