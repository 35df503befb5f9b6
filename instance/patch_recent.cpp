/*
 * Saves the current patch as a block of bytes and restores it later. A push builds the whole entry
 * before it touches the list; a load checks and copies the stored entry, pushes the current patch,
 * then replaces name, values and sample under the instance mutex.
 */
#include "instance/patch_recent.h"

#include <cstdlib>
#include <cstring>

#include "engine/dispatch.h"
#include "engine/engine_stream.h"
#include "instance/patch.h"
#include "instance/plugin.h"

namespace {

// Goes through the bits of each float so that the stored order is lowest byte first on any host;
// ReadValues reverses it.
bool AppendValues(ByteBuffer *entry, const float *values) {
  uint8_t bytes[RECENT_PATCH_VALUES_SIZE];
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    uint32_t bits;
    memcpy(&bits, &values[i], 4);
    for (int b = 0; b < 4; b++) bytes[4 * i + b] = (uint8_t)(bits >> (8 * b));
  }
  return BufferAppend(entry, bytes, sizeof bytes);
}

void ReadValues(const uint8_t *bytes, float *values) {
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    const uint8_t *p = bytes + 4 * i;
    uint32_t bits = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    memcpy(&values[i], &bits, 4);
  }
}

}  // namespace

void PatchPushRecent(MyPlugin *ui) {
  ByteBuffer entry = {};
  size_t nameLength = strnlen(ui->patch.name, PATCH_NAME_SIZE - 1);
  bool ok = BufferAppend(&entry, ui->patch.name, nameLength) && BufferAppend(&entry, "", 1) &&
            AppendValues(&entry, ui->patch.values);
  if (ok) {
    SynthStream stream = EngineStreamWriter(&entry);
    SynthDispatchMessage(&ui->synth, SYNTH_MESSAGE_SAMPLE_WRITE, false, &stream);
    ok = !stream.error;
  }
  if (!ok) {
    BufferFree(&entry);
    return;
  }
  RecentPatch *recent = ui->recentPatches;
  // The last entry is freed before the move overwrites it. After the move slots 0 and 1 refer to
  // the same block, so slot 0 is overwritten and must not be freed.
  BufferFree(&recent[RECENT_PATCH_COUNT - 1]);
  memmove(&recent[1], &recent[0], (RECENT_PATCH_COUNT - 1) * sizeof recent[0]);
  recent[0] = entry;
}

bool PatchLoadRecent(MyPlugin *ui, int index) {
  if (index < 0 || index >= RECENT_PATCH_COUNT || ui->recentPatches[index].length == 0) return false;
  // The push below moves and may drop this entry, so the load works on a copy.
  const RecentPatch &stored = ui->recentPatches[index];
  uint64_t length = stored.length;
  uint8_t *copy = (uint8_t *)malloc(length);
  if (!copy) return false;
  memcpy(copy, stored.data, length);
  // The search stays within the name buffer's size, so a zero found here also proves that the name
  // fits. It comes before the push, so a malformed entry leaves the list unchanged.
  const uint8_t *zero = (const uint8_t *)memchr(copy, 0, length < PATCH_NAME_SIZE ? length : PATCH_NAME_SIZE);
  if (!zero) {
    free(copy);
    return false;
  }
  PatchPushRecent(ui);

  SynthInstance *instance = &ui->synth;
  uint64_t position = (uint64_t)(zero - copy) + 1;
  pthread_mutex_lock(&instance->instanceMutex);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  memset(ui->patch.name, 0, PATCH_NAME_SIZE);
  memcpy(ui->patch.name, copy, position);
  // With too few bytes the current values stay and `position` does not move, so the sample read
  // starts right after the name.
  if (length - position >= RECENT_PATCH_VALUES_SIZE) {
    ReadValues(copy + position, ui->patch.values);
    position += RECENT_PATCH_VALUES_SIZE;
  }
  MemoryStream rest = {copy, position, length};
  SynthStream stream = EngineStreamReader(&rest);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_READ, false, &stream);
  // An entry without a readable reference (the patch had no sample) still leaves the patch a sample,
  // or a later save would write a file that no load accepts.
  if (stream.error) SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_CREATE, false, nullptr);
  PatchPublishParameters(ui, true);
  free(copy);
  return true;
}
