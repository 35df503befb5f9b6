// The DSP stages of the generic engine variant, for tests that call them directly. Every variant
// computes the same results (the variants test checks that), so testing one covers the others.
#pragma once

#define ENGINE_NS engine_generic

#include "engine/dsp/envelope.h"
#include "engine/dsp/fast_math.h"
#include "engine/dsp/filter.h"
#include "engine/dsp/lfo.h"
#include "engine/dsp/modulation.h"
#include "engine/dsp/oscillator.h"
#include "engine/dsp/render.h"
#include "engine/dsp/sampler.h"
#include "engine/dsp/voice_output.h"
#include "engine/parameters.h"

using namespace engine_generic;
