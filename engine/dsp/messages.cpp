// Engine messages: the patch's sample reference and the render state's life.
#include <stdlib.h>
#include <string.h>

#include "engine/dispatch.h"
#include "engine/dsp/effects.h"
#include "engine/dsp/render.h"
#include "engine/patch_image.h"
#include "engine/sample_store.h"
#include "runtime/buffer.h"

namespace ENGINE_NS {

namespace {

constexpr uint64_t DEFAULT_SAMPLE_IDENTIFIER = 0x93BDEE399AF80BD6ull;

// Clearing the pointer lets this run again, or ahead of a create, without freeing the same memory
// twice.
void SampleReferenceFree(SynthInstance *instance) {
  free(instance->sampleReference);
  instance->sampleReference = nullptr;
}

// Replaces any earlier reference. If the allocation fails the instance is left with none, which
// SampleReferenceRead checks for afterwards.
void SampleReferenceCreate(SynthInstance *instance, uint64_t identifier) {
  SampleReferenceFree(instance);
  instance->sampleReference = (uint64_t *)malloc(sizeof(uint64_t));
  if (instance->sampleReference) *instance->sampleReference = identifier;
}

// Writes a flag byte of 1 and the identifier, lowest byte first, or a single 0 byte when there is
// no reference. The default identifier goes out as 01 D6 0B F8 9A 39 EE BD 93. The shifts fix the
// byte order whatever the processor's own.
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

// The old reference is dropped before anything is read, so a failed read leaves the instance with
// none. The error is set up front and cleared once the new reference exists, which makes every
// early return a failure, including a flag byte other than 1.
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

// The reset and EffectsFree work on the state, so both come before its memory is released. The
// sample loader is destroyed even when there was no render state.
void RenderStateFree(SynthInstance *instance) {
  if (SynthVoiceState *state = instance->renderState) {
    SynthRenderStateReset(state, true);
    EffectsFree(state);
    free(state);
    instance->renderState = nullptr;
  }
  SampleLoaderDestroy(instance);
}

// The render state's memory image, without the addresses it holds: pointers are written as 0 and
// nothing they point to is written.
void RenderStateWrite(SynthInstance *instance, SynthStream *stream) {
  const SynthVoiceState *state = instance->renderState;
  // Without a render state nothing is written and the stream's error keeps its earlier value.
  if (!state) return;
  SynthVoiceState *image = (SynthVoiceState *)malloc(sizeof *image);
  if (!image) {
    stream->error = 1;
    return;
  }
  // The pointers are cleared in a copy because the live state still needs its own. A pointer added
  // to SynthVoiceState needs clearing below too, or its address ends up in the stream.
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

// Adapts MemoryStreamRead to the read callback of SynthStream, whose `user` must then be a
// MemoryStream.
bool MemoryStreamReadFunction(void *user, void *buffer, size_t length) {
  return MemoryStreamRead((MemoryStream *)user, buffer, length);
}

// The parameters of a patch image, checked and repaired as every patch load does.
bool PatchImageParameters(const uint8_t *bytes, float *parameters) {
  PatchImage *image = (PatchImage *)malloc(sizeof(PatchImage));
  if (!image) return false;
  PatchImageDecode(bytes, image);
  bool ok = PatchImageIsSupported(image);
  // `parameters` is written only for a supported image, and after the repair, so the caller gets
  // the repaired values.
  if (ok) {
    PatchStateSanitise(image);
    memcpy(parameters, image->values, PARAMETER_COUNT * sizeof(float));
  }
  free(image);
  return ok;
}

// The instance goes last, since the steps before it still reach their data through it. Its pointer
// is invalid once this returns.
void StandaloneDestroy(SynthInstance *instance) {
  SynthHandleMessage(instance, SYNTH_MESSAGE_RENDER_STATE_FREE, false, nullptr);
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
  // The chain stops at the first failure, so nothing is read from the source unless all three
  // allocations succeeded.
  bool ok = image && instance && status && source && MemoryStreamRead(source, image, PATCH_IMAGE_SIZE) &&
            PatchImageParameters(image, instance->renderParameters);
  free(image);
  if (!ok) {
    // No mutex, reference or loader exists yet, so plain frees are enough here; failures after the
    // mutex is initialised go through StandaloneDestroy.
    free(instance);
    free(status);
    return nullptr;
  }
  memcpy(instance->liveParameters, instance->renderParameters, sizeof instance->liveParameters);
  instance->status = status;
  pthread_mutex_init(&instance->instanceMutex, nullptr);
  SynthHandleMessage(instance, SYNTH_MESSAGE_SAMPLE_CREATE, false, nullptr);
  SynthStream stream = {};
  stream.read = MemoryStreamReadFunction;
  stream.user = source;
  // This read replaces the default reference made just above. The true flag makes it block until
  // the sample is in place, so an instance that is returned has its sample ready.
  SynthHandleMessage(instance, SYNTH_MESSAGE_SAMPLE_READ, true, &stream);
  if (stream.error) {
    StandaloneDestroy(instance);
    return nullptr;
  }
  SynthHandleMessage(instance, SYNTH_MESSAGE_NONE, false, nullptr);
  return instance;
}

}  // namespace

// The result is 0 for every opcode, so failures are reported through stream->error, and a call
// without a stream cannot report one. Stream opcodes given a null stream do nothing, except
// SAMPLE_READ.
int SynthHandleMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream) {
  switch (opcode) {
    case SYNTH_MESSAGE_SAMPLE_CREATE:
      SampleReferenceCreate(instance, DEFAULT_SAMPLE_IDENTIFIER);
      break;
    case SYNTH_MESSAGE_SAMPLE_FREE:
      SampleReferenceFree(instance);
      break;
    case SYNTH_MESSAGE_SAMPLE_WRITE:
      if (stream) SampleReferenceWrite(instance, stream);
      break;
    case SYNTH_MESSAGE_SAMPLE_READ:
      if (stream) {
        SampleReferenceRead(instance, flag, stream);
      } else {
        // A read with nothing to read from means no sample: the reference is removed.
        SampleReferenceFree(instance);
      }
      break;
    case SYNTH_MESSAGE_NONE:
      break;
    case SYNTH_MESSAGE_RENDER_STATE_FREE:
      RenderStateFree(instance);
      break;
    case SYNTH_MESSAGE_SAMPLE_WAIT:
      WaitForSample(instance);
      break;
    case SYNTH_MESSAGE_RENDER_STATE_WRITE:
      if (stream) RenderStateWrite(instance, stream);
      break;
    case SYNTH_MESSAGE_STANDALONE_CREATE:
      if (stream) {
        // `instance` plays no part here. The caller receives the new instance in stream->created
        // and releases it with SYNTH_MESSAGE_STANDALONE_DESTROY.
        SynthInstance *created = StandaloneCreate(stream->source);
        stream->created = created;
        stream->error = created == nullptr;
      }
      break;
    case SYNTH_MESSAGE_STANDALONE_DESTROY:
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
