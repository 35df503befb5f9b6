// Rendering one dial frame from a vector design document, as a skin image command asks for it, at
// 100 % and 200 %: a shaded knob body, a value ring with a soft-seam angular gradient and a rotated
// pointer, with drop and inner shadows and a layer blur.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ui/vector_document.h"

namespace {

// Builds the tail shared by every shape and group section: an identity 2 x 2 part with x and y as
// the translation, then size and opacity. It ends in a newline, so a section header can follow it
// directly.
std::string Box(float x, float y, float w, float h) {
  return "absoluteTransform00=1\nabsoluteTransform01=0\nabsoluteTransform02=" + std::to_string(x) +
         "\nabsoluteTransform10=0\nabsoluteTransform11=1\nabsoluteTransform12=" + std::to_string(y) +
         "\nwidth=" + std::to_string(w) + "\nheight=" + std::to_string(h) + "\nopacity=1\n";
}

// An identity transform for both gradient paints. Its closing newline lets the next section header
// be appended directly.
const std::string kGradientUnit =
    "gradientTransform00=1\ngradientTransform01=0\ngradientTransform02=0\n"
    "gradientTransform10=0\ngradientTransform11=1\ngradientTransform12=0\n";

// Sections refer to one another by bracketed number through children, fills, strokes and effects,
// so renumbering one means changing its references. The $AUTO_ values are filled from the
// command's pairs of the same name. Positions are absolute and share the centre x = 128: 100 +
// 56/2, 106 + 44/2, 102 + 52/2 and 126.5 + 3/2. The pointer's rotation sits on its enclosing group
// 4, whose box is the whole dial.
std::string DialDocument() {
  return "[1]\nname=AutoExportGroup\ntype=GROUP\nchildren=2,3,4\n" + Box(100, 100, 56, 56) +
         "[2]\ntype=ELLIPSE\nfills=10\neffects=20,21\nvisible=$AUTO_MAIN_LAYER\n" + Box(106, 106, 44, 44) +
         "[3]\ntype=ELLIPSE\nfills=\nstrokes=11\nstrokeWeight=3\nstrokeAlign=CENTER\nstrokeJoin=ROUND\n"
         "strokeMiterLimit=4\nstrokeCap=ROUND\n" + Box(102, 102, 52, 52) +
         "[4]\ntype=GROUP\nchildren=5\nrotation=$AUTO_ROTATION\n" + Box(100, 100, 56, 56) +
         "[5]\ntype=RECTANGLE\nfills=12\neffects=22\ntopLeftRadius=1.5\ntopRightRadius=1.5\n"
         "bottomLeftRadius=1.5\nbottomRightRadius=1.5\n" + Box(126.5f, 110, 3, 14) +
         "[10]\ntype=PAINT.GRADIENT_RADIAL\nopacity=1\ngradientStops=0.35,0.36,0.4,1,0;0.12,0.12,0.14,1,1;\n" +
         kGradientUnit +
         "[11]\ntype=PAINT.GRADIENT_ANGULAR\nopacity=1\ngradientStops=$AUTO_GRADIENT\n" + kGradientUnit +
         "[12]\ntype=PAINT.SOLID\ncolor=0.95,0.95,0.97\nopacity=1\n"
         "[20]\ntype=EFFECT.DROP_SHADOW\nvisible=true\ncolor=0,0,0,0.6\noffsetX=0\noffsetY=2\nradius=4\n"
         "showShadowBehindNode=false\n"
         "[21]\ntype=EFFECT.INNER_SHADOW\nvisible=true\ncolor=1,1,1,0.25\noffsetX=0\noffsetY=1\nradius=1\n"
         "[22]\ntype=EFFECT.LAYER_BLUR\nvisible=true\nradius=0.5\n";
}

void BM_VectorDialFrame(benchmark::State &state) {
  std::string document = DialDocument();
  // The command must begin with this same path, since it names the document to draw from.
  VectorDocumentSource source{kVectorDocumentPaths[0], document.data(), document.size()};
  // Spaces separate the command's words, so the stop list contains none. Its colour changes
  // between 0.47 and 0.4701, almost a hard edge at the end of the ring's lit part.
  std::string command = std::string(kVectorDocumentPaths[0]) +
                        " AutoExportGroup AUTO_MAIN_LAYER true AUTO_MOD_LAYER false AUTO_ROTATION 0.37 "
                        "AUTO_GRADIENT 0.2,0.6,1,1,0;0.2,0.6,1,1,0.47;0.2,0.2,0.2,1,0.4701;0.2,0.2,0.2,1,1; "
                        "RENDER_SCALE " + std::to_string(state.range(0)) + " RENDER_HEIGHT_EXTRA 1 RENDER_Y_OFFSET 0.9";
  for (auto _ : state) {
    Bitmap bitmap;
    VectorCommandRender(command.data(), command.size(), &source, 1, &bitmap);
    benchmark::DoNotOptimize(bitmap.pixels);
    if (!bitmap.pixels) state.SkipWithError("nothing rendered");
    // Each iteration owns its pixels and must release them, or memory would grow with the
    // iteration count. After a failed render this frees null, which does nothing.
    free(bitmap.pixels);
  }
}
// The argument is the render scale: 1 for the 100 % rows, 2 for the 200 % rows.
BENCHMARK(BM_VectorDialFrame)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

}  // namespace
