// Fast single-precision approximations of exp2, log2, pow, arctangent, sine and cosine, used by every
// per-sample stage of the engine. The constants are fixed so that all processor variants agree bit for
// bit. None of them returns infinity or NaN, whatever it is given: the audio path must never be poisoned.
#pragma once

#include <cstdint>

// 2^x. Results below 2^-126 flush to 0; x at or above 128 gives the largest finite value; NaN gives 0.
float FastExp2(float x);

// 2^x as FastExp2, also giving the integer part n of x scaled into the exponent field (n × 2^23).
float FastExp2Split(float x, int32_t *exponentBits);

// log2(x) for positive x; any other bit pattern still gives a finite number.
float FastLog2(float x);

// a^b as FastExp2(FastLog2(a) × b).
float FastPow(float a, float b);

// arctangent, odd in x; NaN gives 0.
float FastAtan(float x);

// sine and cosine of x radians; a non-finite x gives 0.
float FastSin(float x);
float FastCos(float x);

// x × P(x), which approximates sin(2πx) on [0, 1): the shape of the sine oscillator, the sine LFO and
// the equal-power pan law.
inline float SinePolynomial(float x) {
  float p = (((-56.8889f * x + 142.2222f) * x - 103.1111f) * x + 12.4444f) * x + 5.3333f;
  return x * p;
}

// x limited to [0, 1]; NaN stays NaN.
inline float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
