// The render block: the variant entries and the block renderer.
//
// Every file in engine/dsp/ is compiled once per processor variant (see engine/CMakeLists.txt): each
// build defines ENGINE_NS (engine_avx2, engine_generic, ...) and everything the file declares or
// defines is inside `namespace ENGINE_NS`. The records are shared (engine/render_state.h); shared
// headers define only `static inline` functions; use the C maths functions, not std:: overloads.
//
// The sub-block loop (SynthRenderBlock in render.cpp) calls the stages in this order, each marked
// there with "Stage:":
//   voices    SynthVoiceStart, SynthVoiceUpdatePitch, SynthVoiceModulate, SynthVoiceRefreshCopies,
//             SynthVoicePrepare, then SynthVoicesRender for groups of voices (engine/dsp/voice.h)
//   arpeggiator  ArpeggiatorRender cuts the block, ArpeggiatorStep starts a step's voice
//             (engine/dsp/arpeggiator.h)
//   effects   EffectsPhaser, EffectsEqualiser, EffectsDistortion, EffectsDelay, EffectsReverb and the
//             freeing of the delay and reverb lines (engine/dsp/effects.h)
// Stage functions work on arrays of at most ENGINE_SUB_BLOCK floats and the render state; they
// decide per sub-block, not per sample.
#pragma once

#include <cstdint>

#include "engine/instance.h"
#include "engine/render_state.h"
#include "engine/status.h"

namespace ENGINE_NS {

// What the block renderer decides once per block and every stage of the block reads.
struct RenderBlockContext {
  int routeSources[ENGINE_ROUTE_COUNT];       // source index, -1 none
  int routeDestinations[ENGINE_ROUTE_COUNT];  // parameter index, -1 none
  int liveRoutes[ENGINE_ROUTE_COUNT];         // the routes with a source and a destination, in order
  int liveRouteCount;
  int filterMode;                             // filter mode number, see the filter
  float glideSamples;                         // glide time in samples
  bool mono;                                  // Master Mono above 0.5
};

// The variant's entries, called only through engine/dispatch.h.
int SynthRender(SynthInstance *instance, float *buffer, uint64_t frames);
int SynthHandleMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream);
void SynthComputeDisplayCurve(SynthInstance *instance, int which);

// Renders `frames` frames into the interleaved stereo `buffer`: voices, effects, scopes and master
// volume, in sub-blocks of at most ENGINE_SUB_BLOCK samples. `newStep` starts an arpeggiator step.
void SynthRenderBlock(SynthInstance *instance, float *buffer, uint64_t frames, bool newStep);

// Clears the voices' filter states and the effect states, frees the delay, predelay and reverb
// lines, and with `freeSample` also the sample zones. Voices stay.
void SynthRenderStateReset(SynthVoiceState *state, bool freeSample);

// The engine's linear congruential generator: the next value, low 16 bits / 65536.
inline float SynthRandom(int32_t *state) {
  uint32_t next = (uint32_t)*state * 1103515245u + 12345u;
  *state = (int32_t)next;
  return (float)(next & 0xffff) / 65536.0f;
}

}  // namespace ENGINE_NS
