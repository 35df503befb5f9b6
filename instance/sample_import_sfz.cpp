// The SFZ branch of an import: the import state for the script's run, the five host functions that
// read the script's arguments and hand them to the zone work, and the verdict after the run.
#include <cstdlib>
#include <cstring>

#include "instance/sample_import.h"
#include "runtime/sample_import_sfz.h"
#include "script/host.h"
#include "script/sfz_import.h"

namespace {

const char *const kImportSFZFormat = "The file is not in the standard SFZ format. (SC)";

bool SFZHostGetDataToImport(ExecutionContext *context) {
  ScriptReturnString(context, (const char *)sampleSFZImport.bytes, sampleSFZImport.length);
  return true;
}

bool SFZHostSetErrorMessage(ExecutionContext *context) {
  const char *text;
  size_t length;
  if (!ScriptParametersRead(context, "S", &text, &length)) return false;
  SampleSFZSetErrorMessage(text, length);
  return true;
}

bool SFZHostImportSampleZone(ExecutionContext *context) {
  const char *path;
  size_t pathLength;
  double minimumVelocity, maximumVelocity, minimumPitch, maximumPitch, dBGain;
  int64_t rootNote, startPoint, endPoint, loopStartPoint, loopEndPoint;
  bool disablePitchKeyTrack;
  if (!ScriptParametersRead(context, "SFFFFIFIIIIb", &path, &pathLength, &minimumVelocity, &maximumVelocity,
                            &minimumPitch, &maximumPitch, &rootNote, &dBGain, &startPoint, &endPoint,
                            &loopStartPoint, &loopEndPoint, &disablePitchKeyTrack)) {
    return false;
  }
  bool imported = SampleSFZImportZone(path, pathLength, (float)minimumVelocity, (float)maximumVelocity,
                                      (float)minimumPitch, (float)maximumPitch, rootNote, dBGain, startPoint, endPoint,
                                      loopStartPoint, loopEndPoint, disablePitchKeyTrack);
  // A zone that was not imported reaches the script as 0, while this function still returns true.
  ScriptReturnInt(context, imported);
  return true;
}

bool SFZHostIsSamplePresent(ExecutionContext *context) {
  const char *path;
  size_t length;
  if (!ScriptParametersRead(context, "S", &path, &length)) return false;
  ScriptReturnInt(context, SampleSFZIsSamplePresent(path, length));
  return true;
}

bool SFZHostGetFirstSubFolder(ExecutionContext *context) {
  const char *path;
  size_t length;
  if (!ScriptParametersRead(context, "S", &path, &length)) return false;
  // Heap memory owned here, freed once the result has been handed over; without a name the
  // function returns false.
  char *name = SampleSFZFirstSubFolder(path, length);
  if (!name) return false;
  ScriptReturnString(context, name, strlen(name));
  free(name);
  return true;
}

}  // namespace

const char *SampleImportSFZ(const uint8_t *bytes, uint64_t length, int rootKey, int importFile,
                            uint64_t *runningHash, const WideChar *sfzFolder) {
  // Entry i names entry i of `functions`, so both lists must keep the same order, and their length
  // is the 5 given to ScriptExecute.
  static const char *const names[] = {"SampleDatabaseGetDataToImport", "SampleDatabaseSetErrorMessage",
                                      "SampleDatabaseImportSampleZone", "SampleDatabaseIsSamplePresent",
                                      "SampleDatabaseGetFirstSubFolder"};
  static const ScriptHostFunction functions[] = {SFZHostGetDataToImport, SFZHostSetErrorMessage,
                                                 SFZHostImportSampleZone, SFZHostIsSamplePresent,
                                                 SFZHostGetFirstSubFolder};
  // Resolved paths are appended to the folder without a separator, so it must end in '/'.
  size_t folderLength = sfzFolder ? WideStringLength(sfzFolder) : 0;
  // Two spare cells, one for a '/' and one for the terminator: "/a/b" with 4 characters gets 6.
  WideChar *folder = (WideChar *)malloc((folderLength + 2) * sizeof(WideChar));
  if (!folder) return kImportSFZFormat;
  WideStringCopy(folder, sfzFolder ? sfzFolder : U"");
  // An empty folder stays empty, since a '/' there would turn the relative "kick.wav" into
  // "/kick.wav".
  if (folderLength > 0 && folder[folderLength - 1] != '/') WideStringAppend(folder, U"/");

  // The host functions receive only the script's context, so the import's inputs and results pass
  // through this shared state. A nested import would overwrite it.
  sampleSFZImport = {};
  sampleSFZImport.bytes = bytes;
  sampleSFZImport.length = length;
  sampleSFZImport.importFile = importFile;
  sampleSFZImport.rootKey = rootKey;
  sampleSFZImport.runningHash = *runningHash;
  sampleSFZImport.folder = folder;
  bool scriptFailed = ScriptExecute(kScriptSFZImport, functions, names, 5, 0);
  // The results are copied out before the shared state is cleared, so that it keeps no pointer to
  // `folder`, freed next, or to the caller's bytes.
  SampleSFZImportState state = sampleSFZImport;
  sampleSFZImport = {};
  free(folder);
  // ScriptExecute answers true on failure. A message set during the run refuses the import even
  // when the script finished, and wins over the general one.
  if (scriptFailed || state.failed || state.message) return state.message ? state.message : kImportSFZFormat;
  // A run that ended well but produced no zone is refused too. The caller's hash is updated only
  // past this point.
  if (state.zoneCount == 0) return kImportSFZFormat;
  *runningHash = state.runningHash;
  return nullptr;
}
