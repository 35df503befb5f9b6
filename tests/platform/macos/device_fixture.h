// A host for the device layer: device values of its own, a render step that writes a known ramp and a
// MIDI entry that records each message, over freshly reset stand-in frameworks.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/macos/device_host.h"
#include "platform/macos/standin/standin.h"
#include "tests/support/wide.h"

struct FakeHost {
  static inline std::atomic<uint64_t> blocks{0};
  static inline std::atomic<double> rateAtFirstBlock{-1};
  static inline HostDevices *current = nullptr;
  static inline std::mutex messagesMutex;
  static inline std::vector<std::string> messages;

  // Frame f of a block: left f / 1000, right -f / 1000.
  static void Render(float *buffer, uint32_t frames) {
    if (blocks++ == 0) rateAtFirstBlock = current->deviceSampleRate;
    for (uint32_t f = 0; f < frames; f++) {
      buffer[2 * f] = static_cast<float>(f) / 1000.0f;
      buffer[2 * f + 1] = -static_cast<float>(f) / 1000.0f;
    }
  }

  static void Message(void *, uint8_t status, uint8_t data1, uint8_t data2) {
    char text[16];
    snprintf(text, sizeof text, "%02x %02x %02x", status, data1, data2);
    std::lock_guard<std::mutex> lock(messagesMutex);
    messages.push_back(text);
  }
};

class DeviceTest : public ::testing::Test {
 protected:
  HostDevices host = {};

  void SetUp() override {
    StandinAudioReset();
    StandinMIDIReset();
    host.bufferFrames = 1024;
    host.render = FakeHost::Render;
    host.midiMessage = FakeHost::Message;
    FakeHost::current = &host;
    FakeHost::blocks = 0;
    FakeHost::rateAtFirstBlock = -1;
    FakeHost::messages.clear();
  }

  void TearDown() override {
    HostDeviceListClear(&host.outputs);
    HostDeviceListClear(&host.midiInputs);
    free(host.warnings);
  }

  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (size_t i = 0; i < host.warningCount; i++) texts.push_back(Narrow(host.warnings[i]));
    return texts;
  }

  std::vector<std::string> Names(const HostDeviceList &list) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.count; i++) names.push_back(Narrow(list.rows[i].name));
    return names;
  }
};
