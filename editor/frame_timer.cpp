// The refresh tick, the patch-step requests of the MIDI input and the bank worker's end
// (editor/frame.h).
#include <cstdlib>

#include "editor/editor.h"
#include "editor/frame.h"
#include "engine/status.h"
#include "host/platform.h"
#include "runtime/sample_database.h"

namespace {

// Takes a request byte set by the MIDI input, once per setting.
bool TakeRequest(std::atomic<uint8_t> &request) {
  uint8_t expected = 1;
  return request.compare_exchange_strong(expected, 0);
}

bool ControllerWaits(MyPlugin *ui) {
  return ui->midiLearnAction.load() != MIDI_LEARN_NONE && ui->learnedController.load() != 0;
}

bool StepRequestedPatches(MyPlugin *ui) {
  bool stepped = false;
  if (TakeRequest(ui->priorPatchRequest)) {
    PatchStep(ui, false);
    stepped = true;
  }
  if (TakeRequest(ui->nextPatchRequest)) {
    PatchStep(ui, true);
    stepped = true;
  }
  return stepped;
}

}  // namespace

bool EditorPollPatchRequests(MyPlugin *ui) {
  bool stepped = StepRequestedPatches(ui);
  return stepped || ControllerWaits(ui);
}

bool EditorTimerTick(MyPlugin *ui) {
  bool stepped = StepRequestedPatches(ui);
  bool waits = ControllerWaits(ui);
  SynthStatus *status = ui->synth.status;
  bool busy = status && !StatusGet(status->idle);
  // The sample slot says whether the patch's sample is loading, loaded or missing: a change of that
  // repaints in full, idle or not.
  int32_t sample = status ? StatusGet(status->sampleStatus) : 0;
  bool sampleChanged = sample != ui->editor.tickSampleStatus;
  ui->editor.tickSampleStatus = sample;
  bool full = stepped || waits || sampleChanged;
  if (full || busy) EditorPaint(&ui->synth, &ui->editor, ui, !full);
  return full || busy;
}

bool EditorPollBackgroundJob(MyPlugin *ui) {
  BankWorker *worker = &ui->bankWorker;
  if (!worker->started) return true;
  if (!worker->joined) {
    if (!ThreadTryJoin(&worker->thread)) return false;
    worker->joined = 1;
  }
  ThreadFree(&worker->thread);
  free(worker->state);
  worker->state = nullptr;
  worker->started = 0;
  worker->joined = 0;
  ui->editor.dirty = 1;
  free(ui->editor.backgroundJobText);
  ui->editor.backgroundJobText = nullptr;
  SampleDatabaseFree();
  SampleDatabaseLoad();
  PatchDatabaseRebuild(ui);
  if (ui->workerMessage) {
    DialogShowError(ui, ui->workerMessage);
    free(ui->workerMessage);
    ui->workerMessage = nullptr;
  }
  return true;
}
