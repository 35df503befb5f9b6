// What the engine publishes for the editor, and the transfer record of engine messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/parameters.h"

constexpr int STATUS_PICTURE_SIZE = 128;

enum SampleStatus : int32_t {
  SAMPLE_STATUS_NONE = 0,
  SAMPLE_STATUS_LOADING = 1,
  SAMPLE_STATUS_ERROR = 2,
  SAMPLE_STATUS_READY = 3,
};

// Filled by the audio thread, read by the editor without a lock. The pictures and scopes may be read
// torn, which only affects the display; the counters and flags are read and written only through
// StatusGet and StatusSet, relaxed atomic accesses, so that they never form a data race. (They are
// plain fields accessed atomically rather than std::atomic, whose inline helpers would break the
// engine's per-variant symbol rule.)
struct SynthStatus {
  float sourcePictures[4][STATUS_PICTURE_SIZE];  // one cycle of oscillator 1, 2, 3 and the sampler
  float preEffectScope[2][STATUS_PICTURE_SIZE];  // left, right; the voice mix x 0.3
  float postEffectScope[2][STATUS_PICTURE_SIZE];
  float displayCurve[STATUS_PICTURE_SIZE];
  float modulationDisplay[PARAMETER_COUNT];      // modulated minus unmodulated value per parameter
  int32_t voiceCount;           // 1 when Master Mono is on and there are more
  uint8_t voicesActive;
  uint8_t scopeCapture;         // set by the host to have the pictures filled
  uint8_t idle;
  uint8_t tuningConnected;
  int32_t sampleStatus;         // SampleStatus
  uint64_t importMarker;        // target slot + 1 while the import page is open
  uint64_t importRootKey;
};

// Static: this header is shared with the per-variant engine code (see engine/CMakeLists.txt).
template <typename T>
static inline T StatusGet(const T &field) {
  return __atomic_load_n(&field, __ATOMIC_RELAXED);
}

template <typename T, typename V>
static inline void StatusSet(T &field, V value) {
  __atomic_store_n(&field, (T)value, __ATOMIC_RELAXED);
}

struct MemoryStream;
struct SynthInstance;

// The record handed to engine messages. The functions return success. For message "F" the first
// field carries the source MemoryStream and the second receives the new SynthInstance.
struct SynthStream {
  union {
    bool (*write)(void *user, const void *buffer, size_t length);
    MemoryStream *source;
  };
  union {
    bool (*read)(void *user, void *buffer, size_t length);
    SynthInstance *created;
  };
  void *user;
  uint8_t error;
};
