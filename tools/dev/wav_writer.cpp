/*
 * Streams stereo float samples to a WAV file whose length is declared up front. Begin writes the
 * complete header, Append adds samples in order, and Finish commits the replacement file or
 * abandons it. A write error is kept in the writer's failed flag and surfaces in Finish, so a
 * Begin that returned true must be followed by Finish.
 */
#include "tools/dev/wav_writer.h"

#include <cstdlib>
#include <cstring>

namespace {

void Put16(uint8_t *out, uint32_t value) {
  out[0] = (uint8_t)value;
  out[1] = (uint8_t)(value >> 8);
}

void Put32(uint8_t *out, uint32_t value) {
  for (int i = 0; i < 4; i++) out[i] = (uint8_t)(value >> (8 * i));
}

}  // namespace

bool WavWriterBegin(WavWriter *writer, const char *path, uint64_t frameCount, uint32_t sampleRate) {
  *writer = WavWriter{};
  if (frameCount > kWavWriterMaximumFrames) return false;
  uint64_t dataBytes = frameCount * 8;
  // RIFF header, "fmt " with the IEEE float format (3), "fact" with the frame count, then "data".
  uint8_t header[58];
  memcpy(header, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 58 - 8 = 50, plus 8 per frame. The
  // frame limit keeps this sum within 32 bits.
  Put32(header + 4, (uint32_t)(50 + dataBytes));
  memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 18);
  Put16(header + 20, 3);
  Put16(header + 22, 2);
  Put32(header + 24, sampleRate);
  Put32(header + 28, sampleRate * 8);
  Put16(header + 32, 8);
  Put16(header + 34, 32);
  Put16(header + 36, 0);
  memcpy(header + 38, "fact", 4);
  Put32(header + 42, 4);
  Put32(header + 46, (uint32_t)frameCount);
  memcpy(header + 50, "data", 4);
  Put32(header + 54, (uint32_t)dataBytes);

  WideChar *widePath = WideStringFromBytes(path, -1);
  bool begun = widePath && FileReplaceBegin(&writer->file, widePath);
  free(widePath);
  if (!begun) return false;
  writer->frameCount = frameCount;
  writer->failed = !FileWrite(writer->file.handle, header, sizeof header);
  return true;
}

void WavWriterAppend(WavWriter *writer, const float *frames, uint64_t frameCount) {
  uint8_t bytes[4096];
  uint64_t total = frameCount * 2;
  for (uint64_t done = 0; !writer->failed && done < total;) {
    // Counts in samples, two per frame, and converts up to 1024 at a time: 1500 frames go out as
    // 1024, 1024 and 952 samples.
    uint64_t count = total - done < sizeof bytes / 4 ? total - done : sizeof bytes / 4;
    for (uint64_t i = 0; i < count; i++) {
      uint32_t bits;
      memcpy(&bits, &frames[done + i], 4);
      Put32(bytes + 4 * i, bits);
    }
    writer->failed = !FileWrite(writer->file.handle, bytes, count * 4);
    done += count;
  }
  writer->written += frameCount;
}

bool WavWriterFinish(WavWriter *writer) {
  // The header is not rewritten at the end, so too many frames are refused just like too few.
  if (writer->failed || writer->written != writer->frameCount) {
    FileReplaceAbandon(&writer->file);
    return false;
  }
  return FileReplaceCommit(&writer->file);
}
