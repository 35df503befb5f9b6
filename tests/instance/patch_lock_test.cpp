// Patch loads while a render thread runs the render step: under ThreadSanitizer (the tsan preset) this
// shows that loads and the render step share the instance, the live parameters and the sample
// reference only under their locks, and in one order; in every build, that neither side stalls.
#include <atomic>
#include <thread>

#include "engine/render_step.h"
#include "instance/patch.h"
#include "instance/patch_recent.h"
#include "tests/instance/patch_fixture.h"

namespace {

class PatchLockTest : public PatchTest {};

void RenderStep(SynthInstance *instance, float *buffer, uint64_t frames) {
  SynthRenderStep(instance, nullptr, buffer, frames);
}

TEST_F(PatchLockTest, PatchesLoadWhileTheRenderThreadRuns) {
  PatchFileBuilder loud, quiet;
  loud.name = "Loud";
  quiet.name = "Quiet";
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    loud.values[i] = parameterTable[i].initialValue;
    quiet.values[i] = parameterTable[i].initialValue;
  }
  quiet.values[P_MstVol] = 0.1f;
  loud.reference = PatchFileBuilder::Reference(kDefaultSample);
  folder.Write("Loud.synthpatch", loud.Bytes());
  folder.Write("Quiet.synthpatch", quiet.Bytes());

  SynthInstance *instance = &plugin->synth;
  instance->sampleRate = 48000.0f;
  instance->samplesPerBeat = 48000.0f * 60.0f / 135.0f;
  MIDIProcessMessage(plugin, 0x90, 60, 100);

  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};
  std::atomic<bool> finite{true};
  std::thread render([&] {
    std::vector<float> buffer(2 * 128);
    while (!stop.load()) {
      RenderStep(instance, buffer.data(), 128);
      for (float sample : buffer) {
        if (!std::isfinite(sample)) finite = false;
      }
      blocks++;
    }
  });

  for (int i = 0; i < 60; i++) {
    std::string path = folder.File(i % 2 ? "Quiet.synthpatch" : "Loud.synthpatch");
    ASSERT_TRUE(PatchLoadFromFile(plugin, FileOpenRead(Wide(path).get()), nullptr, true));
    ASSERT_TRUE(PatchLoadRecent(plugin, 1));
    if (i % 10 == 0) PatchLoadInitial(plugin);
    // An edit from the editor, as a parameter widget writes it.
    pthread_mutex_lock(&parameterMutex);
    instance->liveParameters[P_FltCut] = plugin->patch.values[P_FltCut] = (float)i / 60.0f;
    pthread_mutex_unlock(&parameterMutex);
  }
  uint64_t seen = blocks.load();
  while (blocks.load() < seen + 2) std::this_thread::yield();
  stop = true;
  render.join();
  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
