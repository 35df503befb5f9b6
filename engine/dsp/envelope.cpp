// The envelope generator.
#include "engine/dsp/envelope.h"

namespace ENGINE_NS {

static float Clamp01(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

void EnvelopeStart(EnvelopeState *envelope, float attack) {
  *envelope = EnvelopeState{};
  if (attack == 0.0f) {
    envelope->level = 1.0f;
    envelope->stage = ENVELOPE_DECAY;
  }
}

void EnvelopeRelease(EnvelopeState *envelope) {
  if (envelope->stage == ENVELOPE_RELEASE) return;
  envelope->stage = ENVELOPE_RELEASE;
  envelope->releaseStart = envelope->level;
}

EnvelopeLevels EnvelopeStep(EnvelopeState *envelope, const EnvelopeParameters *parameters, bool squareSustain,
                            float seconds) {
  float attack = EnvelopeTime(parameters->attack);
  float decay = EnvelopeTime(parameters->decay);
  float release = EnvelopeTime(parameters->release);
  float sustain = squareSustain ? parameters->sustain * parameters->sustain : parameters->sustain;
  EnvelopeLevels levels = {envelope->level, envelope->level};

  if (envelope->stage == ENVELOPE_RELEASE) {
    // A release time of 0 ends at once (the division gives infinity, clamped to 1).
    float progress = release > 0.0f ? (envelope->releaseProgress * release + seconds) / release : 1.0f;
    envelope->releaseProgress = Clamp01(progress);
    float remaining = 1.0f - envelope->releaseProgress;
    envelope->level = Clamp01(remaining * remaining * envelope->releaseStart);
    levels.after = envelope->level;
    return levels;
  }

  float position;
  if (envelope->stage == ENVELOPE_ATTACK) {
    position = envelope->level * attack;
  } else if (envelope->stage == ENVELOPE_DECAY) {
    position = envelope->decayProgress * decay + attack;
  } else {
    position = attack + decay;
  }
  position += seconds;
  float level;
  if (position < attack) {
    level = position / attack;
    envelope->stage = ENVELOPE_ATTACK;
  } else if (position >= attack + decay) {
    level = sustain;
    envelope->stage = ENVELOPE_SUSTAIN;
  } else {
    float progress = (position - attack) / decay;
    level = sustain + (1.0f - progress) * (1.0f - progress) * (1.0f - sustain);
    envelope->stage = ENVELOPE_DECAY;
    envelope->decayProgress = progress;
  }
  envelope->level = Clamp01(level);
  levels.after = envelope->level;
  return levels;
}

}  // namespace ENGINE_NS
