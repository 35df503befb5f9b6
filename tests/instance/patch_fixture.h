// A synthesizer instance for patch tests, in a fresh HOME with the recording test platform.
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
#include "tests/support/patch_file_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

class PatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // HOME and its .config folder must be in place before Create, because creating an instance
    // reads the settings, which are kept in a file there.
    setenv("HOME", home.path.c_str(), 1);
    mkdir(home.File(".config").c_str(), 0775);
    TestPlatformReset();
    Create();
  }
  void TearDown() override {
    // A test that stops early may leave its fault hook set, so it is removed before the instance
    // is destroyed and the next test starts.
    FileSetFaultHook(nullptr);
    Destroy();
  }

  void Create() {
    // The instance starts as zeroed memory, and PluginInitialise builds on that.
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

  // Sets the sample by the route a loaded file takes: the reference is serialised and read back
  // through the synthesizer's message. The bytes and the stream live on this stack frame, so they
  // are valid only during the dispatch.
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

  // Slot and Live return copies, so a test can keep them and compare after a load.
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
