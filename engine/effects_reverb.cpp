/*
 * Mixes a recirculating plate tank into a stereo sub-block. ReverbEffectProcess sizes the lines
 * and refreshes the coefficients through ReverbSetup, then takes each sample through the predelay,
 * ReverbProcess and the wet/dry mix. ReverbProcess folds the pair to mono, smears it in four
 * diffusers and feeds two tank halves that feed each other; left and right differ by where they
 * tap the tank. The line reads assume allocated storage, so setup must succeed first.
 */
#include "engine/effects_reverb.h"

#include <cmath>
#include <cstring>

#include "engine/effects_parameters.h"
#include "engine/fast_math.h"

namespace {

constexpr float kDattorroRate = 29761.0f;
// In ReverbLineIndex order, leaving out the two modulated lines. At 48 kHz the first count, 142,
// becomes 229 samples.
constexpr float kLineCounts[kReverbModulatedA] = {142, 107, 379, 277, 4453, 1800, 3720, 4217, 2656, 3163};
constexpr float kOutputLowPass = 3260.8054f;
constexpr float kAngleScale = 6.2847f;

struct ReverbAlgorithm {
  float decayScale, decayOffset;
  float inputDiffusion1, decayDiffusion1, inputDiffusion2, decayDiffusion2;
  float bandwidthFrequency, dampingFrequency;
  float modulationRate, modulationDepth;
  float highPassOctaves;  // above 40 Hz
};

constexpr float kPi = 3.14159265f;

// The filter frequencies are stored divided by pi because ReverbSetup multiplies by pi again.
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

// Left takes four taps from half B and three from half A, right the mirror image; this is what
// makes a mono-fed tank sound wide.
const ReverbTap kLeftTaps[7] = {
    {kReverbTankDelayB1, 266, 1},  {kReverbTankDelayB1, 2974, 1}, {kReverbTankAllPassB, 1913, -1},
    {kReverbTankDelayB2, 1996, 1}, {kReverbTankDelayA1, 1990, -1}, {kReverbTankAllPassA, 187, -1},
    {kReverbTankDelayA2, 1066, -1},
};
const ReverbTap kRightTaps[7] = {
    {kReverbTankDelayA1, 353, 1},  {kReverbTankDelayA1, 3627, 1}, {kReverbTankAllPassA, 1228, -1},
    {kReverbTankDelayA2, 2673, 1}, {kReverbTankDelayB1, 2111, -1}, {kReverbTankAllPassB, 335, -1},
    {kReverbTankDelayB2, 121, -1},
};

inline float ReverbOldest(const EffectsLine *line) { return line->data[line->position]; }

// Input diffuser: w := u − c·d into the line, out d + c·w.
inline float ReverbDiffuse(EffectsLine *line, float c, float u) {
  // Read before the shift, which overwrites the oldest sample.
  float d = ReverbOldest(line);
  float w = u - c * d;
  EffectsLineShift(line, w);
  return d + c * w;
}

// One half of the tank: modulated all-pass, delay, damping, decay, all-pass, delay.
inline void ReverbTankHalf(ReverbState *s, const ReverbCoefficients &c, float input, float offset, int first,
                           float *damping) {
  // `first` is the half's first delay. Its all-pass and second delay are found at first + 1 and
  // first + 2, so the order of ReverbLineIndex matters.
  EffectsLine *modulated = &s->line[first == kReverbTankDelayA1 ? kReverbModulatedA : kReverbModulatedB];
  float d = EffectsLineRead(modulated, float(modulated->length) - offset);
  // The coefficient has the opposite sign to the one in the diffusers and in the second all-pass
  // below.
  float w = input + c.decayDiffusion1 * d;
  EffectsLineShift(modulated, w);
  float y = d - c.decayDiffusion1 * w;
  float delayed = EffectsLineShift(&s->line[first], y);
  *damping += (delayed - *damping) * c.damping;
  // Decay acts here and again where the other half's output is fed in, so a trip round both halves
  // is scaled by its fourth power.
  float v = *damping * c.decay;
  EffectsLine *allPass = &s->line[first + 1];
  float a = ReverbOldest(allPass);
  float aw = v - c.decayDiffusion2 * a;
  EffectsLineShift(allPass, aw);
  EffectsLineShift(&s->line[first + 2], a + c.decayDiffusion2 * aw);
}

inline float ReverbTaps(const ReverbState *s, const ReverbTap *taps) {
  float sum = 0.0f;
  for (int i = 0; i < 7; i++) sum += taps[i].sign * EffectsLineRead(&s->line[taps[i].line], taps[i].count * s->tapScale);
  return sum;
}

}  // namespace

void ReverbSetup(ReverbState *state, int algorithm, float sampleRate, float time) {
  bool ready = true;
  // All lines are attempted even after a failure, and ready survives only if each succeeded. Lines
  // already at their length keep their sound, which lets this run every sub-block.
  for (int i = 0; i < kReverbModulatedA; i++) {
    ready &= EffectsLineSetLength(&state->line[i], int64_t(kLineCounts[i] / kDattorroRate * sampleRate));
  }
  ready &= EffectsLineSetLength(&state->line[kReverbModulatedA], int64_t(0.2f * sampleRate));
  ready &= EffectsLineSetLength(&state->line[kReverbModulatedB], int64_t(0.2f * sampleRate));
  state->ready = ready;
  state->tapScale = sampleRate / kDattorroRate;

  ReverbCoefficients *c = &state->coefficients;
  if (algorithm >= 0 && algorithm < 4) {
    const ReverbAlgorithm &a = kAlgorithms[algorithm];
    // Linear in time: the first row runs from 0.645 at 0 to 0.8514 at 1, below 1 so that the tail
    // dies away.
    c->decay = a.decayScale * time + a.decayOffset;
    c->inputDiffusion1 = a.inputDiffusion1;
    c->decayDiffusion1 = a.decayDiffusion1;
    c->inputDiffusion2 = a.inputDiffusion2;
    c->decayDiffusion2 = a.decayDiffusion2;
    // One-pole coefficient from the cut-off: 8000 Hz at 48 kHz gives 2 sin(0.5236), about 1, which
    // follows the input almost directly.
    c->bandwidth = 2.0f * FastSin(kPi * a.bandwidthFrequency / sampleRate);
    c->damping = 2.0f * FastSin(kPi * a.dampingFrequency / sampleRate);
    c->modulationIncrement = a.modulationRate / sampleRate;
    c->modulationDepth = a.modulationDepth * sampleRate;
    c->highPassFrequency = 40.0f * exp2f(a.highPassOctaves);
  }
  // Outside the branch, so a new sample rate still redesigns the filters when the algorithm number
  // is out of range.
  state->highPassCoefficients = EffectsSvfDesign(c->highPassFrequency, sampleRate);
  state->lowPassCoefficients = EffectsSvfDesign(kOutputLowPass, sampleRate);
}

void ReverbProcess(ReverbState *s, float *left, float *right) {
  const ReverbCoefficients &c = s->coefficients;
  float x = (*left + *right) * 0.5f;
  s->bandwidthState += (x - s->bandwidthState) * c.bandwidth;

  float angle = s->modulationPhase * kAngleScale;
  // Adding 1 keeps the offset between 0 and twice the depth, so the modulated read never asks for
  // more than the line's length. The first algorithm at 48 kHz sweeps 0 to about 115 samples.
  float offsetA = (FastCos(angle) + 1.0f) * c.modulationDepth;
  float offsetB = (FastSin(angle) + 1.0f) * c.modulationDepth;
  float phase = s->modulationPhase + c.modulationIncrement;
  s->modulationPhase = phase >= 1.0f ? phase - 1.0f : phase;

  float u = s->bandwidthState;
  u = ReverbDiffuse(&s->line[kReverbDiffuser1], c.inputDiffusion1, u);
  u = ReverbDiffuse(&s->line[kReverbDiffuser2], c.inputDiffusion1, u);
  u = ReverbDiffuse(&s->line[kReverbDiffuser3], c.inputDiffusion2, u);
  u = ReverbDiffuse(&s->line[kReverbDiffuser4], c.inputDiffusion2, u);

  // Each half is fed by the other's last delay as it stood before this sample.
  float endA = ReverbOldest(&s->line[kReverbTankDelayA2]);
  // Both ends are read before either half runs, because each half overwrites its own last delay.
  float endB = ReverbOldest(&s->line[kReverbTankDelayB2]);
  ReverbTankHalf(s, c, u + c.decay * endB, offsetA, kReverbTankDelayA1, &s->damping[0]);
  ReverbTankHalf(s, c, u + c.decay * endA, offsetB, kReverbTankDelayB1, &s->damping[1]);

  float wetL = ReverbTaps(s, kLeftTaps);
  float wetR = ReverbTaps(s, kRightTaps);
  wetL = EffectsSvfHighPass(s->highPassCoefficients, &s->highPass[0], wetL);
  wetR = EffectsSvfHighPass(s->highPassCoefficients, &s->highPass[1], wetR);
  *left = EffectsSvfLowPass(s->lowPassCoefficients, &s->lowPass[0], wetL);
  *right = EffectsSvfLowPass(s->lowPassCoefficients, &s->lowPass[1], wetR);
}

void ReverbFree(ReverbState *state) {
  // The coefficients outlive the reset, so an algorithm number that selects nothing still finds
  // the earlier set. The lines must be freed before the memset wipes their pointers.
  ReverbCoefficients kept = state->coefficients;
  for (EffectsLine &line : state->line) EffectsLineFree(&line);
  memset(state, 0, sizeof *state);
  state->coefficients = kept;
}

void ReverbEffectProcess(ReverbEffect *effect, const float *params, float sampleRate, float *left, float *right,
                         int frames) {
  float pre = params[kFxReverbPredelay];
  // The fourth power gives fine control of short times: 0.5 is 1 s, or 48002 samples at 48 kHz.
  float span = pre * pre * pre * pre * 16.0f * sampleRate + 2.0f;
  // Also true for NaN, and tested before the conversion to an integer, which is undefined for such
  // values.
  if (!(span < float(kEffectsLineMaxLength))) return;
  bool ready = EffectsLineSetLength(&effect->predelay[0], int64_t(span));
  ready &= EffectsLineSetLength(&effect->predelay[1], int64_t(span));
  // The parameter counts in steps of 1/65536 from 1: 1/65536 selects algorithm 0 and 4/65536
  // selects 3, while 0 gives -1 and keeps the previous coefficients.
  int algorithm = int(params[kFxReverbAlgorithm] * 65536.0f - 1.0f);
  ReverbSetup(&effect->reverb, algorithm, sampleRate, params[kFxReverbTime]);
  if (!ready || !effect->reverb.ready) return;

  float mix = params[kFxReverbMix];
  for (int i = 0; i < frames; i++) {
    float dryL = left[i], dryR = right[i];
    float wetL = EffectsLineShift(&effect->predelay[0], dryL);
    float wetR = EffectsLineShift(&effect->predelay[1], dryR);
    ReverbProcess(&effect->reverb, &wetL, &wetR);
    left[i] = wetL * mix + dryL * (1.0f - mix);
    right[i] = wetR * mix + dryR * (1.0f - mix);
  }
}

void ReverbEffectFree(ReverbEffect *effect) {
  EffectsLineFree(&effect->predelay[0]);
  EffectsLineFree(&effect->predelay[1]);
  ReverbFree(&effect->reverb);
}
