/*
 * Mixes a plate-style reverb into the stereo buffer, with a predelay in front of it. Each block
 * sizes the lines and updates the coefficients; samples are processed once the lines are ready. A
 * sample pair is predelayed, summed to mono, band-limited and diffused, then fed into two tank
 * halves that feed each other. Signed taps from both halves form the left and right outputs, which
 * are filtered and mixed with the dry signal.
 */
#include "engine/dsp/effects_reverb.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/effects_line.h"
#include "engine/dsp/effects_svf.h"
#include "engine/dsp/fast_math.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

namespace {

constexpr float kDattorroRate = 29761.0f;
// Lengths in samples at 29761 Hz, with entry i sizing line i. At 44100 Hz the first becomes
// int(142 / 29761 * 44100) = 210.
constexpr float kLineCounts[REVERB_MODULATED_A] = {142, 107, 379, 277, 4453, 1800, 3720, 4217, 2656, 3163};
constexpr float kOutputLowPass = 3260.8054f;
// Turns a phase of 0 to 1 into an angle of slightly more than one full turn.
constexpr float kAngleScale = 6.2847f;

// The tank's decay is decayScale * time + decayOffset. For the first algorithm that runs from
// 0.645 at time 0 to 0.8514 at time 1; it has to stay below one for the tail to die away.
struct ReverbAlgorithm {
  float decayScale, decayOffset;
  float inputDiffusion1, decayDiffusion1, inputDiffusion2, decayDiffusion2;
  float bandwidthFrequency, dampingFrequency;
  float modulationRate, modulationDepth;
  float highPassOctaves;  // above 40 Hz
};

constexpr float kPi = 3.14159265f;

// The division by kPi cancels the multiplication in ReverbSetup, so the numerators there act as
// angular frequencies in radians per second.
const ReverbAlgorithm kAlgorithms[4] = {
    {0.2064f, 0.645f, 0.23f, 0.7f, 0.667f, 0.5f, 20312.94f / kPi, 13436.195f / kPi, 0.7f, 0.0012f, 2.721036f},
    {0.12f, 0.375f, 0.75f, 0.7f, 0.625f, 0.5f, 23086.883f / kPi, 22961.223f / kPi, 0.5f, 0.0007f, 2.721036f},
    {0.2064f, 0.645f, 0.7341f, 0.7939f, 0.4634f, 0.1292f, 8000.0f * 3.1415f / kPi, 6000.0f * 3.1415f / kPi, 0.0f,
     0.0f, 2.721036f},
    {0.228f, 0.7125f, 0.4341f, 0.2939f, 0.6634f, 0.4292f, 62830.0f / kPi, 25132.0f / kPi, 0.5f, 0.0008f,
     3.6280484f},
};

struct ReverbTap {
  int line;
  float count;  // at 29761 Hz
  float sign;
};

// Four of the left taps, including the three positive ones, come from the B half of the tank; the
// right taps mirror this with the A half.
const ReverbTap kLeftTaps[7] = {
    {REVERB_TANK_DELAY_B1, 266, 1},  {REVERB_TANK_DELAY_B1, 2974, 1}, {REVERB_TANK_ALLPASS_B, 1913, -1},
    {REVERB_TANK_DELAY_B2, 1996, 1}, {REVERB_TANK_DELAY_A1, 1990, -1}, {REVERB_TANK_ALLPASS_A, 187, -1},
    {REVERB_TANK_DELAY_A2, 1066, -1},
};
const ReverbTap kRightTaps[7] = {
    {REVERB_TANK_DELAY_A1, 353, 1},  {REVERB_TANK_DELAY_A1, 3627, 1}, {REVERB_TANK_ALLPASS_A, 1228, -1},
    {REVERB_TANK_DELAY_A2, 2673, 1}, {REVERB_TANK_DELAY_B1, 2111, -1}, {REVERB_TANK_ALLPASS_B, 335, -1},
    {REVERB_TANK_DELAY_B2, 121, -1},
};

inline float ReverbOldest(const DelayLine *line) { return line->data[line->position]; }

// Input diffuser: w := u − c·d into the line, out d + c·w.
inline float ReverbDiffuse(DelayLine *line, float c, float u) {
  float d = ReverbOldest(line);
  float w = u - c * d;
  DelayLineShift(line, w);
  return d + c * w;
}

// One half of the tank: modulated all-pass, delay, damping, decay, all-pass, delay.
inline void ReverbTankHalf(ReverbState *s, const ReverbCoefficients &c, float input, float offset, int first,
                           float *damping) {
  DelayLine *modulated = &s->lines[first == REVERB_TANK_DELAY_A1 ? REVERB_MODULATED_A : REVERB_MODULATED_B];
  // The offset shortens the all-pass's delay. At 44100 Hz the line has about 8820 samples, and a
  // depth of 0.0012 s moves the tap by up to about 106 of them.
  float d = DelayLineRead(modulated, float(modulated->length) - offset);
  float w = input + c.decayDiffusion1 * d;
  DelayLineShift(modulated, w);
  float y = d - c.decayDiffusion1 * w;
  float delayed = DelayLineShift(&s->lines[first], y);
  *damping += (delayed - *damping) * c.damping;
  // The damping state is a one-pole low-pass, so high frequencies fade faster than low ones on
  // each trip round the tank.
  float v = *damping * c.decay;
  DelayLine *allPass = &s->lines[first + 1];
  float a = ReverbOldest(allPass);
  float aw = v - c.decayDiffusion2 * a;
  DelayLineShift(allPass, aw);
  DelayLineShift(&s->lines[first + 2], a + c.decayDiffusion2 * aw);
}

// Tap counts are rescaled to the current sample rate: 266 becomes about 394.2 at 44100 Hz, and the
// read interpolates the fraction. Both halves have already been written for this sample.
inline float ReverbTaps(const ReverbState *s, const ReverbTap *taps) {
  float sum = 0.0f;
  for (int i = 0; i < 7; i++) sum += taps[i].sign * DelayLineRead(&s->lines[taps[i].line], taps[i].count * s->tapScale);
  return sum;
}

}  // namespace

void ReverbSetup(ReverbState *state, int algorithm, float sampleRate, float time) {
  bool ready = true;
  for (int i = 0; i < REVERB_MODULATED_A; i++) {
    // The &= still makes the call after an earlier failure, so each line is attempted. A line
    // whose length is unchanged keeps its contents, which lets this setup run per block without
    // cutting the tail.
    ready &= DelayLineSetLength(&state->lines[i], int64_t(kLineCounts[i] / kDattorroRate * sampleRate), 0);
  }
  ready &= DelayLineSetLength(&state->lines[REVERB_MODULATED_A], int64_t(0.2f * sampleRate), 0);
  ready &= DelayLineSetLength(&state->lines[REVERB_MODULATED_B], int64_t(0.2f * sampleRate), 0);
  // ReverbProcess reads the lines without checking them, so callers must test this flag first.
  state->ready = ready;
  state->tapScale = sampleRate / kDattorroRate;

  ReverbCoefficients *c = &state->coefficients;
  // An algorithm outside 0 to 3 leaves the previous coefficients in force.
  if (algorithm >= 0 && algorithm < 4) {
    const ReverbAlgorithm &a = kAlgorithms[algorithm];
    c->decay = a.decayScale * time + a.decayOffset;
    c->inputDiffusion1 = a.inputDiffusion1;
    c->decayDiffusion1 = a.decayDiffusion1;
    c->inputDiffusion2 = a.inputDiffusion2;
    c->decayDiffusion2 = a.decayDiffusion2;
    c->bandwidth = 2.0f * FastSin(kPi * a.bandwidthFrequency / sampleRate);
    c->damping = 2.0f * FastSin(kPi * a.dampingFrequency / sampleRate);
    c->modulationIncrement = a.modulationRate / sampleRate;
    c->modulationDepth = a.modulationDepth * sampleRate;
    // An offset of 2.721036 octaves above 40 Hz gives about 264 Hz.
    c->highPassFrequency = 40.0f * exp2f(a.highPassOctaves);
  }
  state->highPassCoefficients = EffectsSvfDesign(c->highPassFrequency, sampleRate);
  state->lowPassCoefficients = EffectsSvfDesign(kOutputLowPass, sampleRate);
}

// Handles one stereo sample in place and replaces it with the wet signal alone; the caller does
// the dry mix.
void ReverbProcess(ReverbState *s, float *left, float *right) {
  const ReverbCoefficients &c = s->coefficients;
  float x = (*left + *right) * 0.5f;
  s->bandwidthState += (x - s->bandwidthState) * c.bandwidth;

  float angle = s->modulationPhase * kAngleScale;
  // The offsets swing between 0 and twice the depth, a quarter turn apart, so the two halves are
  // not modulated in step.
  float offsetA = (FastCos(angle) + 1.0f) * c.modulationDepth;
  float offsetB = (FastSin(angle) + 1.0f) * c.modulationDepth;
  float phase = s->modulationPhase + c.modulationIncrement;
  s->modulationPhase = phase >= 1.0f ? phase - 1.0f : phase;

  float u = s->bandwidthState;
  u = ReverbDiffuse(&s->lines[REVERB_DIFFUSER_1], c.inputDiffusion1, u);
  u = ReverbDiffuse(&s->lines[REVERB_DIFFUSER_2], c.inputDiffusion1, u);
  u = ReverbDiffuse(&s->lines[REVERB_DIFFUSER_3], c.inputDiffusion2, u);
  u = ReverbDiffuse(&s->lines[REVERB_DIFFUSER_4], c.inputDiffusion2, u);

  // Each half is fed by the other's last delay as it stood before this sample.
  float endA = ReverbOldest(&s->lines[REVERB_TANK_DELAY_A2]);
  float endB = ReverbOldest(&s->lines[REVERB_TANK_DELAY_B2]);
  // This call overwrites the sample held in endA, which is why both ends are fetched beforehand.
  ReverbTankHalf(s, c, u + c.decay * endB, offsetA, REVERB_TANK_DELAY_A1, &s->damping[0]);
  ReverbTankHalf(s, c, u + c.decay * endA, offsetB, REVERB_TANK_DELAY_B1, &s->damping[1]);

  float wetL = ReverbTaps(s, kLeftTaps);
  float wetR = ReverbTaps(s, kRightTaps);
  wetL = EffectsSvfHighPass(s->highPassCoefficients, &s->highPass[0], wetL);
  wetR = EffectsSvfHighPass(s->highPassCoefficients, &s->highPass[1], wetR);
  *left = EffectsSvfLowPass(s->lowPassCoefficients, &s->lowPass[0], wetL);
  *right = EffectsSvfLowPass(s->lowPassCoefficients, &s->lowPass[1], wetR);
}

// Does nothing when the lines already have length 0, which keeps repeated calls cheap while the
// reverb is off.
void ReverbSilence(ReverbState *state) {
  bool held = false;
  for (const DelayLine &line : state->lines) held |= line.length != 0;
  if (!held) return;
  // The coefficients survive because ReverbSetup may leave them untouched on the next block.
  ReverbCoefficients kept = state->coefficients;
  DelayLine lines[REVERB_LINE_COUNT];
  memcpy(lines, state->lines, sizeof lines);
  memset(state, 0, sizeof *state);
  state->coefficients = kept;
  memcpy(state->lines, lines, sizeof lines);
  for (DelayLine &line : state->lines) DelayLineSilence(&line);
}

void ReverbFree(ReverbState *state) {
  bool held = false;
  // Tests the pointer and not the length, because a silenced line has length 0 but still owns its
  // memory.
  for (const DelayLine &line : state->lines) held |= line.data != nullptr;
  if (!held) return;
  ReverbCoefficients kept = state->coefficients;
  for (DelayLine &line : state->lines) DelayLineFree(&line);
  memset(state, 0, sizeof *state);
  state->coefficients = kept;
}

void ReverbEffectProcess(ReverbEffectState *effect, const float *params, float sampleRate, float *left, float *right,
                         int frames) {
  float pre = params[P_RvbPre];
  // The fourth power gives fine control over short times: 0.5 is 1 second and 1 is 16 seconds. The
  // added 2 samples keep the length valid at a predelay of 0.
  float span = pre * pre * pre * pre * 16.0f * sampleRate + 2.0f;
  // Rejects NaN and oversized spans before the integer conversion; the buffer then stays dry.
  if (!(span < float(DELAY_LINE_MAX_LENGTH))) return;
  bool ready = DelayLineSetLength(&effect->predelay[0], int64_t(span), 0);
  ready &= DelayLineSetLength(&effect->predelay[1], int64_t(span), 0);
  // A parameter of 3 / 65536 selects index 2, while 0 gives -1, which ReverbSetup treats as no
  // change.
  int algorithm = int(params[P_RvbAlgo] * 65536.0f - 1.0f);
  ReverbSetup(&effect->reverb, algorithm, sampleRate, params[P_RvbTime]);
  if (!ready || !effect->reverb.ready) return;

  float mix = params[P_RvbMix];
  for (int i = 0; i < frames; i++) {
    float dryL = left[i], dryR = right[i];
    float wetL = DelayLineShift(&effect->predelay[0], dryL);
    float wetR = DelayLineShift(&effect->predelay[1], dryR);
    ReverbProcess(&effect->reverb, &wetL, &wetR);
    // A linear crossfade between dry and wet. The reverb runs even at mix 0, so its tail is
    // already there when the mix is raised.
    left[i] = wetL * mix + dryL * (1.0f - mix);
    right[i] = wetR * mix + dryR * (1.0f - mix);
  }
}

void ReverbEffectSilence(ReverbEffectState *effect) {
  DelayLineSilence(&effect->predelay[0]);
  DelayLineSilence(&effect->predelay[1]);
  ReverbSilence(&effect->reverb);
}

// Releases the predelay lines as well as the reverb's own; the reverb coefficients are kept.
void ReverbEffectFree(ReverbEffectState *effect) {
  DelayLineFree(&effect->predelay[0]);
  DelayLineFree(&effect->predelay[1]);
  ReverbFree(&effect->reverb);
}

}  // namespace ENGINE_NS
