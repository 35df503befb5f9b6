// Processor features that choose the engine variant, and the floating-point mode of engine calls.
#pragma once

#include <cstdint>

struct CPUFeatures {
  uint8_t base;    // always set on x86-64
  uint8_t sse42;
  uint8_t avx;
  uint8_t avx2;
  uint8_t avx512;  // F, CD, BW, DQ, VL, IFMA, VBMI, VBMI2, VNNI, BITALG and VPOPCNTDQ, with OS support
  uint8_t generic; // always set: the fallback runs anywhere
};

extern CPUFeatures cpuFeatures;

// Detects the features from CPUID and the state the OS enables (XGETBV) and prints
// "cpu features: base, sse4.2, avx, avx2, avx512" to standard error.
void CPUFeaturesDetect();

// The variants built into this program, in order of preference.
int EngineVariantCount();
const char *EngineVariantName(int variant);
bool EngineVariantSupported(int variant);
int EngineVariantFind(const char *name);  // -1 when not built

// The variant the dispatchers call: the forced one when set, else the first supported one.
int EngineVariantSelected();

// Makes every dispatcher call `variant` (for tests and tamsine-dev); -1 returns to the automatic
// choice. Refuses (false) a variant that is not built or that this processor cannot run.
bool EngineVariantForce(int variant);

// Floating-point mode around one engine call: flush-to-zero when the base flag is set and
// denormals-are-zero when the SSE4.2 flag is set; leaving puts both bits back as they were.
uint32_t EngineFloatModeEnter();
void EngineFloatModeLeave(uint32_t saved);

// The processor's floating-point control word (MXCSR on x86), for tests.
uint32_t EngineFloatControlWord();
void EngineFloatControlWordSet(uint32_t word);
