// A synthesizer instance for patch tests, in a fresh HOME with the recording test platform, and a
// builder of patch files written byte by byte as the format describes them.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dispatch.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "startup/startup.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

constexpr uint64_t kDefaultSample = 0x93BDEE399AF80BD6ull;
constexpr uint64_t kOtherSample = 0x4020C9DF5B22D3DFull;  // another factory sample

// The bytes of a patch file: every field can be set, and `reference` is what follows the image.
struct PatchFileBuilder {
  uint64_t magic = 0xcd4e45aee0664b82ull;
  uint64_t version = 23;
  std::string name = "Built";
  std::vector<float> values = std::vector<float>(4000, 0.5f);
  std::string reference = Reference(kOtherSample);

  static std::string Reference(uint64_t identifier) {
    std::string bytes(1, '\1');
    for (int i = 0; i < 8; i++) bytes += (char)(identifier >> (8 * i));
    return bytes;
  }

  std::string Bytes() const {
    std::string bytes(16120, '\0');
    memcpy(&bytes[0], &magic, 8);
    memcpy(&bytes[8], &version, 8);
    memcpy(&bytes[16], name.data(), name.size() < 100 ? name.size() : 100);
    memcpy(&bytes[116], values.data(), 16000);
    return bytes + reference;
  }
};

class PatchTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    TestPlatformReset();
    Create();
  }
  void TearDown() override {
    FileSetFaultHook(nullptr);
    Destroy();
  }

  void Create() {
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(plugin);
  }
  void Destroy() {
    PluginDestroy(plugin);
    free(plugin);
    plugin = nullptr;
  }

  // The identifier of the patch's sample; 0 for none.
  uint64_t Sample() const { return plugin->synth.sampleReference ? *plugin->synth.sampleReference : 0; }

  void SetSample(uint64_t identifier) {
    std::string bytes = PatchFileBuilder::Reference(identifier);
    MemoryStream source = {(const uint8_t *)bytes.data(), 0, bytes.size()};
    SynthStream stream = {};
    stream.read = [](void *user, void *buffer, size_t length) {
      return MemoryStreamRead((MemoryStream *)user, buffer, length);
    };
    stream.user = &source;
    SynthDispatchMessage(&plugin->synth, SYNTH_MESSAGE_SAMPLE_READ, false, &stream);
    ASSERT_EQ(stream.error, 0);
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> messages;
    for (const auto &arguments : TestPlatformCallsOf("DialogShowError")) messages.push_back(arguments[0]);
    return messages;
  }

  std::vector<float> Slot() const { return std::vector<float>(plugin->patch.values, plugin->patch.values + 4000); }
  std::vector<float> Live() const {
    return std::vector<float>(plugin->synth.liveParameters, plugin->synth.liveParameters + PARAMETER_COUNT);
  }

  TempFolder home;
  TempFolder folder;
  MyPlugin *plugin = nullptr;
};

// Bitwise comparison, so that NaN values count as equal to themselves.
inline bool SameBits(float a, float b) { return memcmp(&a, &b, 4) == 0; }
