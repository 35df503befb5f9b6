// The five files the installer carries, by entry name, and the test payloads that stand in for them
// where the real builds are not at hand (the build machine has no Windows build of the synthesizer).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kPayloadFileCount = 5;
extern const char *const kPayloadEntryNames[kPayloadFileCount];  // "bin/target_cl64", ...

// Every test payload begins with this line, so that it can never pass for a real build.
extern const char kPayloadTestLabel[];

// The test payload for one entry: the label, then bytes that the five share in long runs (as builds of
// one program do) and bytes of its own. A few tens of kilobytes each.
std::vector<uint8_t> PayloadTestFile(int index);
