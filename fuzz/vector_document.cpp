// Fuzzes the vector design-document reader and renderer: any text is rendered from its node "Root"
// with a few render variables, and must render or be refused (with its reason) without crashing.
#include <cstddef>
#include <cstdint>

#include "ui/vector_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const VectorRenderVariable variables[] = {
      {{"RENDER_SCALE", 12}, {"2", 1}},
      {{"RENDER_HEIGHT_EXTRA", 19}, {"1", 1}},
      {{"SHOW", 4}, {"true", 4}},
      {{"STOPS", 5}, {"1,1,1,1,0;0,0,0,1,0.5;", 22}},
  };
  VectorCanvas canvas;
  const char *reason = nullptr;
  bool rendered = VectorDocumentRender(reinterpret_cast<const char *>(data), size, "Root", &canvas, variables, 4, &reason);
  // A refusal's reason is a sentence of the renderer's own, and a render has none.
  if (reason && (rendered || !reason[0])) __builtin_trap();
  VectorCanvasFree(&canvas);
  return 0;
}
