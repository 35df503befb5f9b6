// WAV decoding into the sample file's zone body.
//
// A zone body is the 24-byte header below followed by 32-bit float samples, interleaved by frame; it is
// what the engine's sample loader reads. All numbers little-endian.
//   0  u64 magic kSampleZoneBodyMagic       12 u32 loop start (frames)   20 u16 wavetable frame size (0: none)
//   8  u32 sample rate (1000..1,000,000)     16 u32 frame count = loop end 22 u8 channels (1, 2)   23 u8 root key
//
// Accepted input: RIFF/WAVE with a "fmt " chunk of 16-bit or 24-bit integer or 32-bit float samples, mono
// or stereo, and a "data" chunk; a "smpl" chunk with exactly one loop gives the loop of a sample, a "clm "
// chunk carrying the wavetable marker gives the frame size of a wavetable. A format chunk in the extensible
// form (tag 0xFFFE) is read by its sub-format, so integer or float samples decode as in the plain form.
// The first failing check returns its message; nothing is written to the output file before every check
// has passed.
//
// Samples that are not finite (NaN or infinity in a float file) are written as 0, so that normalising
// and playback never meet them. A loop that cutting leaves shorter than 5 frames (or past the end) is
// no loop: the whole range repeats. A "smpl" loop ending before frame 5 leaves too few samples and is
// refused as such.
#pragma once

#include <cstdint>

constexpr uint64_t kSampleZoneBodyMagic = 0x6594ad8f60215989ull;
constexpr uint64_t kSampleZoneRecordMagic = 0x6594ad8f6021599full;
constexpr uint32_t kSampleZoneBodyHeaderSize = 24;
constexpr int kSampleResourceSample = 1;
constexpr int kSampleResourceWavetable = 2;

// The text in a "clm " chunk that marks a wavetable; its frame size in decimal starts at the chunk
// data's fourth byte ("<!>2048 ...").
constexpr const char *kSampleWavetableMarker = "<!>";

// Decodes `bytes` and writes one zone body to `outputFile`. `resourceType` 2 decodes a wavetable, any other
// value a sample. Each sample is multiplied by `gain` (after normalising to a peak of 1 when `normalise`).
// When `runningHash` is given, the FNV-1a hash it holds is continued over every byte written.
// `skipFrames`, `endFrame` and `loopStart` are -1 when not given. Returns null on success, else the
// message to show.
const char *SampleDecodeWAV(const uint8_t *bytes, uint64_t length, bool normalise, int resourceType,
                            int rootKey, int outputFile, float gain, uint64_t *runningHash, int64_t skipFrames,
                            int64_t endFrame, int64_t loopStart);

// Limits on the zone body about to be written, checked once the body's size is known and before
// anything is written: a body of more than `maximumFrames` frames or `maximumBytes` bytes (header
// included) gives the message `tooLarge`. On success `written` is the body's size in bytes.
struct SampleDecodeBounds {
  uint64_t maximumBytes;
  uint64_t maximumFrames;
  const char *tooLarge;
  uint64_t written;
};

// SampleDecodeWAV within `bounds` (none when null).
const char *SampleDecodeWAVBounded(const uint8_t *bytes, uint64_t length, bool normalise, int resourceType,
                                   int rootKey, int outputFile, float gain, uint64_t *runningHash,
                                   int64_t skipFrames, int64_t endFrame, int64_t loopStart,
                                   SampleDecodeBounds *bounds);
