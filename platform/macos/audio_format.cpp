/*
 * Decides which sample formats can be fed and turns rendered float stereo into them.
 * AudioFormatCheck picks a mode once for a stream, and AudioFillBuffers then takes that mode for
 * each block and chooses the matching Convert, so no format flags are examined while audio runs.
 */
#include "platform/macos/audio_format.h"

#include <cstring>

// The order matters: the float flag is tested before the signed-integer flag, so float streams
// never reach the integer widths. Channel layout is not judged here; AudioFillBuffers reads it
// from each buffer.
AudioFormatVerdict AudioFormatCheck(const AudioStreamBasicDescription *format) {
  auto refuse = [](const WideChar *sentence) { return AudioFormatVerdict{kAudioRenderNone, sentence, nullptr}; };
  if (format->mFormatID != kAudioFormatLinearPCM) return refuse(U"The output format is unsupported. (CA16)");
  if (format->mFormatFlags & kAudioFormatFlagIsBigEndian) return refuse(U"The output format is unsupported. (CA18)");
  if (format->mFormatFlags & kAudioFormatFlagIsFloat) {
    if (format->mBitsPerChannel == 32) return {kAudioRenderFloat32, nullptr, nullptr};
    return refuse(U"The output format is unsupported. (CA20)");
  }
  if (!(format->mFormatFlags & kAudioFormatFlagIsSignedInteger)) {
    return refuse(U"The output format is unsupported. (CA17)");
  }
  switch (format->mBitsPerChannel) {
    case 16:
      return {kAudioRenderInt16, nullptr, U"Using unchecked format. (CA24)"};
    case 32:
      return {kAudioRenderInt32, nullptr, U"Using unchecked format. (CA23)"};
    case 24:
      return refuse(U"The output format is unsupported. (CA22)");
    default:
      return refuse(U"The output format is unsupported. (CA21)");
  }
}

namespace {

uint32_t SampleBytes(AudioRenderMode mode) { return mode == kAudioRenderInt16 ? 2 : 4; }

float Clip(float sample) {
  // The negated comparison also catches NaN, which becomes 0; -3 becomes -1.
  if (!(sample > -1.0f)) return sample != sample ? 0.0f : -1.0f;
  return sample < 1.0f ? sample : 1.0f;
}

// Every `stride`-th sample of `source` from `first`, into `frames * channels` samples of `destination`.
template <AudioRenderMode mode>
void Convert(const float *source, uint32_t first, uint32_t stride, uint32_t count, void *destination) {
  for (uint32_t i = 0; i < count; i++) {
    float sample = source[first + i * stride];
    if constexpr (mode == kAudioRenderFloat32) {
      static_cast<float *>(destination)[i] = sample;
    } else if constexpr (mode == kAudioRenderInt32) {
      // The product is taken in double because 2147483647 has no exact float: it would round up to
      // 2147483648, and a sample of 1 would overflow the integer.
      static_cast<int32_t *>(destination)[i] = static_cast<int32_t>(static_cast<double>(Clip(sample)) * 2147483647.0);
    } else {
      // Truncates towards zero: 0.5 gives 16383.5 and is stored as 16383, and -1 gives -32767.
      static_cast<int16_t *>(destination)[i] = static_cast<int16_t>(Clip(sample) * 32767.0f);
    }
  }
}

}  // namespace

void AudioFillBuffers(AudioRenderMode mode, const float *interleaved, uint32_t frames, AudioBufferList *buffers) {
  for (uint32_t i = 0; i < buffers->mNumberBuffers; i++) {
    AudioBuffer *buffer = &buffers->mBuffers[i];
    if (!buffer->mData) continue;
    // 512 frames of two float channels call for 512 * 2 * 4 = 4096 bytes.
    uint64_t expected = static_cast<uint64_t>(frames) * buffer->mNumberChannels * SampleBytes(mode);
    bool stereo = i == 0 && buffer->mNumberChannels == 2;
    bool mono = i < 2 && buffer->mNumberChannels == 1;
    // With kAudioRenderNone this branch is always taken, so `interleaved` is not read and may be
    // null.
    if (mode == kAudioRenderNone || buffer->mDataByteSize != expected || !(stereo || mono)) {
      memset(buffer->mData, 0, buffer->mDataByteSize);
      continue;
    }
    // For three frames a mono buffer 1 reads samples 1, 3 and 5, the right channel; a stereo
    // buffer 0 reads 0 to 5 in order.
    uint32_t first = stereo ? 0 : i;
    uint32_t stride = stereo ? 1 : 2;
    uint32_t count = stereo ? frames * 2 : frames;
    if (mode == kAudioRenderFloat32) Convert<kAudioRenderFloat32>(interleaved, first, stride, count, buffer->mData);
    if (mode == kAudioRenderInt32) Convert<kAudioRenderInt32>(interleaved, first, stride, count, buffer->mData);
    if (mode == kAudioRenderInt16) Convert<kAudioRenderInt16>(interleaved, first, stride, count, buffer->mData);
  }
}
