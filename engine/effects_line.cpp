/*
 * Owns the heap storage behind a ring of samples: sizing, clearing and release.
 */
#include "engine/effects_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool EffectsLineSetLength(EffectsLine *line, int64_t length, int64_t reserve) {
  // An unchanged length keeps contents and position, so a call per sub-block does not cut the
  // tail.
  if (line->data && line->length == length) return true;
  if (length < 1 || length > kEffectsLineMaxLength) return false;
  if (!line->data || length > line->capacity) {
    // At least doubling makes a creeping length reallocate rarely: capacity 1000 asked for 1001
    // becomes 2000.
    int64_t capacity = std::max({length, reserve, int64_t(line->data ? line->capacity : 0) * 2});
    capacity = std::min(capacity, kEffectsLineMaxLength);
    float *data = static_cast<float *>(malloc(size_t(capacity) * sizeof(float)));
    if (!data) return false;
    // Freed only once the new block exists, so a failed allocation leaves the old line intact.
    free(line->data);
    line->data = data;
    line->capacity = int32_t(capacity);
  }
  memset(line->data, 0, size_t(length) * sizeof(float));
  line->length = int32_t(length);
  line->position = 0;
  return true;
}

void EffectsLineFree(EffectsLine *line) {
  free(line->data);
  line->data = nullptr;
  line->length = 0;
  line->position = 0;
  line->capacity = 0;
}

void EffectsLineClear(EffectsLine *line) {
  if (line->data) memset(line->data, 0, size_t(line->length) * sizeof(float));
  line->position = 0;
}
