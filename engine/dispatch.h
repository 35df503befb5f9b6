// The engine's entries: each calls the same-named operation of the chosen variant, with the
// floating-point mode of engine calls set around it.
#pragma once

#include <cstdint>

#include "engine/status.h"

struct SynthInstance;

// Renders one block of interleaved stereo floats; returns the voice count.
int SynthDispatchRender(SynthInstance *instance, float *buffer, uint64_t frames);

// One engine message (opcode ">" to "G"); returns 0, the outcome travels in the stream's error flag.
int SynthDispatchMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream);

// Fills the status's display curve from the live parameters: 0, 1, 2 the mod envelopes and the amp
// envelope, 3 the equaliser.
void SynthDispatchDisplayCurve(SynthInstance *instance, int which);
