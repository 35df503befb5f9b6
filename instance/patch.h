// The current patch: loading a patch from memory, from a file or as the initial patch, saving it, and
// handing its values to the engine.
//
// Locks: a load takes the instance mutex only while it exchanges the patch's sample reference and
// copies the patch into the slot, and inside it the parameter mutex for the copy into the live
// parameters; file reading and every check happen before, so the render step waits a few microseconds
// at most. The order is always instance mutex, then parameter mutex. Everything here runs on the UI
// thread.
//
// A patch that is refused changes nothing: not the slot, not the live parameters, not the sample.
// Saving writes a temporary file next to the patch file and renames it over it, so a failed save
// leaves the old file as it was.
#pragma once

#include <cstdint>

#include "engine/patch_image.h"
#include "runtime/buffer.h"
#include "runtime/file.h"
#include "runtime/wide_string.h"

struct MyPlugin;

constexpr const char *kPatchMessageNotLoaded = "The selected file could not be accessed. The patch was not loaded.";
constexpr const char *kPatchMessageUnsupported = "The selected file did not contain a supported patch.";
constexpr const char *kPatchMessageNotAccessedForSave =
    "The selected file could not be accessed. The patch was not saved.";
constexpr const char *kPatchMessageNotWritten = "The selected file could not be written. The patch was not saved.";

// Loads the patch image at the stream's position and the sample reference after it. First pushes the
// current patch to the recent list, whatever follows. False, with nothing else changed, when fewer
// than 16,120 bytes remain, the magic or version is not supported or no sample reference (a byte 1
// and 8 identifier bytes) follows; the stream then has not moved. On success the stream is past the
// sample reference.
bool PatchLoadFromBuffer(MyPlugin *ui, MemoryStream *stream);

// Loads a whole patch file from `file`, which it closes when valid. On success with a `path` the
// patch's source becomes that path. Messages go through DialogShowError only when `showErrors`.
bool PatchLoadFromFile(MyPlugin *ui, FileHandle file, const WideChar *path, bool showErrors);

// Gives the slot the patch the setting "CustomInitPatch" names: "e" the empty patch (parameter
// defaults), "!" or no setting the default patch (initial-patch values), anything else a patch file,
// falling back to the default patch without a message when it does not load. The empty and default
// patches are named "init" and get the default sample. The patch's source is not changed.
void PatchLoadInitial(MyPlugin *ui);

// The loaded part of a patch load, under the instance mutex: exchanges the sample reference for the
// one `reference` holds, copies the sanitised image into the slot and publishes the parameters. False
// only when the reference cannot be read (the patch then gets the default sample and the slot stays).
bool PatchApplyImage(MyPlugin *ui, const PatchImage *image, MemoryStream *reference);

// Writes the current patch into `file` (open for writing): the image, then the sample reference. A
// short write shows "...could not be written..." and gives false. With `setName` the patch is then
// named after `path` by the user-file rule; the file holds the name the patch had before. The caller
// closes the file.
bool PatchSaveToFile(MyPlugin *ui, FileHandle file, const WideChar *path, bool setName);

// Saves the current patch as `path` through runtime/file_replace.h (a unique temporary file beside it,
// renamed over it; a target that is not a regular file, or a link to one, is refused as "could not be
// accessed"). On any failure the temporary file is removed, the old file and the name stay, the message is
// shown and the result is false. A saved file's entry of the patch database is then read again
// (PatchDatabaseUpdateEntry).
bool PatchSaveToPath(MyPlugin *ui, const WideChar *path, bool setName);

// The save dialog's callback; the user value is the set-name flag. The dialog's handle only tells that
// the chosen file can be written: the patch is saved through a temporary file (PatchSaveToPath).
void PatchSaveFileChosen(MyPlugin *ui, void *setName, int file, const WideChar *path);

// Copies the slot's 185 parameters into the live array and requests an engine reset, under the
// parameter mutex; then, when asked, releases the instance mutex that the caller holds.
void PatchPublishParameters(MyPlugin *ui, bool releaseInstanceMutex);

// Loads the factory patch of file-table row `row` from the resource pack: its bytes through
// PatchLoadFromBuffer, then the source becomes that row's pack path and the patch is named by the
// factory rule. False, with nothing changed (not the name either), for a row that is not a patch the
// pack holds or a load that is refused.
bool PatchLoadFactory(MyPlugin *ui, uint64_t row);

// Opens the file at `path` read-only and loads it with PatchLoadFromFile (source set to `path`).
// The name is left to the caller, as after PatchLoadFromFile.
bool PatchLoadFromPath(MyPlugin *ui, const WideChar *path, bool showErrors);
