/*
 * Moves patches between files or memory, the instance's slot (ui->patch) and the engine. A load
 * narrows step by step: PatchLoadFromFile bounds and reads the file, PatchLoadFromBuffer decodes
 * and checks the image, and PatchApplyImage swaps the sample and fills the slot. PatchApplyImage
 * and LoadBuiltIn both finish in PatchPublishParameters, which hands the values to the engine and
 * releases the instance mutex they took. Saving runs the other way: PatchSaveToPath prepares a
 * replacement file, PatchSaveToFile writes the image and sample reference into it, and the
 * replacement is committed only when both were written.
 */
#include "instance/patch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/dispatch.h"
#include "engine/engine_stream.h"
#include "host/platform.h"
#include "instance/patch_database.h"
#include "instance/patch_name.h"
#include "instance/patch_recent.h"
#include "instance/patch_source.h"
#include "instance/plugin.h"
#include "runtime/file_replace.h"
#include "runtime/settings.h"

namespace {

// Whether a sample reference this program can load starts at the stream's position: a byte 1 and the
// eight identifier bytes. Checked before the engine's reference is touched, so that a refused patch
// keeps its sample.
bool HasSampleReference(const MemoryStream *stream) {
  // The size test must come first: it keeps the read of the byte 1 inside the buffer.
  return stream->size - stream->position >= PATCH_SAMPLE_REFERENCE_SIZE && stream->data[stream->position] == 1;
}

void Message(MyPlugin *ui, bool show, const char *message) {
  if (show) DialogShowError(ui, message);
}

// The empty patch ("e") or the default patch, named "init", with the default sample.
void LoadBuiltIn(MyPlugin *ui, bool empty) {
  SynthInstance *instance = &ui->synth;
  pthread_mutex_lock(&instance->instanceMutex);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_CREATE, false, nullptr);
  // Clears the whole field first, since saving copies all PATCH_NAME_SIZE bytes and the tail of a
  // longer old name would otherwise end up in the file.
  memset(ui->patch.name, 0, PATCH_NAME_SIZE);
  strcpy(ui->patch.name, "init");
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    ui->patch.values[i] = empty ? parameterTable[i].defaultValue : parameterTable[i].initialValue;
  }
  PatchPublishParameters(ui, true);
}

bool IsSetting(const WideChar *value, WideChar only) { return value[0] == only && value[1] == 0; }

}  // namespace

void PatchPublishParameters(MyPlugin *ui, bool releaseInstanceMutex) {
  SynthInstance *instance = &ui->synth;
  // The reset request and the new values change under one lock, so a reader holding parameterMutex
  // never sees one without the other.
  pthread_mutex_lock(&parameterMutex);
  instance->pendingReset = 1;
  memcpy(instance->liveParameters, ui->patch.values, sizeof instance->liveParameters);
  pthread_mutex_unlock(&parameterMutex);
  if (releaseInstanceMutex) pthread_mutex_unlock(&instance->instanceMutex);
}

bool PatchApplyImage(MyPlugin *ui, const PatchImage *image, MemoryStream *reference) {
  SynthInstance *instance = &ui->synth;
  pthread_mutex_lock(&instance->instanceMutex);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  SynthStream stream = EngineStreamReader(reference);
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_READ, false, &stream);
  if (stream.error) {
    // Only a failed allocation gets here, as the reference was checked; the patch keeps a sample that
    // a later save can write.
    SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
    SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_CREATE, false, nullptr);
    pthread_mutex_unlock(&instance->instanceMutex);
    return false;
  }
  // The slot is written only after the sample was read, so the failure path above leaves name and
  // values as they were.
  memcpy(ui->patch.name, image->name, PATCH_NAME_SIZE);
  memcpy(ui->patch.values, image->values, sizeof ui->patch.values);
  PatchPublishParameters(ui, true);
  return true;
}

bool PatchLoadFromBuffer(MyPlugin *ui, MemoryStream *stream) {
  PatchPushRecent(ui);
  if (stream->size - stream->position < PATCH_IMAGE_SIZE) return false;
  PatchImage *image = (PatchImage *)malloc(sizeof(PatchImage));
  if (!image) return false;
  PatchImageDecode(stream->data + stream->position, image);
  // A cursor of its own, right behind the image: with the stream at 100 it starts at 100 +
  // PATCH_IMAGE_SIZE. The caller's stream takes over its position only on success.
  MemoryStream reference = {stream->data, stream->position + PATCH_IMAGE_SIZE, stream->size};
  bool ok = PatchImageIsSupported(image) && HasSampleReference(&reference);
  if (ok) {
    PatchStateSanitise(image);
    ok = PatchApplyImage(ui, image, &reference);
  }
  if (ok) stream->position = reference.position;
  free(image);
  return ok;
}

bool PatchLoadFromFile(MyPlugin *ui, FileHandle file, const WideChar *path, bool showErrors) {
  if (!FileIsValid(file)) {
    Message(ui, showErrors, kPatchMessageNotLoaded);
    return false;
  }
  uint64_t size = 0;
  uint8_t *bytes = nullptr;
  bool ok = false;
  if (!FileGetSize(file, &size)) {
    Message(ui, showErrors, kPatchMessageNotLoaded);
  } else if (size < PATCH_FILE_SIZE_MINIMUM || size > PATCH_FILE_SIZE_MAXIMUM) {
    Message(ui, showErrors, kPatchMessageUnsupported);
  } else if (!(bytes = (uint8_t *)malloc(size)) || !FileReadExact(file, bytes, size)) {
    Message(ui, showErrors, kPatchMessageNotLoaded);
  } else {
    MemoryStream stream = {bytes, 0, size};
    ok = PatchLoadFromBuffer(ui, &stream);
    if (!ok) Message(ui, showErrors, kPatchMessageUnsupported);
    // Without a path, as for the initial patch, the source keeps its value.
    if (ok && path) PatchSourceSetUserFile(ui, path);
  }
  // Null when the size was refused or the allocation failed, which free accepts. The handle is
  // valid from here up to the first check, so each of these outcomes closes it.
  free(bytes);
  FileClose(file);
  return ok;
}

void PatchLoadInitial(MyPlugin *ui) {
  WideChar *setting = SettingsGetString(kSettingCustomInitPatch, 0);
  bool empty = setting && IsSetting(setting, 'e');
  if (setting && !empty && !IsSetting(setting, '!')) {
    // PatchLoadFromFile turns an invalid handle into false, so a file that does not load ends in
    // the built-in patch below.
    bool loaded = PatchLoadFromFile(ui, FileOpenRead(setting), nullptr, false);
    if (loaded) {
      free(setting);
      return;
    }
  }
  free(setting);
  LoadBuiltIn(ui, empty);
}

bool PatchSaveToFile(MyPlugin *ui, FileHandle file, const WideChar *path, bool setName) {
  PatchImage *image = (PatchImage *)malloc(sizeof(PatchImage));
  uint8_t *bytes = (uint8_t *)malloc(PATCH_IMAGE_SIZE);
  // Empty from the start, so BufferFree below has a defined buffer even when nothing was encoded.
  ByteBuffer reference = {};
  bool ok = image && bytes;
  if (ok) {
    image->magic = PATCH_MAGIC;
    image->version = PATCH_VERSION;
    memcpy(image->name, ui->patch.name, PATCH_NAME_SIZE);
    memcpy(image->values, ui->patch.values, sizeof image->values);
    PatchImageEncode(image, bytes);
    // The image goes first and the reference directly after it, the layout PatchLoadFromBuffer
    // reads back.
    ok = FileWrite(file, bytes, PATCH_IMAGE_SIZE);
  }
  if (ok) {
    SynthStream stream = EngineStreamWriter(&reference);
    SynthDispatchMessage(&ui->synth, SYNTH_MESSAGE_SAMPLE_WRITE, false, &stream);
    ok = !stream.error && FileWrite(file, reference.data, reference.length);
  }
  BufferFree(&reference);
  free(bytes);
  free(image);
  if (!ok) {
    DialogShowError(ui, kPatchMessageNotWritten);
    return false;
  }
  if (setName) PatchSetNameFromPath(ui, path);
  return true;
}

bool PatchSaveToPath(MyPlugin *ui, const WideChar *path, bool setName) {
  FileReplacement replacement;
  if (!FileReplaceBegin(&replacement, path)) {
    DialogShowError(ui, kPatchMessageNotAccessedForSave);
    return false;
  }
  // The name is set only once the file is in place.
  if (!PatchSaveToFile(ui, replacement.handle, path, false)) {
    FileReplaceAbandon(&replacement);
    return false;
  }
  if (!FileReplaceCommit(&replacement)) {
    DialogShowError(ui, kPatchMessageNotWritten);
    return false;
  }
  if (setName) PatchSetNameFromPath(ui, path);
  // Comes after the commit because the entry is read from the file at `path`, which holds the new
  // patch only now.
  PatchDatabaseUpdateEntry(path);
  return true;
}

void PatchSaveFileChosen(MyPlugin *ui, void *setName, int file, const WideChar *path) {
  if (!FileIsValid(file)) {
    DialogShowError(ui, kPatchMessageNotAccessedForSave);
    return;
  }
  FileClose(file);
  // The pointer is only a flag: it is compared with null and not followed.
  PatchSaveToPath(ui, path, setName != nullptr);
}
