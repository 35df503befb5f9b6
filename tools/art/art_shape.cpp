/*
 * Draws a shape by writing it as a small text document and letting the vector renderer turn that
 * into pixels. ArtShapeDraw works out the area the shape and its shadows cover, cuts it into
 * tiles, asks ArtShapeDocument for a document per tile and lays the kept pixels over the image.
 * The helpers format values for that document. A tile the renderer refuses is skipped and counted
 * in artShapesRefused, so callers must check the counter after drawing, as ArtShapeDraw returns
 * nothing.
 */
#include "tools/art/art_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/vector_document.h"

namespace {

// Tiles of at most 300 units, each rendered with a border of 16 units that is not kept, so that
// shadows and blurs near a tile's edge see the shape beyond it: at most 996 pixels at 300 %, inside
// the renderer's limit.
constexpr int32_t kTileUnits = 300, kTileBorder = 16;

// Four significant digits: 128 / 255 becomes "0.502".
std::string Number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// Takes 0xAARRGGBB and leaves the alpha to Alpha(): 0x80FF8040 gives "1,0.502,0.251".
std::string Rgb(uint32_t colour) {
  return Number((colour >> 16 & 0xFF) / 255.0) + "," + Number((colour >> 8 & 0xFF) / 255.0) + "," +
         Number((colour & 0xFF) / 255.0);
}

std::string Alpha(uint32_t colour) { return Number((colour >> 24) / 255.0); }

// An identity matrix with only a shift. Frame and shape are both placed in picture units, so
// moving the frame alone chooses which part of the shape a tile shows.
std::string Transform(float x, float y) {
  return "absoluteTransform00=1\nabsoluteTransform01=0\nabsoluteTransform02=" + Number(x) +
         "\nabsoluteTransform10=0\nabsoluteTransform11=1\nabsoluteTransform12=" + Number(y) + "\n";
}

std::string Effect(const char *type, const ArtShadow &shadow) {
  return std::string("type=") + type + "\nvisible=true\ncolor=" + Rgb(shadow.colour) + "," + Alpha(shadow.colour) +
         "\noffsetX=" + std::to_string(shadow.dx) + "\noffsetY=" + std::to_string(shadow.dy) +
         "\nradius=" + Number(shadow.radius) + "\nshowShadowBehindNode=false\n";
}

}  // namespace

// Goes up by one per refused tile, not per shape, and is not reset here.
uint32_t artShapesRefused;

// Section 1 is the frame and 2 the shape; paints and effects take numbers from 3 in the order they
// are written. With a fill, a stroke and both shadows, the fill is 3, the stroke 4 and effects
// reads "5,6". Parts with alpha 0 get no section and leave their list empty.
std::string ArtShapeDocument(const ArtShape &s, float x, float y, float width, float height) {
  std::string fills, strokes, effects, extra;
  int next = 3;
  std::string sections;
  // Either end being visible is enough, so a gradient that starts transparent is still written.
  if (s.fill >> 24 || s.fillBottom >> 24) {
    fills = std::to_string(next++);
    sections += "[" + fills + "]\n";
    if (!s.fillBottom) {
      sections += "type=PAINT.SOLID\ncolor=" + Rgb(s.fill) + "\nopacity=" + Alpha(s.fill) + "\n";
    } else {
      // The linear matrix swaps the axes, so the gradient position follows y and runs from top to
      // bottom. Alpha goes into the stops, hence the paint's own opacity of 1.
      bool radial = s.radialFill;
      sections += std::string("type=") + (radial ? "PAINT.GRADIENT_RADIAL" : "PAINT.GRADIENT_LINEAR") +
                  "\nopacity=1\n" +
                  (radial ? "gradientTransform00=1\ngradientTransform01=0\ngradientTransform02=0\n"
                            "gradientTransform10=0\ngradientTransform11=1\ngradientTransform12=0\n"
                          : "gradientTransform00=0\ngradientTransform01=1\ngradientTransform02=0\n"
                            "gradientTransform10=1\ngradientTransform11=0\ngradientTransform12=0\n") +
                  "gradientStops=" + Rgb(s.fill) + "," + Alpha(s.fill) + ",0;" + Rgb(s.fillBottom) + "," +
                  Alpha(s.fillBottom) + ",1;\n";
    }
  }
  if (s.stroke >> 24) {
    strokes = std::to_string(next++);
    sections += "[" + strokes + "]\ntype=PAINT.SOLID\ncolor=" + Rgb(s.stroke) + "\nopacity=" + Alpha(s.stroke) + "\n";
    // Kept apart from `sections` because these keys belong to the shape and must come before the
    // next section header.
    extra += "strokeWeight=" + Number(s.strokeWeight) +
             "\nstrokeAlign=INSIDE\nstrokeJoin=ROUND\nstrokeMiterLimit=4\nstrokeCap=NONE\n";
  }
  for (const auto &[type, shadow] : {std::pair{"EFFECT.DROP_SHADOW", &s.drop}, std::pair{"EFFECT.INNER_SHADOW", &s.inner}}) {
    if (!(shadow->colour >> 24)) continue;
    std::string id = std::to_string(next++);
    effects += (effects.empty() ? "" : ",") + id;
    sections += "[" + id + "]\n" + Effect(type, *shadow);
  }
  const char *type = s.type == ART_RECT ? "RECTANGLE" : s.type == ART_ELLIPSE ? "ELLIPSE" : "VECTOR";
  std::string node = std::string("[2]\ntype=") + type + "\n" + Transform(s.x, s.y) + "width=" + Number(s.width) +
                     "\nheight=" + Number(s.height) + "\nopacity=" + Number(s.opacity) + "\nfills=" + fills +
                     "\nstrokes=" + strokes + "\neffects=" + effects + "\n" + extra;
  if (s.type == ART_RECT) {
    std::string r = Number(s.radius);
    node += "topLeftRadius=" + r + "\ntopRightRadius=" + r + "\nbottomLeftRadius=" + r + "\nbottomRightRadius=" + r + "\n";
  } else if (s.type == ART_OUTLINE) {
    node += "vectorPath=" + s.outline + "\n";
  }
  return "[1]\ntype=FRAME\nname=Tile\n" + Transform(x, y) + "width=" + Number(width) + "\nheight=" + Number(height) +
         "\nopacity=1\nchildren=2\n" + node + sections;
}

// Stroke width adds nothing to the area, since strokes are drawn inside the edge.
void ArtShapeDraw(ArtImage *image, int32_t scale, const ArtShape &shape) {
  // The area the shape and its shadows reach, in whole units.
  float reach = 0;
  for (const ArtShadow *shadow : {&shape.drop, &shape.inner}) {
    // A drop shadow of 0/2/6 reaches 0 + 2 + 12 + 2 = 16 units. The same reach is used on all four
    // sides, whichever way the shadow falls.
    if (shadow->colour >> 24) reach = std::max(reach, std::abs((float)shadow->dx) + std::abs((float)shadow->dy) + 2 * shadow->radius + 2);
  }
  int32_t left = (int32_t)std::floor(shape.x - reach), top = (int32_t)std::floor(shape.y - reach);
  int32_t right = (int32_t)std::ceil(shape.x + shape.width + reach), bottom = (int32_t)std::ceil(shape.y + shape.height + reach);
  char scaleText[16];
  snprintf(scaleText, sizeof scaleText, "%g", scale / 100.0);
  // Points into scaleText, which must therefore outlive the renders below. 12 is the length of the
  // name.
  VectorRenderVariable variable = {{"RENDER_SCALE", 12}, {scaleText, (uint32_t)strlen(scaleText)}};
  for (int32_t ty = top; ty < bottom; ty += kTileUnits) {
    for (int32_t tx = left; tx < right; tx += kTileUnits) {
      int32_t tw = std::min(kTileUnits, right - tx), th = std::min(kTileUnits, bottom - ty);
      // A shape that fits one tile has no neighbours to join, so it needs no border.
      bool whole = tx == left && ty == top && tw == right - left && th == bottom - top;
      int32_t border = whole ? 0 : kTileBorder;
      std::string document = ArtShapeDocument(shape, (float)(tx - border), (float)(ty - border), (float)(tw + 2 * border),
                                              (float)(th + 2 * border));
      VectorCanvas canvas{};
      if (!VectorDocumentRender(document.data(), document.size(), "Tile", &canvas, &variable, 1)) {
        // The other tiles are still drawn, leaving a gap where this one belongs.
        artShapesRefused++;
        continue;
      }
      // Only the tile itself is kept.
      uint32_t skip = (uint32_t)(border * scale / 100), keepWidth = (uint32_t)(tw * scale / 100),
               keepHeight = (uint32_t)(th * scale / 100);
      // A single tile keeps whatever size the renderer produced, with no rounding of its own.
      if (whole) keepWidth = canvas.width, keepHeight = canvas.height;
      for (uint32_t row = 0; row < keepHeight && skip + row < canvas.height; row++) {
        // The test comes before the subtraction because these are unsigned: a canvas narrower than
        // the border would otherwise wrap to a huge count.
        uint32_t columns = std::min(keepWidth, canvas.width > skip ? canvas.width - skip : 0);
        // Copied row by row, since a canvas row is wider than the kept part when there is a
        // border.
        ArtImageOver(image, canvas.pixels + (size_t)(skip + row) * canvas.width + skip, columns, 1, tx * scale / 100,
                     ty * scale / 100 + (int32_t)row);
      }
      // Only after the last row is copied, as the rows are read straight from the canvas.
      VectorCanvasFree(&canvas);
    }
  }
}
