// The envelope generator.
#include "engine/dsp/envelope.h"

namespace ENGINE_NS {

void EnvelopeStart(EnvelopeState *envelope, float attack) {
  *envelope = EnvelopeState{};
  if (attack == 0.0f) {
    // The first EnvelopeStep returns this as `before`, so no ramp from 0 appears.
    envelope->level = 1.0f;
    envelope->stage = ENVELOPE_DECAY;
  }
}

void EnvelopeRelease(EnvelopeState *envelope) {
  // Storing releaseStart again halfway through a release from 1 would fade twice: 0.25 would drop
  // to about 0.0625.
  if (envelope->stage == ENVELOPE_RELEASE) return;
  envelope->stage = ENVELOPE_RELEASE;
  envelope->releaseStart = envelope->level;
}

}  // namespace ENGINE_NS
