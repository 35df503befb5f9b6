// Engine messages: the patch's sample reference and the render state's life.
#include <stdlib.h>
#include <string.h>

#include "engine/dsp/effects.h"
#include "engine/dsp/render.h"
#include "engine/sample_store.h"
#include "runtime/buffer.h"

namespace ENGINE_NS {

namespace {

constexpr uint64_t DEFAULT_SAMPLE_IDENTIFIER = 0x93BDEE399AF80BD6ull;

void SampleReferenceFree(SynthInstance *instance) {
  free(instance->sampleReference);
  instance->sampleReference = nullptr;
}

void SampleReferenceCreate(SynthInstance *instance, uint64_t identifier) {
  SampleReferenceFree(instance);
  instance->sampleReference = (uint64_t *)malloc(sizeof(uint64_t));
  if (instance->sampleReference) *instance->sampleReference = identifier;
}

void SampleReferenceWrite(SynthInstance *instance, SynthStream *stream) {
  uint8_t bytes[9] = {0};
  size_t length = 1;
  if (instance->sampleReference) {
    uint64_t identifier = *instance->sampleReference;
    bytes[0] = 1;
    for (int i = 0; i < 8; i++) bytes[1 + i] = (uint8_t)(identifier >> (8 * i));
    length = 9;
  }
  stream->error = !stream->write(stream->user, bytes, length);
}

// Repeats the sample store update, joining the loader between attempts, until the sample is in place.
void WaitForSample(SynthInstance *instance) {
  while (!SampleStoreUpdate(instance)) SampleLoaderJoin(instance);
}

void SampleReferenceRead(SynthInstance *instance, bool wait, SynthStream *stream) {
  SampleReferenceFree(instance);
  stream->error = 1;
  uint8_t hasSample = 0;
  if (!stream->read(stream->user, &hasSample, 1) || hasSample != 1) return;
  uint8_t bytes[8];
  if (!stream->read(stream->user, bytes, 8)) return;
  uint64_t identifier = 0;
  for (int i = 0; i < 8; i++) identifier |= (uint64_t)bytes[i] << (8 * i);
  SampleReferenceCreate(instance, identifier);
  if (!instance->sampleReference) return;
  stream->error = 0;
  if (wait) WaitForSample(instance);
}

void RenderStateFree(SynthInstance *instance) {
  if (SynthVoiceState *state = instance->renderState) {
    SynthRenderStateReset(state, true);
    free(state);
    instance->renderState = nullptr;
  }
  SampleLoaderDestroy(instance);
}

// The render state's memory image, without the addresses it holds: pointers are written as 0 and
// nothing they point to is written.
void RenderStateWrite(SynthInstance *instance, SynthStream *stream) {
  const SynthVoiceState *state = instance->renderState;
  if (!state) return;
  SynthVoiceState *image = (SynthVoiceState *)malloc(sizeof *image);
  if (!image) {
    stream->error = 1;
    return;
  }
  memcpy(image, state, sizeof *image);
  for (SynthVoice &voice : image->voices) voice.note = nullptr;
  image->sample.zones = nullptr;
  image->playingZone = nullptr;
  for (DelayLine &line : image->delay.lines) line.data = nullptr;
  for (DelayLine &line : image->reverb.predelay) line.data = nullptr;
  for (DelayLine &line : image->reverb.reverb.lines) line.data = nullptr;
  stream->error = !stream->write(stream->user, image, sizeof *image);
  free(image);
}

constexpr uint64_t PATCH_MAGIC = 0xcd4e45aee0664b82ull;
constexpr uint64_t PATCH_VERSION = 23;
constexpr size_t PATCH_IMAGE_SIZE = 16120;
constexpr size_t PATCH_VALUES_OFFSET = 116;

uint64_t LittleEndian64(const uint8_t *bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 8; i++) value |= (uint64_t)bytes[i] << (8 * i);
  return value;
}

float LittleEndianFloat(const uint8_t *bytes) {
  uint32_t bits = (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
  float value;
  memcpy(&value, &bits, 4);
  return value;
}

bool MemoryStreamReadFunction(void *user, void *buffer, size_t length) {
  return MemoryStreamRead((MemoryStream *)user, buffer, length);
}

// The parameters of a patch image, checked and repaired as a patch load does: the patch magic and
// a version up to 23; NaN and infinities become 0; files before version 5 get neutral sequence steps;
// every value is clamped into [0, 1].
bool PatchImageParameters(const uint8_t *image, float *parameters) {
  uint64_t version = LittleEndian64(image + 8);
  if (LittleEndian64(image) != PATCH_MAGIC || version > PATCH_VERSION) return false;
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    float value = LittleEndianFloat(image + PATCH_VALUES_OFFSET + 4 * i);
    if (value != value || value - value != 0.0f) value = 0.0f;
    if (version < 5 && i >= P_Seq1Pit && i <= P_Seq16Pit) value = 0.5f;
    if (version < 5 && i >= P_Seq1Sty && i <= P_Seq16Sty) value = 0.3f;
    parameters[i] = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  }
  return true;
}

void StandaloneDestroy(SynthInstance *instance) {
  SynthHandleMessage(instance, 'C', false, nullptr);
  SampleReferenceFree(instance);
  pthread_mutex_destroy(&instance->instanceMutex);
  free(instance->status);
  free(instance);
}

// A stand-alone instance from a patch image and the sample reference that follows it.
SynthInstance *StandaloneCreate(MemoryStream *source) {
  uint8_t *image = (uint8_t *)malloc(PATCH_IMAGE_SIZE);
  SynthInstance *instance = (SynthInstance *)calloc(1, sizeof(SynthInstance));
  SynthStatus *status = (SynthStatus *)calloc(1, sizeof(SynthStatus));
  bool ok = image && instance && status && source && MemoryStreamRead(source, image, PATCH_IMAGE_SIZE) &&
            PatchImageParameters(image, instance->renderParameters);
  free(image);
  if (!ok) {
    free(instance);
    free(status);
    return nullptr;
  }
  memcpy(instance->liveParameters, instance->renderParameters, sizeof instance->liveParameters);
  instance->status = status;
  pthread_mutex_init(&instance->instanceMutex, nullptr);
  SynthHandleMessage(instance, '>', false, nullptr);
  SynthStream stream = {};
  stream.read = MemoryStreamReadFunction;
  stream.user = source;
  SynthHandleMessage(instance, 'A', true, &stream);
  if (stream.error) {
    StandaloneDestroy(instance);
    return nullptr;
  }
  SynthHandleMessage(instance, 'B', false, nullptr);
  return instance;
}

}  // namespace

int SynthHandleMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream) {
  switch (opcode) {
    case '>':
      SampleReferenceCreate(instance, DEFAULT_SAMPLE_IDENTIFIER);
      break;
    case '?':
      SampleReferenceFree(instance);
      break;
    case '@':
      if (stream) SampleReferenceWrite(instance, stream);
      break;
    case 'A':
      if (stream) {
        SampleReferenceRead(instance, flag, stream);
      } else {
        SampleReferenceFree(instance);
      }
      break;
    case 'B':
      break;
    case 'C':
      RenderStateFree(instance);
      break;
    case 'D':
      WaitForSample(instance);
      break;
    case 'E':
      if (stream) RenderStateWrite(instance, stream);
      break;
    case 'F':
      if (stream) {
        SynthInstance *created = StandaloneCreate(stream->source);
        stream->created = created;
        stream->error = created == nullptr;
      }
      break;
    case 'G':
      StandaloneDestroy(instance);
      break;
    default:
      // An opcode this engine does not know is a failure the caller can see.
      if (stream) stream->error = 1;
      break;
  }
  return 0;
}

}  // namespace ENGINE_NS
