// Feature detection, variant choice and the floating-point control word.
#include "engine/cpu_features.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#define ENGINE_HAS_X86 1
#endif

CPUFeatures cpuFeatures;

namespace {

struct VariantRow {
  const char *name;
  uint8_t CPUFeatures::*flag;
};

// The order of the rows is the order of preference, as EngineVariantSelected takes the first
// supported one. The last row is its fallback, so it has to be one that runs everywhere.
const VariantRow variantRows[] = {
#define ENGINE_VARIANT(ns, name, flag) {name, &CPUFeatures::flag},
#include "engine/variants.def"
#undef ENGINE_VARIANT
};

constexpr int variantCount = sizeof(variantRows) / sizeof(variantRows[0]);

// -1 means no variant is forced. Relaxed access is enough because the index stands alone and no
// other data is published with it.
std::atomic<int> forcedVariant{-1};

constexpr uint32_t FLUSH_TO_ZERO = 0x8000;
constexpr uint32_t DENORMALS_ARE_ZERO = 0x40;

#if defined(ENGINE_HAS_X86)
// Reads XCR0, the register sets the OS has enabled. The instruction faults unless CPUID reports
// OSXSAVE, so the caller tests that bit first.
uint64_t ReadExtendedControlRegister() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return ((uint64_t)high << 32) | low;
}
#endif

}  // namespace

// Collects the flags in a local and stores them in one assignment at the end. Until this has run
// every flag is 0, so no variant counts as supported.
void CPUFeaturesDetect() {
  CPUFeatures found = {};
  found.generic = 1;
#if defined(ENGINE_HAS_X86)
  found.base = 1;
  unsigned eax, ebx, ecx, edx;
  unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    found.sse42 = (ecx >> 20) & 1;
    bool osSavesState = (ecx >> 27) & 1;
    bool avx = (ecx >> 28) & 1;
    uint64_t enabled = osSavesState ? ReadExtendedControlRegister() : 0;
    // The OS must save the XMM and YMM registers (bits 1, 2) for AVX, and also the opmask and the
    // upper ZMM registers (bits 5, 6, 7) for AVX-512.
    bool ymmEnabled = (enabled & 0x6) == 0x6;
    bool zmmEnabled = (enabled & 0xe6) == 0xe6;
    // Each level requires the one below it, so a set avx2 flag implies avx and sse42 as well.
    found.avx = avx && ymmEnabled && found.sse42;
    // Leaf 7 may be read only if the processor reports it; otherwise the returned bits would not
    // describe these features.
    if (maxLeaf >= 7) {
      __cpuid_count(7, 0, eax, ebx, ecx, edx);
      found.avx2 = found.avx && ((ebx >> 5) & 1);
      const unsigned ebxNeeded = (1u << 16) | (1u << 17) | (1u << 21) | (1u << 28) | (1u << 30) | (1u << 31);
      const unsigned ecxNeeded = (1u << 1) | (1u << 6) | (1u << 11) | (1u << 12) | (1u << 14);
      // All six ebx bits and all five ecx bits must be present. A processor with only some of the
      // AVX-512 subsets keeps avx512 at 0 and can still use avx2.
      found.avx512 = found.avx2 && zmmEnabled && (ebx & ebxNeeded) == ebxNeeded && (ecx & ecxNeeded) == ecxNeeded;
    }
  }
#endif
  cpuFeatures = found;
  fprintf(stderr, "cpu features: %d, %d, %d, %d, %d\n", found.base, found.sse42, found.avx, found.avx2,
          found.avx512);
}

int EngineVariantCount() { return variantCount; }

const char *EngineVariantName(int variant) {
  return variant >= 0 && variant < variantCount ? variantRows[variant].name : nullptr;
}

bool EngineVariantSupported(int variant) {
  if (variant < 0 || variant >= variantCount) return false;
  return cpuFeatures.*variantRows[variant].flag != 0;
}

// `name` must not be null. The -1 for an unknown name is also what EngineVariantForce takes as "no
// forced variant", so check it before passing it on.
int EngineVariantFind(const char *name) {
  for (int i = 0; i < variantCount; i++) {
    if (strcmp(variantRows[i].name, name) == 0) return i;
  }
  return -1;
}

int EngineVariantSelected() {
  int forced = forcedVariant.load(std::memory_order_relaxed);
  // Support is not tested again here, because EngineVariantForce stores only a supported index or
  // -1.
  if (forced >= 0) return forced;
  for (int i = 0; i < variantCount; i++) {
    if (EngineVariantSupported(i)) return i;
  }
  return variantCount - 1;  // the generic fallback, before any detection
}

// Passing -1 returns to the automatic choice. Other values need CPUFeaturesDetect to have run, or
// they are refused.
bool EngineVariantForce(int variant) {
  if (variant != -1 && !EngineVariantSupported(variant)) return false;
  forcedVariant.store(variant, std::memory_order_relaxed);
  return true;
}

uint32_t EngineFloatControlWord() {
#if defined(ENGINE_HAS_X86)
  return _mm_getcsr();
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  return (uint32_t)fpcr;
#else
  return 0;
#endif
}

void EngineFloatControlWordSet(uint32_t word) {
#if defined(ENGINE_HAS_X86)
  _mm_setcsr(word);
#elif defined(__aarch64__)
  uint64_t fpcr = word;
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#else
  (void)word;
#endif
}

// Returns the previous word for EngineFloatModeLeave. The control word belongs to the thread, so
// both calls have to be made on the same one.
uint32_t EngineFloatModeEnter() {
  uint32_t saved = EngineFloatControlWord();
#if defined(ENGINE_HAS_X86)
  uint32_t word = saved;
  if (cpuFeatures.base) word |= FLUSH_TO_ZERO;
  // Tied to a detected feature because setting a control bit the processor does not have raises a
  // fault.
  if (cpuFeatures.sse42) word |= DENORMALS_ARE_ZERO;
  if (word != saved) _mm_setcsr(word);
#elif defined(__aarch64__)
  // Elsewhere only the generic variant exists and flush-to-zero is the processor's own bit (FZ).
  EngineFloatControlWordSet(saved | (1u << 24));
#endif
  return saved;
}

void EngineFloatModeLeave(uint32_t saved) {
#if defined(ENGINE_HAS_X86)
  uint32_t word = EngineFloatControlWord();
  // Puts back only the two denormal bits and leaves other changes made in between. With 0x1F80
  // saved and 0x9FE0 now, the result is 0x1FA0: both modes are off again and the exception flag
  // 0x20 is kept.
  uint32_t restored = (word & ~(FLUSH_TO_ZERO | DENORMALS_ARE_ZERO)) | (saved & (FLUSH_TO_ZERO | DENORMALS_ARE_ZERO));
  if (restored != word) _mm_setcsr(restored);
#elif defined(__aarch64__)
  uint32_t word = EngineFloatControlWord();
  EngineFloatControlWordSet((word & ~(1u << 24)) | (saved & (1u << 24)));
#else
  (void)saved;
#endif
}
