/*
 * Renders one block of one voice. Three oscillators and the sampler each write into a scratch
 * pair, which is added to either the filtered or the direct bus and, when pictures are wanted,
 * drawn into that source's picture. Once all sources are in, the two buses go through the output
 * stage into the mix. Phases, sampler position and filter state live in the voice, so that
 * successive blocks join up.
 */
#include "engine/voice.h"

#include "engine/fast_math.h"
#include "engine/sampler.h"
#include "engine/voice_output.h"
#include "engine/voice_params.h"

// Writes the sum of a source's channels into its picture, indexed by the picture's own phase.
static void WritePicture(float *picture, float *phase, float increment, const float *left, const float *right,
                         int n) {
  float p = *phase;
  for (int j = 0; j < n; j++) {
    // A phase of 0.5 lands on entry 63; the clamp keeps a phase outside 0 to 1 from writing beyond
    // the picture.
    int index = static_cast<int>(p * 127.0f);
    index = index < 0 ? 0 : (index > kSourcePictureSize - 1 ? kSourcePictureSize - 1 : index);
    picture[index] = left[j] + right[j];
    p += increment;
    // Drops the whole cycles, so 1.25 becomes 0.25.
    p -= static_cast<float>(static_cast<int>(p));
  }
  *phase = p;
}

static void AddInto(float *bus, const float *source, int n) {
  for (int j = 0; j < n; j++) bus[j] += source[j];
}

static void ChooseZone(SynthVoice *voice, const VoiceRenderContext *context) {
  const float *params = context->params;
  // The parameter's middle, 0.5, means no shift; 0 and 1 shift by 3600 cents down and up.
  float pitch = params[kVPSmpCoar] * 7200.0f - 3600.0f;
  if (params[kVPSmpKeyTk] > 0.5f) pitch += voice->pitch;
  voice->zoneIndex = context->zones ? SamplerChooseZone(context->zones, context->zoneCount, pitch, voice->velocity)
                                    : -1;
  // Set even when no zone matched, so the search is not repeated each block. The sample store
  // clears it when the zone set changes, which brings a new choice and a restart from frame 0.
  voice->zoneChosen = 1;
  voice->samplerPosition = 0.0f;
}

void SynthVoiceRender(SynthVoice *voice, const VoiceRenderContext *context, float currentPitch, float ampBefore,
                      float ampAfter, float *mixLeft, float *mixRight, int n) {
  const float *params = context->params;
  float sampleRate = context->sampleRate;
  float cents = currentPitch + voice->randomDetune;
  // The buffers hold 32 samples, so `n` must not exceed 32. The buses start at zero because
  // sources are added to them, while the scratch pair is overwritten by each source.
  float filterLeft[32] = {}, filterRight[32] = {}, directLeft[32] = {}, directRight[32] = {};
  float sourceLeft[32], sourceRight[32];

  for (int o = 0; o < 3; o++) {
    OscillatorSetup setup;
    OscillatorSetupCompute(&setup, o, OscillatorLog2Frequency(o, params, cents, sampleRate), params);
    if (setup.disabled) continue;
    OscillatorRender(&setup, voice->oscillatorPhases[o], sourceLeft, sourceRight, n);
    bool filtered = params[kVPFltIn1 + o] > 0.5f;
    AddInto(filtered ? filterLeft : directLeft, sourceLeft, n);
    AddInto(filtered ? filterRight : directRight, sourceRight, n);
    if (context->pictures)
      WritePicture(context->pictures[o], &voice->picturePhases[o], setup.frequency, sourceLeft, sourceRight, n);
  }

  float samplerVolume = params[kVPSmpVol];
  // At a volume of exactly 0 the sampler stands still: its position does not advance and a zone
  // not yet chosen stays unchosen.
  if (samplerVolume != 0.0f) {
    if (!voice->zoneChosen) ChooseZone(voice, context);
    // The index is checked against the current count at every block; −1 or an index past the end
    // gives a null zone, which renders as silence.
    bool hasZone = voice->zoneIndex >= 0 && static_cast<uint64_t>(voice->zoneIndex) < context->zoneCount;
    const SampleZone *zone = hasZone ? &context->zones[voice->zoneIndex] : nullptr;
    float log2Frequency = SamplerLog2Frequency(params, cents, sampleRate);
    SamplerSetup setup;
    SamplerSetupCompute(&setup, zone, log2Frequency, sampleRate, samplerVolume, params[kVPSmpOneSh] > 0.5f,
                        context->importRootKey);
    SamplerRender(&setup, zone, &voice->samplerPosition, sourceLeft, sourceRight, n);
    bool filtered = params[kVPFltIn1 + 3] > 0.5f;
    AddInto(filtered ? filterLeft : directLeft, sourceLeft, n);
    AddInto(filtered ? filterRight : directRight, sourceRight, n);
    // The picture's phase follows the sampler's pitch rather than its frame increment, so it is
    // independent of the zone's own rate.
    if (context->pictures)
      WritePicture(context->pictures[3], &voice->picturePhases[3], FastExp2(log2Frequency), sourceLeft, sourceRight,
                   n);
  }

  voice->coefficients = FilterCoefficientsCompute(params[kVPFltCut], params[kVPFltRes], params[kVPFltKeyTk],
                                                  voice->modulation.keyPitch, sampleRate);
  VoiceOutputSetup output;
  output.coefficients = voice->coefficients;
  output.filterMode = context->filterMode;
  output.drive = params[kVPFltDrive];
  output.warmMix = params[kVPFltWarm] > 0.5f ? 0.5f : 0.1f;
  // One gain scales both envelope levels: a gain of 0.5 with levels 0.2 and 0.6 gives ends of 0.1
  // and 0.3.
  float gain = VoiceAmpGain(params[kVPAmpGain], params[kVPVelToAmp] > 0.5f, voice->velocity);
  output.gainStart = gain * ampBefore;
  output.gainEnd = gain * ampAfter;
  VoicePanFactors(voice->expressions[0], &output.panLeft, &output.panRight);
  VoiceOutputMix(&output, &voice->filter, filterLeft, filterRight, directLeft, directRight, mixLeft, mixRight, n);
}
