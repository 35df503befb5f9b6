#include "engine/dsp/sampler.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/fast_math.h"
#include "engine/dsp/lanes.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace ENGINE_NS {

static float RecordFloat(const SampleZone *zone, int offset) {
  float value;
  memcpy(&value, zone->record + offset, sizeof value);
  return value;
}

SampleZoneRange SampleZoneRangeRead(const SampleZone *zone) {
  uint32_t fixed;
  memcpy(&fixed, zone->record + 48, sizeof fixed);
  return SampleZoneRange{RecordFloat(zone, 16), RecordFloat(zone, 20), RecordFloat(zone, 24), RecordFloat(zone, 28),
                         (fixed & 1) != 0};
}

int32_t SamplerChooseZone(const SampleZone *zones, uint64_t zoneCount, float pitchCents, float velocity) {
  float v = velocity < 0.0f ? 0.0f : (velocity > 1.0f ? 1.0f : velocity);
  for (uint64_t i = 0; i < zoneCount && i < 0x7FFFFFFF; i++) {
    SampleZoneRange r = SampleZoneRangeRead(&zones[i]);
    if (r.minimumPitch <= pitchCents && pitchCents < r.maximumPitch && r.minimumVelocity <= v &&
        v < r.maximumVelocity)
      return (int32_t)i;
  }
  return -1;
}

// A zone handed to the sampler is played only when its loop has length and its buffers hold the loop
// and the frame after it; anything else would divide by zero or read outside the buffers.
static bool ZonePlayable(const SampleZone *zone) {
  if (!__builtin_isfinite(zone->rate) || !(zone->rate > 0.0f)) return false;
  if (!__builtin_isfinite(zone->loopStart) || !__builtin_isfinite(zone->loopEnd)) return false;
  if (!(zone->loopStart >= 0.0f) || !(zone->loopEnd - zone->loopStart >= 1.0f)) return false;
  int channels = zone->stereo ? 2 : 1;
  for (int c = 0; c < channels; c++) {
    const SampleChannel &ch = zone->channels[c];
    if (!ch.data || ch.length < 1 || (float)ch.length < zone->loopEnd) return false;
  }
  return true;
}

void SamplerSetupCompute(SamplerSetup *setup, const SampleZone *zone, float log2Frequency, float sampleRate,
                         float volume, bool oneShot, uint64_t importRootKey) {
  *setup = SamplerSetup{};
  float v2 = volume * volume;
  setup->gainLeft = 3.0f * 0.7031064f * v2;
  setup->gainRight = 3.0f * 0.6927035f * v2;
  setup->oneShot = oneShot;
  if (!zone || !ZonePlayable(zone) || !(sampleRate > 0.0f)) return;
  float increment;
  if (SampleZoneRangeRead(zone).fixedPitch)
    increment = zone->rate / sampleRate;
  else
    increment = FastExp2(log2Frequency) * zone->rate * 0.0038222563f;
  if (importRootKey >= 15 && importRootKey <= 150)
    increment /= exp2f((float)importRootKey / 12.0f - 5.0f);
  if (!__builtin_isfinite(increment) || !(increment >= 0.0f)) return;
  setup->increment = increment;
  setup->playable = 1;
}

static float AsFloat(uint32_t bits) { return __builtin_bit_cast(float, bits); }

void SamplerSetupInputs(float inputs[ENGINE_SAMPLER_SETUP_INPUTS], const SampleZone *zone, float log2Frequency,
                        float sampleRate, float volume, bool oneShot, uint64_t importRootKey) {
  inputs[0] = log2Frequency;
  inputs[1] = sampleRate;
  inputs[2] = volume;
  inputs[3] = AsFloat(oneShot);
  inputs[4] = AsFloat(importRootKey >= 15 && importRootKey <= 150 ? (uint32_t)importRootKey : 0);
  inputs[5] = AsFloat(zone != nullptr);
  for (int i = 6; i < ENGINE_SAMPLER_SETUP_INPUTS; i++) inputs[i] = 0.0f;
  if (!zone) return;
  inputs[6] = zone->rate;
  inputs[7] = zone->loopStart;
  inputs[8] = zone->loopEnd;
  inputs[9] = AsFloat(zone->stereo);
  for (int c = 0; c < 2; c++) {
    inputs[10 + 2 * c] = AsFloat(zone->channels[c].data != nullptr);
    inputs[11 + 2 * c] = AsFloat((uint32_t)zone->channels[c].length);
  }
  inputs[14] = AsFloat(SampleZoneRangeRead(zone).fixedPitch);
}

// Samples are read a vector at a time: eight with AVX, four without (where 32-byte vectors would be
// split into halves element by element).
#if defined(__AVX__)
typedef Lanes Frames;
typedef LaneInts FrameInts;
#else
typedef HalfLanes Frames;
typedef HalfInts FrameInts;
#endif
constexpr int kFramesWidth = (int)(sizeof(Frames) / sizeof(float));

// The linear interpolation at each of the positions at p. Positions lie in [0, loop end), which the
// channel's length covers; a frame past the end reads frame 0. The vector form does in each element
// exactly what the float form does, so a run gives the same samples however it is cut.
static inline float Interpolate(const SampleChannel &ch, const float *p) {
  int32_t i = (int32_t)*p;
  float t = *p - (float)i;
  float a = ch.data[i < ch.length ? i : 0];
  float b = ch.data[i + 1 < ch.length ? i + 1 : 0];
  return a + (b - a) * t;
}

// Frames i and i + 1 of each element, read as one 64-bit pair each, into a and b.
typedef uint64_t FramePair __attribute__((vector_size(16)));
LANES_INLINE HalfLanes TwoPairs(const float *data, int32_t first, int32_t second) {
  uint64_t x, y;
  memcpy(&x, data + first, sizeof x);
  memcpy(&y, data + second, sizeof y);
  return __builtin_bit_cast(HalfLanes, (FramePair{x, y}));
}

LANES_INLINE void ReadPairs(const float *data, FrameInts i, Frames *a, Frames *b) {
  HalfLanes q0 = TwoPairs(data, i[0], i[1]), q1 = TwoPairs(data, i[2], i[3]);
  HalfLanes a0 = __builtin_shufflevector(q0, q1, 0, 2, 4, 6), b0 = __builtin_shufflevector(q0, q1, 1, 3, 5, 7);
#if defined(__AVX__)
  HalfLanes q2 = TwoPairs(data, i[4], i[5]), q3 = TwoPairs(data, i[6], i[7]);
  HalfLanes a1 = __builtin_shufflevector(q2, q3, 0, 2, 4, 6), b1 = __builtin_shufflevector(q2, q3, 1, 3, 5, 7);
  *a = __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 4, 5, 6, 7);
  *b = __builtin_shufflevector(b0, b1, 0, 1, 2, 3, 4, 5, 6, 7);
#else
  *a = a0;
  *b = b0;
#endif
}

// With AVX2: where the eight frames i all lie within eight of the first one (positions a step of at
// most about one frame apart, with no wrap among them) and the channel holds the frame after that
// window, a and b are picked by index from two reads of eight frames: the very frames the elements
// read one by one. Returns false, reading nothing, where that does not hold. (The same with
// SSSE3's byte shuffle, four frames at a time, measured no faster than reading pairs.)
LANES_INLINE bool ReadWindow(const SampleChannel &ch, FrameInts i, Frames *a, Frames *b) {
#if defined(__AVX2__)
  int32_t first = i[0];
  LaneInts offset = i - first;
  if (!(first >= 0 && first < ch.length - 8) || !EveryLane(__builtin_bit_cast(LaneBits, offset) < 8u)) return false;
  Lanes window, after;
  memcpy(&window, ch.data + first, sizeof window);
  memcpy(&after, ch.data + first + 1, sizeof after);
  __m256i pick = __builtin_bit_cast(__m256i, offset);
  *a = __builtin_bit_cast(Lanes, _mm256_permutevar8x32_ps(__builtin_bit_cast(__m256, window), pick));
  *b = __builtin_bit_cast(Lanes, _mm256_permutevar8x32_ps(__builtin_bit_cast(__m256, after), pick));
  return true;
#else
  (void)ch, (void)i, (void)a, (void)b;
  return false;
#endif
}

static inline Frames InterpolateFrames(const SampleChannel &ch, const float *p) {
  Frames position;
  memcpy(&position, p, sizeof position);
  FrameInts i = __builtin_convertvector(position, FrameInts);
  Frames t = position - __builtin_convertvector(i, Frames);
  FrameInts length = FrameInts{} + ch.length;
  FrameInts next = i + 1;
  Frames a, b;
  if (ReadWindow(ch, i, &a, &b)) return a + (b - a) * t;
  if (EveryLane(next < length)) {
    // Both frames of every element lie inside the channel (i is never negative): one read of two.
    ReadPairs(ch.data, i, &a, &b);
  } else {
    FrameInts ia = i < length ? i : 0;
    FrameInts ib = next < length ? next : 0;
    for (int k = 0; k < kFramesWidth; k++) {
      a[k] = ch.data[ia[k]];
      b[k] = ch.data[ib[k]];
    }
  }
  return a + (b - a) * t;
}

// n samples of one channel, times gain; with kAddZero each plus 0.0f, as the first source added into
// a cleared bus is.
// The channel comes as a copy: the stores into `out` could otherwise, for all the compiler knows, change
// its data pointer and length, which would then be read again for every vector.
template <bool kAddZero>
static void ReadFrames(const SampleChannel ch, const float *positions, float gain, float *out, int n) {
  int j = 0;
  for (; j + kFramesWidth <= n; j += kFramesWidth) {
    Frames value = InterpolateFrames(ch, positions + j) * gain;
    if (kAddZero) value = value + 0.0f;
    memcpy(out + j, &value, sizeof value);
  }
  for (; j < n; j++) {
    float value = gain * Interpolate(ch, positions + j);
    out[j] = kAddZero ? value + 0.0f : value;
  }
}

// A mono zone's one read, for both sides.
template <bool kAddZero>
static void ReadFramesMono(const SampleChannel ch, const float *positions, float gainLeft, float gainRight,
                           float *left, float *right, int n) {
  int j = 0;
  for (; j + kFramesWidth <= n; j += kFramesWidth) {
    Frames value = InterpolateFrames(ch, positions + j);
    Frames l = value * gainLeft, r = value * gainRight;
    if (kAddZero) l = l + 0.0f, r = r + 0.0f;
    memcpy(left + j, &l, sizeof l);
    memcpy(right + j, &r, sizeof r);
  }
  for (; j < n; j++) {
    float value = Interpolate(ch, positions + j);
    float l = gainLeft * value, r = gainRight * value;
    left[j] = kAddZero ? l + 0.0f : l;
    right[j] = kAddZero ? r + 0.0f : r;
  }
}

// n samples of one voice from the given positions, into its channels from `offset` on.
template <bool kAddZero>
static void ReadVoice(const SamplerVoice &v, const float *positions, int offset, int n) {
  if (v.zone->stereo) {
    ReadFrames<kAddZero>(v.zone->channels[0], positions, v.setup->gainLeft, v.left + offset, n);
    ReadFrames<kAddZero>(v.zone->channels[1], positions, v.setup->gainRight, v.right + offset, n);
  } else {
    ReadFramesMono<kAddZero>(v.zone->channels[0], positions, v.setup->gainLeft, v.setup->gainRight, v.left + offset,
                             v.right + offset, n);
  }
}

// The positions each voice of a group reads from in up to m samples, as rows of the group (row j holds
// sample j of every voice), and how many samples each sounds: all m, or fewer where a one-shot
// reaches its end. Every step is the one-sample-at-a-time step: one addition and one test between
// the loop's ends, the wrap (or the one-shot's end) being handled lane by lane where it happens. A
// voice not `live` stays where it is.
static void StepPositions(const SamplerVoice *voices, const bool *live, float (*rows)[SAMPLER_GROUP_MOST],
                          int *sounding, int m) {
  HalfLanes p = {}, increment = {}, loopEnd = HalfLanes{} + 1.0f;
  for (int k = 0; k < SAMPLER_GROUP_MOST; k++) {
    sounding[k] = m;
    if (!live[k]) continue;  // from 0 by 0: never at the end
    p[k] = *voices[k].position;
    increment[k] = voices[k].setup->increment;
    loopEnd[k] = voices[k].zone->loopEnd;
  }
  // A position at or past the end (one kept from before, or one that rounding left there after a
  // wrap) starts again from the beginning of the sample.
  p = Select(p >= loopEnd, HalfLanes{}, p);
  for (int j = 0; j < m; j++) {
    memcpy(rows[j], &p, sizeof p);
    p += increment;
    int atEnd = MaskBits(p >= loopEnd);
    if (__builtin_expect(atEnd == 0, 1)) continue;
    for (int k = 0; k < SAMPLER_GROUP_MOST; k++) {
      if (!(atEnd >> k & 1)) continue;
      const SampleZone *zone = voices[k].zone;
      if (voices[k].setup->oneShot) {
        sounding[k] = j + 1;
        p[k] = -1.0f;
        increment[k] = 0.0f;
        continue;
      }
      float q = zone->loopStart + fmodf(p[k] - zone->loopStart, zone->loopEnd - zone->loopStart);
      if (j + 1 < m && q >= zone->loopEnd) q = 0.0f;
      p[k] = q;
    }
  }
  for (int k = 0; k < SAMPLER_GROUP_MOST; k++)
    if (live[k]) *voices[k].position = p[k];
}

// Rows of the group turned into each voice's run of positions, four samples at a time. The rows past
// m up to the next multiple of four are cleared, turned too and never read.
static void RowsToRuns(float (*rows)[SAMPLER_GROUP_MOST], float (*runs)[ENGINE_SUB_BLOCK], int m) {
  for (int j = m; j % 4 != 0; j++) memset(rows[j], 0, sizeof rows[j]);
  for (int j = 0; j < m; j += 4) {
    HalfLanes r[4];
    memcpy(r, rows[j], sizeof r);
    HalfLanes t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    HalfLanes t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    HalfLanes t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    HalfLanes t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    HalfLanes c[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
                      __builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
    for (int k = 0; k < SAMPLER_GROUP_MOST; k++) memcpy(runs[k] + j, &c[k], sizeof c[k]);
  }
}

void SamplerRenderGroup(const SamplerVoice *voices, int count, int n) {
  alignas(16) float rows[ENGINE_SUB_BLOCK][SAMPLER_GROUP_MOST];
  alignas(32) float runs[SAMPLER_GROUP_MOST][ENGINE_SUB_BLOCK];
  bool live[SAMPLER_GROUP_MOST] = {};
  int done[SAMPLER_GROUP_MOST] = {};
  for (int k = 0; k < count && k < SAMPLER_GROUP_MOST; k++) live[k] = voices[k].setup->playable;
  for (int j = 0; j < n; j += ENGINE_SUB_BLOCK) {
    int m = n - j < ENGINE_SUB_BLOCK ? n - j : ENGINE_SUB_BLOCK;
    // A one-shot that has ended holds -1 and stays silent.
    bool any = false;
    for (int k = 0; k < SAMPLER_GROUP_MOST; k++) {
      live[k] = live[k] && *voices[k].position >= 0.0f;
      any = any || live[k];
    }
    if (!any) break;
    int sounding[SAMPLER_GROUP_MOST];
    StepPositions(voices, live, rows, sounding, m);
    RowsToRuns(rows, runs, m);
    for (int k = 0; k < SAMPLER_GROUP_MOST; k++) {
      if (!live[k]) continue;
      if (voices[k].addZero) ReadVoice<true>(voices[k], runs[k], j, sounding[k]);
      else ReadVoice<false>(voices[k], runs[k], j, sounding[k]);
      done[k] = j + sounding[k];
      live[k] = sounding[k] == m;
    }
  }
  for (int k = 0; k < count && k < SAMPLER_GROUP_MOST; k++)
    for (int j = done[k]; j < n; j++) voices[k].left[j] = voices[k].right[j] = 0.0f;
}

void SamplerRender(const SamplerSetup *setup, const SampleZone *zone, float *position, float *left, float *right,
                   int n) {
  SamplerVoice voice = {setup, zone, position, left, right, false};
  SamplerRenderGroup(&voice, 1, n);
}

}  // namespace ENGINE_NS
