// Dispatch to the variant chosen by processor features (engine/cpu_features.h).
#include "engine/dispatch.h"

#include "engine/cpu_features.h"

// Each variant's entries, declared as engine/dsp/render.h declares them inside its namespace.
#define ENGINE_VARIANT(ns, name, flag)                                                       \
  namespace engine_##ns {                                                                    \
  int SynthRender(SynthInstance *instance, float *buffer, uint64_t frames);                  \
  int SynthHandleMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream); \
  void SynthComputeDisplayCurve(SynthInstance *instance, int which);                         \
  }
#include "engine/variants.def"
#undef ENGINE_VARIANT

namespace {

// The table below fills these pointers by position, so their order has to match the order in which
// each row names the entries.
struct VariantEntries {
  int (*render)(SynthInstance *, float *, uint64_t);
  int (*handleMessage)(SynthInstance *, char, bool, SynthStream *);
  void (*computeDisplayCurve)(SynthInstance *, int);
};

// Rows stand in the order of variants.def, and Selected indexes them with the number
// EngineVariantSelected returns, so that numbering has to follow the same list.
const VariantEntries variantEntries[] = {
#define ENGINE_VARIANT(ns, name, flag) \
  {engine_##ns::SynthRender, engine_##ns::SynthHandleMessage, engine_##ns::SynthComputeDisplayCurve},
#include "engine/variants.def"
#undef ENGINE_VARIANT
};

// Looks the variant up again on every entry, so one set by EngineVariantForce takes effect at the
// next engine call.
const VariantEntries &Selected() { return variantEntries[EngineVariantSelected()]; }

}  // namespace

int SynthDispatchRender(SynthInstance *instance, float *buffer, uint64_t frames) {
  // The caller's mode stays in a local until the variant returns; without the matching leave, the
  // calling thread's own arithmetic would go on with denormals flushed.
  uint32_t saved = EngineFloatModeEnter();
  int voices = Selected().render(instance, buffer, frames);
  EngineFloatModeLeave(saved);
  return voices;
}

int SynthDispatchMessage(SynthInstance *instance, char opcode, bool flag, SynthStream *stream) {
  uint32_t saved = EngineFloatModeEnter();
  int result = Selected().handleMessage(instance, opcode, flag, stream);
  EngineFloatModeLeave(saved);
  return result;
}

void SynthDispatchDisplayCurve(SynthInstance *instance, int which) {
  uint32_t saved = EngineFloatModeEnter();
  Selected().computeDisplayCurve(instance, which);
  EngineFloatModeLeave(saved);
}
