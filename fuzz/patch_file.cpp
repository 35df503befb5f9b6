// Feeds arbitrary bytes to the patch loader: whatever it is given, a load leaves the patch with its
// parameters in [0, 1], a terminated name and a sample, and moves the stream only on success.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_instance.h"
#include "instance/patch.h"
#include "instance/patch_recent.h"
#include "instance/plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MyPlugin *plugin = FuzzInstance();
  MemoryStream stream = {data, 0, size};
  bool loaded = PatchLoadFromBuffer(plugin, &stream);
  if (!loaded && stream.position != 0) abort();
  if (loaded && stream.position != PATCH_IMAGE_SIZE + PATCH_SAMPLE_REFERENCE_SIZE) abort();
  if (memchr(plugin->patch.name, 0, PATCH_NAME_SIZE) == nullptr) abort();
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    float value = plugin->synth.liveParameters[i];
    if (!(value >= 0.0f && value <= 1.0f)) abort();
  }
  if (!plugin->synth.sampleReference) abort();
  if (!PatchLoadRecent(plugin, 1)) abort();
  return 0;
}
