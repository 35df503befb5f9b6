/*
 * Sizes and frees the memory behind the delay lines. A length change clears the samples and
 * restarts at position 0, and the block is reused while it is large enough.
 */
#include "engine/dsp/effects_line.h"

#include <stdlib.h>
#include <string.h>

namespace ENGINE_NS {

bool DelayLineSetLength(DelayLine *line, int64_t length, int64_t reserve) {
  // The range comes first: a silenced line has length 0 and must not pass as already made.
  if (length < 1 || length > DELAY_LINE_MAX_LENGTH) return false;
  if (line->data && line->length == length) return true;
  if (!line->data || length > line->capacity) {
    int64_t capacity = length;
    if (reserve > capacity) capacity = reserve;
    // With capacity 1000, length 1200 and no reserve, the new block holds 2000 samples.
    if (line->data && 2 * int64_t(line->capacity) > capacity) capacity = 2 * int64_t(line->capacity);
    if (capacity > DELAY_LINE_MAX_LENGTH) capacity = DELAY_LINE_MAX_LENGTH;
    float *data = (float *)malloc(size_t(capacity) * sizeof(float));
    if (!data) return false;
    // The old block is freed after the new one exists, so a failed allocation leaves the line
    // usable.
    free(line->data);
    line->data = data;
    line->capacity = int32_t(capacity);
  }
  memset(line->data, 0, size_t(length) * sizeof(float));
  line->length = int32_t(length);
  line->position = 0;
  return true;
}

void DelayLineFree(DelayLine *line) {
  free(line->data);
  line->data = nullptr;
  line->length = 0;
  line->position = 0;
  line->capacity = 0;
}

}  // namespace ENGINE_NS
