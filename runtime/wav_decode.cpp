/*
 * Turns a WAV image in memory into one zone body written to an open file. WavWalkChunks first
 * records where the useful chunks lie, WavReadFormat checks the sample layout, and
 * SampleDecodeWAVBounded then settles the loop, the cut and the wavetable frame size in whole
 * frames before it allocates. Only then are the values converted to float, scaled, written behind
 * a header and hashed. Errors travel as pointers to constant message strings, null meaning
 * success, so callers must not free them.
 */
#include "runtime/wav_decode.h"

#include "runtime/decimal.h"
#include "runtime/file.h"
#include "runtime/hash.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char *const kWavTooSmall = "The sample data is too small.";
const char *const kWavTooLarge = "The sample data is too large.";
const char *const kWavW1 = "The file is not in the standard WAV format. (W1)";
const char *const kWavW2 = "The file is not in the standard WAV format. (W2)";
const char *const kWavW3 = "The file is not in the standard WAV format. (W3)";
const char *const kWavW4 = "The file is not encoded correctly. (W4)";
const char *const kWavW5 = "The file is not encoded correctly. (W5)";
const char *const kWavW6 = "The file is not encoded correctly. (W6)";
const char *const kWavW7 = "The WAV file is missing sample data or format information. (W7)";
const char *const kWavW8 = "The file is not encoded correctly. (W8)";
const char *const kWavW9 = "The file is not encoded correctly. (W9)";
const char *const kWavW10 = "The file is not encoded correctly. (W10)";
const char *const kWavW11 = "The file is not encoded correctly. (W11)";
const char *const kWavReadPastEnd = "The file was not encoded correctly";
const char *const kWavFormat =
    "The file contains samples in an unsupported format.\r\nThe supported formats are: 16-bit integer, "
    "24-bit integer and 32-bit float.";
const char *const kWavChannels =
    "The contains an unsupported number of stereo channels.\r\nOnly mono and 2-channel stereo samples are "
    "supported.";
const char *const kWavRate = "The sample rate is out of the supported range (1 kHz to 1000 kHz).";
const char *const kWavTooFew = "The file contains too few samples (less than 5).";
const char *const kWavTooMany = "The file contains too many samples (more than 200 million).";
const char *const kWavFrameSize =
    "The wavetable contains an unsupported wavetable frame size.\r\n64 to 8192 samples is the supported range.";
const char *const kWavFrameDivide = "The size of wavetable frames does not divide the number of samples in the file.";
const char *const kWavFrameCount = "The sample contains too many wavetable frames. The maximum is 256.";
const char *const kWavNoMemory = "Insufficient memory is available. Try again later.";
const char *const kWavWriteFailed =
    "The sample could not be written to the library.\r\nTry checking if your drive is low on free space.";

constexpr uint64_t kWavMaximumLength = 0x40000000;
constexpr uint64_t kWavMaximumFrames = 200000000;
// Also sizes the marker buffer: a "clm " chunk is copied only when its padded size is at most
// this, which leaves room for the terminating zero.
constexpr uint64_t kClmMaximumSize = 56;

// Reads little-endian fields below `end`; a field that does not fit fails.
struct WavReader {
  const uint8_t *bytes;
  uint64_t end;
};

bool WavReadU16(const WavReader *reader, uint64_t offset, uint32_t *value) {
  // Subtracting from `end` rather than adding to `offset` keeps the test right even for an offset
  // near the top of the 64-bit range. The first comparison stops that subtraction from wrapping.
  if (offset > reader->end || reader->end - offset < 2) return false;
  *value = reader->bytes[offset] | (uint32_t)reader->bytes[offset + 1] << 8;
  return true;
}

bool WavReadU32(const WavReader *reader, uint64_t offset, uint32_t *value) {
  if (offset > reader->end || reader->end - offset < 4) return false;
  const uint8_t *p = reader->bytes + offset;
  *value = p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  return true;
}

bool WavIdIs(const WavReader *reader, uint64_t offset, const char *id) {
  return offset <= reader->end && reader->end - offset >= 4 && memcmp(reader->bytes + offset, id, 4) == 0;
}

struct WavChunks {
  // 0 can stand for "none" because the first chunk starts at byte 12, so no chunk body begins
  // before byte 20.
  uint64_t formatOffset;  // 0: none
  uint64_t formatSize;
  uint64_t loopOffset;    // 0: none
  uint64_t dataOffset;    // 0: none
  uint64_t dataSize;
  bool hasMarkerText;
  char markerText[kClmMaximumSize + 1];
};

// Steps from chunk header to chunk header and must land on the RIFF end, give or take one missing
// pad byte. Unknown chunks, and known ones of an unfit size, are passed over without an error, so
// a missing "fmt " or "data" is noticed only by the caller. When a chunk type occurs twice, the
// later one wins.
const char *WavWalkChunks(const WavReader *riff, bool wavetable, WavChunks *chunks) {
  uint64_t riffEnd = riff->end;
  uint64_t position = 12;
  bool previousOdd = false;
  while (position != riffEnd) {
    // An odd last chunk written without its pad byte: the padded step overshoots the end by
    // exactly one.
    if (position == riffEnd + 1 && previousOdd) break;
    if (position + 8 >= riffEnd) return kWavW4;
    // A writer that did not pad an odd chunk: the next chunk starts where the pad byte should be.
    if (previousOdd && riff->bytes[position - 1] != 0) position--;
    uint32_t size;
    if (!WavReadU32(riff, position + 4, &size)) return kWavReadPastEnd;
    // Chunks are padded to an even length: a size of 5 takes 6 bytes, a size of 6 stays 6. The sum
    // is made in 64 bits so that 0xFFFFFFFF does not wrap to 0.
    uint64_t padded = ((uint64_t)size + 1) & ~(uint64_t)1;
    if (padded >= riffEnd) return kWavW5;
    // This leaves out the 8 header bytes, so a body may still overrun the end by up to 8. The next
    // round catches that, as `position` then lies past the end and gives W4, except for the single
    // missing pad byte allowed above.
    if (position + padded > riffEnd) return kWavW6;
    uint64_t body = position + 8;
    if (WavIdIs(riff, position, "fmt ") && padded >= 16) {
      chunks->formatOffset = body;
      chunks->formatSize = size;
    } else if (WavIdIs(riff, position, "smpl") && padded >= 60 && !wavetable) {
      chunks->loopOffset = body;
    } else if (WavIdIs(riff, position, "clm ") && padded >= 40 && padded <= kClmMaximumSize && wavetable) {
      uint64_t available = body < riffEnd ? riffEnd - body : 0;
      // The unpadded size is used, so a pad byte does not become part of the text.
      uint64_t keep = size < available ? size : available;
      memcpy(chunks->markerText, riff->bytes + body, keep);
      chunks->markerText[keep] = 0;
      chunks->hasMarkerText = true;
    } else if (WavIdIs(riff, position, "data")) {
      chunks->dataOffset = body;
      chunks->dataSize = size;
    }
    position = body + padded;
    previousOdd = (size & 1) != 0;
  }
  return nullptr;
}

struct WavFormat {
  uint32_t tag, channels, rate, bits;
};

// The extensible form's sub-format is a GUID whose first two bytes are the plain form's tag and whose
// other fourteen are fixed; a chunk too short to hold it, or another GUID, gives no tag (0).
uint32_t WavExtensibleTag(const WavReader *riff, uint64_t offset, uint64_t size) {
  static const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  uint32_t extension, tag;
  // The extension must hold at least 22 bytes: 2 for the valid bits, 4 for the channel mask and 16
  // for the GUID. With the 18 bytes before it that makes the 40 asked of the chunk.
  if (size < 40 || !WavReadU16(riff, offset + 16, &extension) || extension < 22) return 0;
  if (offset > riff->end || riff->end - offset < 40 || !WavReadU16(riff, offset + 24, &tag)) return 0;
  if (memcmp(riff->bytes + offset + 26, kGuidTail, sizeof kGuidTail) != 0) return 0;
  return tag;
}

// Fills `format` and accepts only layouts that WavConvert can handle. The byte rate at offset 8
// and the block size at 12 are not read; the caller works out the frame size from channels and
// bits instead.
const char *WavReadFormat(const WavReader *riff, uint64_t offset, uint64_t size, WavFormat *format) {
  if (!WavReadU16(riff, offset, &format->tag) || !WavReadU16(riff, offset + 2, &format->channels) ||
      !WavReadU32(riff, offset + 4, &format->rate) || !WavReadU16(riff, offset + 14, &format->bits)) {
    return kWavReadPastEnd;
  }
  // A tag of 0 from here matches neither case below, so an unknown sub-format ends as an
  // unsupported format.
  if (format->tag == 0xFFFE) format->tag = WavExtensibleTag(riff, offset, size);
  bool integer = format->tag == 1 && (format->bits == 16 || format->bits == 24);
  bool floating = format->tag == 3 && format->bits == 32;
  if (!integer && !floating) return kWavFormat;
  if (format->channels != 1 && format->channels != 2) return kWavChannels;
  if (format->rate < 1000 || format->rate > 1000000) return kWavRate;
  return nullptr;
}

// Converts `count` interleaved values starting at byte `offset`; values past the RIFF end fail.
bool WavConvert(const WavReader *riff, const WavFormat *format, uint64_t offset, uint64_t count, float *out) {
  uint64_t width = format->bits / 8;
  // Dividing the remaining bytes by the width avoids a product of `count` and `width` that could
  // overflow.
  if (offset > riff->end || (riff->end - offset) / width < count) return false;
  const uint8_t *p = riff->bytes + offset;
  for (uint64_t i = 0; i < count; i++, p += width) {
    float value;
    if (format->bits == 16) {
      // The cast to int16_t restores the sign: bytes 00 80 give 0x8000, which is -32768. Dividing
      // by 32767 makes the positive peak exactly 1, so the lowest value falls just below -1.
      value = (float)(int16_t)(p[0] | p[1] << 8) / 32767.0f;
    } else if (format->bits == 24) {
      // The three bytes go into the top of the word so that the shift back down by 8 copies the
      // sign: FF FF FF becomes 0xFFFFFF00, then -1.
      int32_t raw = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
      value = (float)raw / 8388607.0f;
    } else {
      // Copied rather than read through a float pointer, since `p` need not be aligned.
      memcpy(&value, p, 4);
      if (!std::isfinite(value)) value = 0;
    }
    out[i] = value;
  }
  return true;
}

// Gain comes after normalising, so with both the loudest sample ends at the gain: a peak of 0.5 is
// scaled by 2 to 1, and a gain of 0.8 then brings it to 0.8.
void WavScale(float *samples, uint64_t count, bool normalise, float gain) {
  if (normalise) {
    float peak = 0;
    for (uint64_t i = 0; i < count; i++) peak = fmaxf(peak, fabsf(samples[i]));
    // Silence would divide by zero and near silence would be blown up to full level, so both keep
    // their level.
    if (peak >= 0.0001f) {
      float scale = 1.0f / peak;
      for (uint64_t i = 0; i < count; i++) samples[i] *= scale;
    }
  }
  if (gain != 1.0f) {
    for (uint64_t i = 0; i < count; i++) samples[i] *= gain;
  }
}

void WavPut32(uint8_t *at, uint32_t value) {
  for (int i = 0; i < 4; i++) at[i] = (uint8_t)(value >> (8 * i));
}

}  // namespace

const char *SampleDecodeWAV(const uint8_t *bytes, uint64_t length, bool normalise, int resourceType,
                            int rootKey, int outputFile, float gain, uint64_t *runningHash, int64_t skipFrames,
                            int64_t endFrame, int64_t loopStart) {
  return SampleDecodeWAVBounded(bytes, length, normalise, resourceType, rootKey, outputFile, gain, runningHash,
                                skipFrames, endFrame, loopStart, nullptr);
}

const char *SampleDecodeWAVBounded(const uint8_t *bytes, uint64_t length, bool normalise, int resourceType,
                                   int rootKey, int outputFile, float gain, uint64_t *runningHash,
                                   int64_t skipFrames, int64_t endFrame, int64_t givenLoopStart,
                                   SampleDecodeBounds *bounds) {
  if (length < 12) return kWavTooSmall;
  if (length > kWavMaximumLength) return kWavTooLarge;
  WavReader whole = {bytes, length};
  if (!WavIdIs(&whole, 0, "RIFF")) return kWavW1;
  uint32_t riffSize = 0;
  // The result needs no check, as at least 12 bytes are known to be present.
  WavReadU32(&whole, 4, &riffSize);
  // Bytes after the RIFF chunk are allowed and ignored; only a chunk claiming more than the buffer
  // holds is refused.
  if (riffSize > length - 8) return kWavW2;
  if (!WavIdIs(&whole, 8, "WAVE")) return kWavW3;
  if (riffSize == 4) return kWavW7;
  // Every later read stays inside the RIFF chunk.
  WavReader riff = {bytes, (uint64_t)riffSize + 8};
  bool wavetable = resourceType == kSampleResourceWavetable;

  WavChunks chunks = {};
  if (const char *message = WavWalkChunks(&riff, wavetable, &chunks)) return message;
  if (!chunks.dataOffset || !chunks.formatOffset) return kWavW7;

  WavFormat format;
  if (const char *message = WavReadFormat(&riff, chunks.formatOffset, chunks.formatSize, &format)) return message;
  uint64_t frameBytes = (uint64_t)format.channels * (format.bits / 8);
  // Uses the size without padding, so a data chunk must end on a whole frame.
  if (chunks.dataSize % frameBytes != 0) return kWavW8;
  uint64_t frames = chunks.dataSize / frameBytes;
  if (frames < 5) return kWavTooFew;
  if (frames > kWavMaximumFrames) return kWavTooMany;

  uint64_t loopStart = 0, loopEnd = frames;
  uint32_t loopCount;
  if (chunks.loopOffset) {
    if (!WavReadU32(&riff, chunks.loopOffset + 28, &loopCount)) return kWavReadPastEnd;
    // With no loop or several, the defaults stand and the whole range repeats.
    if (loopCount == 1) {
      uint32_t start, end;
      if (!WavReadU32(&riff, chunks.loopOffset + 44, &start) || !WavReadU32(&riff, chunks.loopOffset + 48, &end)) {
        return kWavReadPastEnd;
      }
      if (start >= frames) return kWavW9;
      if (end > frames) return kWavW10;
      if (start > end) return kWavW11;
      loopStart = start;
      loopEnd = end;
    }
  }

  // Cutting: frames after the loop end are dropped. Given values of -1 mean "not given".
  uint64_t kept = endFrame > 4 && (uint64_t)endFrame < loopEnd ? (uint64_t)endFrame : loopEnd;
  // Besides refusing short input, this keeps the unsigned `kept - 5` below from wrapping. An
  // `endFrame` under 5 was ignored above, so a small `kept` comes from the file's own loop end.
  if (kept < 5) return kWavTooFew;
  if (givenLoopStart >= 0 && (uint64_t)givenLoopStart <= kept - 5) loopStart = (uint64_t)givenLoopStart;
  uint64_t firstFrame = 0;
  // A skip that would leave fewer than 5 frames is ignored, not refused. The loop start counts
  // from the uncut data and so moves with the cut: 1000 frames with a loop at 300 and a skip of
  // 100 become 900 frames with a loop at 200.
  if (skipFrames >= 0 && (uint64_t)skipFrames <= kept - 5) {
    firstFrame = (uint64_t)skipFrames;
    kept -= firstFrame;
    loopStart = loopStart > firstFrame ? loopStart - firstFrame : 0;
  }
  // A loop cut down to fewer than 5 frames (or past the end) is no loop: the whole range repeats.
  if (loopStart + 5 > kept) loopStart = 0;

  uint64_t wavetableFrame = 0;
  if (wavetable) {
    // Without a marker the whole range counts as a single wavetable frame, so it must itself pass
    // the size limits below.
    wavetableFrame = kept;
    if (chunks.hasMarkerText && strstr(chunks.markerText, kSampleWavetableMarker)) {
      int32_t given = DecimalParse(chunks.markerText + 3);
      // A negative size becomes 0, which the range check refuses.
      wavetableFrame = given < 0 ? 0 : (uint64_t)given;
    }
    if (wavetableFrame < 64 || wavetableFrame > 8192) return kWavFrameSize;
    // Both tests use the length after cutting: 4096 kept frames at a size of 2048 make 2 wavetable
    // frames, while 5000 are refused.
    if (kept % wavetableFrame != 0) return kWavFrameDivide;
    if (kept / wavetableFrame > 256) return kWavFrameCount;
  }

  uint64_t count = kept * format.channels;
  // Tested before the allocation, so an oversized body costs no memory.
  if (bounds && (kept > bounds->maximumFrames || kSampleZoneBodyHeaderSize + count * 4 > bounds->maximumBytes)) {
    return bounds->tooLarge;
  }
  float *samples = (float *)malloc(count * sizeof(float));
  if (!samples) return kWavNoMemory;
  if (!WavConvert(&riff, &format, chunks.dataOffset + firstFrame * frameBytes, count, samples)) {
    free(samples);
    return kWavReadPastEnd;
  }
  WavScale(samples, count, normalise, gain);

  uint8_t header[kSampleZoneBodyHeaderSize];
  uint64_t magic = kSampleZoneBodyMagic;
  // Low half first, which gives the 64-bit magic in little-endian order.
  WavPut32(header, (uint32_t)magic);
  WavPut32(header + 4, (uint32_t)(magic >> 32));
  WavPut32(header + 8, format.rate);
  WavPut32(header + 12, (uint32_t)loopStart);
  WavPut32(header + 16, (uint32_t)kept);
  header[20] = (uint8_t)wavetableFrame;
  header[21] = (uint8_t)(wavetableFrame >> 8);
  header[22] = (uint8_t)format.channels;
  header[23] = (uint8_t)rootKey;
  uint64_t sampleBytes = count * sizeof(float);
  bool written = FileWrite(outputFile, header, sizeof header) && FileWrite(outputFile, samples, sampleBytes);
  // The hash follows the order of writing, header then samples, and moves on only after both
  // writes succeed, so it can be carried from one body to the next.
  if (written && runningHash) {
    *runningHash = HashFNV1a64Update(samples, sampleBytes, HashFNV1a64Update(header, sizeof header, *runningHash));
  }
  free(samples);
  if (written && bounds) bounds->written = sizeof header + sampleBytes;
  return written ? nullptr : kWavWriteFailed;
}
