// The engine's entries: each calls the same-named operation of the chosen variant, with the
// floating-point mode of engine calls set around it.
#pragma once

#include <cstdint>

#include "engine/status.h"

struct SynthInstance;

// Renders one block of interleaved stereo floats; returns the voice count.
int SynthDispatchRender(SynthInstance *instance, float *buffer, uint64_t frames);

// The engine messages, by their opcode characters.
constexpr char SYNTH_MESSAGE_SAMPLE_CREATE = '>';        // the patch's sample reference, with the default sample
constexpr char SYNTH_MESSAGE_SAMPLE_FREE = '?';          // frees the sample reference
constexpr char SYNTH_MESSAGE_SAMPLE_WRITE = '@';         // writes it to the stream: byte 1 and the identifier, or 0
constexpr char SYNTH_MESSAGE_SAMPLE_READ = 'A';          // replaces it by one read from the stream; flag: wait for it
constexpr char SYNTH_MESSAGE_NONE = 'B';                 // does nothing
constexpr char SYNTH_MESSAGE_RENDER_STATE_FREE = 'C';    // frees the render state and stops the loader
constexpr char SYNTH_MESSAGE_SAMPLE_WAIT = 'D';          // waits until the patch's sample is in place
constexpr char SYNTH_MESSAGE_RENDER_STATE_WRITE = 'E';   // writes the render state's memory image
constexpr char SYNTH_MESSAGE_STANDALONE_CREATE = 'F';    // a new SynthInstance from a patch image
constexpr char SYNTH_MESSAGE_STANDALONE_DESTROY = 'G';   // destroys one made by SYNTH_MESSAGE_STANDALONE_CREATE

// One engine message (an opcode above); returns 0, the outcome travels in the stream's error flag.
int SynthDispatchMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream);

// Fills the status's display curve from the live parameters: 0, 1, 2 the mod envelopes and the amp
// envelope, 3 the equaliser.
void SynthDispatchDisplayCurve(SynthInstance *instance, int which);
