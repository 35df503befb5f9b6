// The box painter (see ui/box.h).
#include "ui/box.h"

#include <cmath>

#include "ui/canvas.h"
#include "ui/palette.h"

// Paints a box pixel by pixel onto a 32-bit canvas: scaled edges, borders, corner radii, and a
// fill and border that are solid, a ramp or a soft shadow. Float geometry becomes integer edges
// first, then the box is split into border bands, interior rows and corner squares, each clipped
// on its own. Gradients become a 256-entry table plus fixed-point steps, so a pixel costs one
// table lookup. In a shadow the table below supplies the alpha, and one gradient record is
// re-aimed before each side is painted, so the order of those calls matters.
const float uiShadowProfile[256] = {
    1.000000f, 0.999862f, 0.999450f, 0.998764f, 0.997805f, 0.996572f, 0.995068f, 0.993293f,
    0.991249f, 0.988937f, 0.986360f, 0.983520f, 0.980418f, 0.977058f, 0.973442f, 0.969573f,
    0.965454f, 0.961089f, 0.956480f, 0.951633f, 0.946549f, 0.941235f, 0.935693f, 0.929928f,
    0.923946f, 0.917749f, 0.911344f, 0.904735f, 0.897927f, 0.890926f, 0.883736f, 0.876364f,
    0.868815f, 0.861094f, 0.853207f, 0.845160f, 0.836960f, 0.828611f, 0.820121f, 0.811494f,
    0.802738f, 0.793858f, 0.784861f, 0.775752f, 0.766539f, 0.757227f, 0.747823f, 0.738333f,
    0.728763f, 0.719119f, 0.709409f, 0.699637f, 0.689810f, 0.679935f, 0.670017f, 0.660062f,
    0.650077f, 0.640067f, 0.630038f, 0.619995f, 0.609946f, 0.599894f, 0.589846f, 0.579807f,
    0.569782f, 0.559777f, 0.549797f, 0.539846f, 0.529930f, 0.520053f, 0.510220f, 0.500435f,
    0.490704f, 0.481029f, 0.471416f, 0.461867f, 0.452388f, 0.442982f, 0.433653f, 0.424403f,
    0.415236f, 0.406156f, 0.397166f, 0.388267f, 0.379464f, 0.370759f, 0.362153f, 0.353651f,
    0.345253f, 0.336962f, 0.328780f, 0.320708f, 0.312749f, 0.304903f, 0.297173f, 0.289559f,
    0.282062f, 0.274685f, 0.267426f, 0.260289f, 0.253272f, 0.246376f, 0.239602f, 0.232951f,
    0.226422f, 0.220016f, 0.213732f, 0.207571f, 0.201532f, 0.195614f, 0.189819f, 0.184144f,
    0.178591f, 0.173157f, 0.167842f, 0.162646f, 0.157567f, 0.152605f, 0.147759f, 0.143027f,
    0.138409f, 0.133903f, 0.129508f, 0.125223f, 0.121047f, 0.116978f, 0.113014f, 0.109155f,
    0.105399f, 0.101744f, 0.098188f, 0.094731f, 0.091371f, 0.088106f, 0.084933f, 0.081853f,
    0.078863f, 0.075961f, 0.073146f, 0.070415f, 0.067769f, 0.065203f, 0.062718f, 0.060310f,
    0.057980f, 0.055723f, 0.053541f, 0.051429f, 0.049387f, 0.047413f, 0.045506f, 0.043663f,
    0.041883f, 0.040165f, 0.038507f, 0.036907f, 0.035364f, 0.033876f, 0.032442f, 0.031060f,
    0.029729f, 0.028447f, 0.027212f, 0.026025f, 0.024882f, 0.023782f, 0.022726f, 0.021710f,
    0.020734f, 0.019796f, 0.018895f, 0.018031f, 0.017201f, 0.016405f, 0.015642f, 0.014910f,
    0.014208f, 0.013536f, 0.012892f, 0.012275f, 0.011684f, 0.011119f, 0.010578f, 0.010061f,
    0.009567f, 0.009094f, 0.008642f, 0.008211f, 0.007798f, 0.007405f, 0.007029f, 0.006671f,
    0.006329f, 0.006003f, 0.005692f, 0.005396f, 0.005114f, 0.004845f, 0.004590f, 0.004346f,
    0.004114f, 0.003894f, 0.003684f, 0.003485f, 0.003295f, 0.003115f, 0.002944f, 0.002782f,
    0.002628f, 0.002482f, 0.002343f, 0.002211f, 0.002086f, 0.001968f, 0.001856f, 0.001750f,
    0.001649f, 0.001554f, 0.001464f, 0.001378f, 0.001298f, 0.001221f, 0.001149f, 0.001081f,
    0.001017f, 0.000956f, 0.000899f, 0.000844f, 0.000793f, 0.000745f, 0.000699f, 0.000656f,
    0.000616f, 0.000578f, 0.000542f, 0.000508f, 0.000476f, 0.000446f, 0.000418f, 0.000391f,
    0.000366f, 0.000343f, 0.000321f, 0.000300f, 0.000281f, 0.000263f, 0.000245f, 0.000229f,
    0.000214f, 0.000200f, 0.000187f, 0.000174f, 0.000163f, 0.000152f, 0.000141f, 0.000000f,
};

namespace {

// A position is shifted right by 16 to give the entry, so one entry spans 65536 units and half the
// ramp, 8388608, is entry 128.
const double rampUnit = 16777216.0;  // 2^24, the whole ramp

// Float to integer, truncated toward zero after clamping into range, so that no huge, infinite or
// undefined value reaches the conversion.
int32_t Truncate(double value) {
  // NaN is the one value unequal to itself. Both range tests below are false for it, so without
  // this line it would reach the cast, which is undefined for NaN.
  if (!(value == value)) return 0;
  if (value > 2147483647.0) return INT32_MAX;
  if (value < -2147483648.0) return INT32_MIN;
  return (int32_t)value;
}

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// The sum is 64-bit because a step can be as large as an int32 holds and is multiplied by a pixel
// distance. Positions outside the ramp take its first or last entry instead of wrapping, so a ramp
// shorter than the box continues in its end colour.
uint32_t RampEntry(const UIGradient *gradient, int64_t x, int64_t y) {
  int64_t value = (y - gradient->originY) * gradient->stepRow + (x - gradient->originX) * gradient->stepColumn +
                  gradient->offset;
  if (value < 0) return gradient->ramp[0];
  if (value > 0xFEFFFF) return gradient->ramp[255];
  return gradient->ramp[value >> 16];
}

// The gradient is read only for the gradient kind, so callers may pass an unbuilt record with the
// other kinds. No paint gives 0, whose alpha of 0 makes its share of a corner pixel weightless.
uint32_t PaintAt(int32_t kind, const uint32_t *colour, const UIGradient *gradient, int32_t x, int32_t y) {
  if (kind == UI_PAINT_SOLID) return *colour;
  if (kind == UI_PAINT_GRADIENT) return RampEntry(gradient, x, y);
  return 0;
}

// The alpha must already be within 0 to 255; higher bits would be lost in the shift.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFF) | alpha << 24; }

// Two values sharing a side that together pass it are shrunk in proportion.
void ShrinkPair(int32_t *a, int32_t *b, int32_t side) {
  // Expects values of 0 or more and a positive side, so two zeros leave here and the division
  // below never sees a zero sum. For example, 30 and 10 on a side of 20 give a share of 0.75 and
  // become 15 and 5.
  if (*a + *b <= side) return;
  double share = (double)*a / (*a + *b);
  *a = Truncate(share * side);
  *b = Truncate((1 - share) * side);
}

UIRectangle Area(int32_t left, int32_t right, int32_t top, int32_t bottom) { return {left, right, top, bottom}; }

// The shadow ramp across one band: entry 0 at the inner edge, 255 at the outer.
void ShadowSteps(UIGradient *gradient, int32_t stepColumn, int32_t stepRow, int32_t originX, int32_t originY) {
  // Sets everything a lookup needs except the ramp itself. The offset is reset to 0 so that the
  // origin pixel is exactly where the ramp starts.
  gradient->stepColumn = stepColumn;
  gradient->stepRow = stepRow;
  gradient->originX = originX;
  gradient->originY = originY;
  gradient->offset = 0;
}

}  // namespace

void UIGradientBuild(UIGradient *gradient, const UIGradientSpec *spec, int32_t width, int32_t height,
                     const UIGradientStop *stops) {
  // A null spec leaves the record untouched, so its ramp and steps must not be used afterwards
  // unless the caller had set them.
  if (!spec) return;
  // A box one pixel across has no width for the ramp to run over; it stays at the offset.
  gradient->stepColumn = width > 1 ? Truncate(spec->dx / (double)(width - 1) * rampUnit) : 0;
  // Dividing by size minus one puts the last pixel at the ramp's end. With dy 1 and height 101 the
  // step is 167772; row 100 reaches 16777200, which reads entry 255.
  gradient->stepRow = height > 1 ? Truncate(spec->dy / (double)(height - 1) * rampUnit) : 0;
  gradient->offset = Truncate(spec->offset * rampUnit);
  gradient->opaque = 1;
  // The whole ramp starts as the first stop's colour, so a single stop gives a flat colour and no
  // stops give transparent black. Segments with no length then leave defined entries behind.
  uint32_t first = spec->stopCount && stops ? stops[0].colour : 0;
  for (int i = 0; i < 256; i++) gradient->ramp[i] = first;
  for (int pair = 0; stops && pair + 1 < spec->stopCount; pair++) {
    // The first segment begins at entry 0 and the last ends at 256 whatever their stops' positions
    // say, so the pairs reach both ends. Stops at 0, 50 and 100 percent give entries 0 to 127 and
    // 128 to 255.
    int32_t start = pair == 0 ? 0 : Truncate(stops[pair].position / 100.0 * 256);
    int32_t end = pair + 2 == spec->stopCount ? 256 : Truncate(stops[pair + 1].position / 100.0 * 256);
    start = Min(Max(start, 0), 256);
    end = Min(Max(end, 0), 256);
    uint32_t c0 = stops[pair].colour, c1 = stops[pair + 1].colour;
    // A transparent stop takes the colour of its opaque neighbour, so the ramp fades rather than darkens.
    if (!(c0 >> 24) && (c1 >> 24)) c0 = (c1 & 0x00FFFFFF);
    else if (!(c1 >> 24) && (c0 >> 24)) c1 = (c0 & 0x00FFFFFF);
    // Zero or negative when two stops fall on the same entry or run backwards; the loop then
    // writes nothing.
    int32_t count = end - start;
    for (int32_t j = 0; j < count; j++) {
      // Dividing by count minus one makes each segment's first and last entry its exact stop
      // colours, so an inner stop's colour appears in two neighbouring entries. A one-entry
      // segment takes its first colour and avoids dividing by zero.
      double t = count > 1 ? (double)j / (count - 1) : 0;
      uint32_t entry = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        double v0 = (c0 >> shift & 0xFF) / 255.0, v1 = (c1 >> shift & 0xFF) / 255.0, v;
        // Alpha is interpolated linearly even when the flag asks for squared space, which applies
        // to the three colour channels alone. There, halfway from 0 to 1 gives about 0.707 instead
        // of 0.5.
        if (shift == 24 || !(spec->flags & 1)) v = v0 + (v1 - v0) * t;
        else v = sqrt(v0 * v0 + (v1 * v1 - v0 * v0) * t);
        entry |= (uint32_t)Min(Max(Truncate(v * 255), 0), 255) << shift;
      }
      gradient->ramp[start + j] = entry;
    }
  }
  // One translucent entry clears the flag for the whole ramp, since the flag lets the fill
  // overwrite pixels without blending.
  for (int i = 0; i < 256; i++) {
    if ((gradient->ramp[i] >> 24) != 0xFF) gradient->opaque = 0;
  }
}

void UIPainterFill(const UIPainter *painter, UIRectangle area, int32_t kind, const uint32_t *colour,
                   const UIGradient *gradient) {
  // Callers hand over bands without checking them: an empty or inverted area ends at the test
  // below, and clipping keeps the row and column indices inside the painter's clip.
  area = UIRectangleIntersection(area, painter->clip);
  if (area.left >= area.right || area.top >= area.bottom) return;
  if (kind == UI_PAINT_SOLID) {
    uint32_t alpha = *colour >> 24;
    if (!alpha) return;
    for (int32_t y = area.top; y < area.bottom; y++) {
      // The row number is widened before multiplying, so the pixel offset is computed in 64 bits.
      uint32_t *row = painter->pixels + (int64_t)y * painter->stride;
      if (alpha == 255) {
        for (int32_t x = area.left; x < area.right; x++) row[x] = *colour;
      } else {
        for (int32_t x = area.left; x < area.right; x++) row[x] = UIBlend(row[x], *colour, alpha);
      }
    }
  } else if (kind == UI_PAINT_GRADIENT) {
    for (int32_t y = area.top; y < area.bottom; y++) {
      uint32_t *row = painter->pixels + (int64_t)y * painter->stride;
      for (int32_t x = area.left; x < area.right; x++) {
        uint32_t entry = RampEntry(gradient, x, y);
        if (gradient->opaque) row[x] = entry;
        else UIBlendPixel(row + x, entry);
      }
    }
  }
}

void UIPainterRoundedBorder(const UIPainter *painter, UIRectangle square, int32_t centreX, int32_t centreY,
                            int32_t border, int32_t radius, int32_t fillKind, const uint32_t *fillColour,
                            int32_t borderKind, const uint32_t *borderColour, const UIGradient *fillGradient,
                            const UIGradient *borderGradient) {
  square = UIRectangleIntersection(square, painter->clip);
  // A border at least as thick as the radius leaves no inner circle, so the radius stops at 0
  // instead of going negative.
  int64_t inner = border >= radius ? 0 : radius - border;
  // Distances are measured in eighths of a pixel, hence the factor 8 x 8 = 64 on squared radii.
  // Radius 8 with border 2 compares against 2304 for the fill and 4096 for the border.
  int64_t innerSquared = 64 * inner * inner, outerSquared = 64 * (int64_t)radius * radius;
  for (int32_t y = square.top; y < square.bottom; y++) {
    uint32_t *row = painter->pixels + (int64_t)y * painter->stride;
    for (int32_t x = square.left; x < square.right; x++) {
      uint32_t fillSamples = 0, borderSamples = 0;
      // Sample positions are relative to the centre, which is the corner between pixels: the pixel
      // just left of it covers sx from -8 to -1, the pixel at it 0 to 7.
      for (int64_t sy = 8 * ((int64_t)y - centreY); sy < 8 * ((int64_t)y - centreY) + 8; sy++) {
        for (int64_t sx = 8 * ((int64_t)x - centreX); sx < 8 * ((int64_t)x - centreX) + 8; sx++) {
          int64_t d = sx * sx + sy * sy;
          if (d <= innerSquared) fillSamples++;
          else if (d <= outerSquared) borderSamples++;
        }
      }
      if (!fillSamples && !borderSamples) continue;
      uint32_t fill = PaintAt(fillKind, fillColour, fillGradient, x, y);
      uint32_t edge = PaintAt(borderKind, borderColour, borderGradient, x, y);
      uint32_t fillAlpha = fill >> 24, edgeAlpha = edge >> 24;
      // At the outer curve, or with translucent paint, the canvas must show through, so each paint
      // is blended with its alpha scaled by its share of the 64 samples. An opaque fill covering
      // 16 samples gets alpha 255 * 16 / 64 = 63.
      if (fillSamples + borderSamples < 64 || fillAlpha != 255 || edgeAlpha != 255) {
        UIBlendPixel(row + x, WithAlpha(fill, fillAlpha * fillSamples / 64));
        UIBlendPixel(row + x, WithAlpha(edge, edgeAlpha * borderSamples / 64));
      } else if (fillSamples == 64) {
        row[x] = fill;
      } else if (borderSamples == 64) {
        row[x] = edge;
      } else {
        // Both paints are opaque and cover the pixel fully, so they are mixed in a local value
        // first. Blending them onto the canvas in turn, at half each, would leave about a quarter
        // of the old pixel visible along the inner curve.
        uint32_t mixed = fill;
        UIBlendPixel(&mixed, WithAlpha(edge, edgeAlpha * borderSamples / 64));
        row[x] = mixed;
      }
    }
  }
}

void UIPainterRadialFill(const UIPainter *painter, UIRectangle square, int32_t centreX, int32_t centreY,
                         int32_t border, int32_t radius, const UIGradient *gradient) {
  // Guards the division that gives the step.
  if (border <= 0) return;
  square = UIRectangleIntersection(square, painter->clip);
  double inner = border >= radius ? 0 : radius - border;
  int32_t step = Truncate(rampUnit / border);
  for (int32_t y = square.top; y < square.bottom; y++) {
    uint32_t *row = painter->pixels + (int64_t)y * painter->stride;
    for (int32_t x = square.left; x < square.right; x++) {
      double dx = (double)x - centreX, dy = (double)y - centreY;
      // With radius 10 and border 4 the inner radius is 6 and the step 4194304, so a pixel 8 from
      // the centre gives 8388608, entry 128. Pixels nearer than the inner radius come out negative
      // and take entry 0, the full shadow; those past the radius take entry 255.
      int32_t value = Truncate((sqrt(dx * dx + dy * dy) - inner) * step);
      int32_t index = Min(Max(value >> 16, 0), 255);
      UIBlendPixel(row + x, gradient->ramp[index]);
    }
  }
}

void UIDrawBox(const UIPainter *painter, UIRectangle box, const UIBoxStyle *style, const void *fillPaint,
               const void *borderPaint, float scale, const UIGradientStop *fillStops,
               const UIGradientStop *borderStops) {
  const double f = scale;
  // Insets are added to each edge, so a positive right or bottom inset moves that edge outwards
  // while a positive left or top one moves it inwards. The sum is truncated after scaling.
  int32_t L = Truncate(box.left + style->insets[0] * f), R = Truncate(box.right + style->insets[1] * f);
  int32_t T = Truncate(box.top + style->insets[2] * f), B = Truncate(box.bottom + style->insets[3] * f);
  const UIRectangle &clip = painter->clip;
  if (R <= clip.left || L >= clip.right || B <= clip.top || T >= clip.bottom) return;
  // Everything below relies on a width and height of at least 1, the proportional shrinking
  // included.
  if (R <= L || B <= T) return;
  int32_t W = R - L, H = B - T;
  bool shadow = style->flags & UI_BOX_SHADOW;
  int32_t fillKind = style->fillKind, borderKind = style->borderKind;
  const uint32_t *fillColour = (const uint32_t *)fillPaint, *borderColour = (const uint32_t *)borderPaint;

  UIGradient fillGradient, borderGradient;
  // The ramp spans the box after its insets, with the origin at its top-left pixel, so bands
  // painted separately line up as one continuous gradient.
  if (fillKind == UI_PAINT_GRADIENT) {
    UIGradientBuild(&fillGradient, (const UIGradientSpec *)fillPaint, W, H, fillStops);
    fillGradient.originX = L;
    fillGradient.originY = T;
  }
  if (borderKind == UI_PAINT_NONE && fillKind == UI_PAINT_NONE) return;
  if (borderKind == UI_PAINT_GRADIENT) {
    UIGradientBuild(&borderGradient, (const UIGradientSpec *)borderPaint, W, H, borderStops);
    borderGradient.originX = L;
    borderGradient.originY = T;
  }
  // Only a solid border becomes a shadow ramp. With the flag set and another border kind, the
  // single width and radius still apply but the border is painted as usual.
  bool shadowRamp = shadow && borderKind == UI_PAINT_SOLID;
  if (shadowRamp) {
    uint32_t colour = *borderColour;
    for (int i = 0; i < 256; i++) {
      // The profile scales the border colour's own alpha: at alpha 128, entry 128 gives 0.105399 *
      // 128, cut to 13.
      borderGradient.ramp[i] = WithAlpha(colour, (uint32_t)Truncate(uiShadowProfile[i] * (colour >> 24)));
    }
    borderGradient.opaque = 0;
    // From here on the border takes the gradient path in every fill call, so the shadow needs no
    // separate band painter.
    borderKind = UI_PAINT_GRADIENT;
  }

  const int8_t *radiusBytes = style->radii, *borderBytes = style->borders;
  int8_t same[4];
  if (shadow) {
    for (int i = 0; i < 4; i++) same[i] = style->radii[0];
    radiusBytes = same;
  }
  // Radii are rounded to the nearest pixel while borders further down are truncated: at scale 1.5
  // a radius of 3 becomes 5 and a border of 1 stays 1.
  int32_t rTL = Max(Truncate(radiusBytes[0] * f + 0.5), 0), rTR = Max(Truncate(radiusBytes[1] * f + 0.5), 0);
  int32_t rBL = Max(Truncate(radiusBytes[2] * f + 0.5), 0), rBR = Max(Truncate(radiusBytes[3] * f + 0.5), 0);
  // Each corner belongs to two sides, so all four sides are checked. Shrinking never enlarges a
  // radius, so a later pass does not undo an earlier one.
  ShrinkPair(&rTL, &rTR, W);
  ShrinkPair(&rBL, &rBR, W);
  ShrinkPair(&rTL, &rBL, H);
  ShrinkPair(&rTR, &rBR, H);
  int8_t sameBorder[4];
  if (shadow) {
    for (int i = 0; i < 4; i++) sameBorder[i] = style->borders[0];
    borderBytes = sameBorder;
  }
  int32_t bL = Max(Truncate(borderBytes[0] * f), 0), bR = Max(Truncate(borderBytes[1] * f), 0);
  int32_t bT = Max(Truncate(borderBytes[2] * f), 0), bB = Max(Truncate(borderBytes[3] * f), 0);
  ShrinkPair(&bL, &bR, W);
  ShrinkPair(&bT, &bB, H);
  // A shadow needs a band on every side, as each width divides the ramp below. Widths can reach 0
  // by scaling or by shrinking: two borders of 1 on a box one pixel wide become 0 each.
  if (shadow && (!bL || !bR || !bT || !bB)) return;

  // Border bands; a shadow's ramp runs across each band from its inner edge outwards.
  if (shadowRamp) ShadowSteps(&borderGradient, Truncate(-rampUnit / bL), 0, L + bL, T);
  // The side bands stop short of the corner squares and of the top and bottom borders, whichever
  // reaches further.
  UIRectangle leftBand = Area(L, L + bL, T + Max(rTL, bT), B - Max(rBL, bB));
  UIPainterFill(painter, leftBand, borderKind, borderColour, &borderGradient);
  if (shadowRamp) {
    // The left strips below the corners share the left band's ramp.
    if (rTL <= Max(bL, bT)) UIPainterFill(painter, Area(L, L + rTL, T + rTL, T + Max(bL, bT)), borderKind, borderColour, &borderGradient);
    if (rBL <= Max(bL, bB)) UIPainterFill(painter, Area(L, L + rBL, B - Max(bL, bB), B - rBL), borderKind, borderColour, &borderGradient);
    // Must follow the left strips, which still need the left ramp. The origin lies one pixel
    // inside the band, mirroring the left side.
    ShadowSteps(&borderGradient, Truncate(rampUnit / bR), 0, R - bR - 1, T);
  }
  UIPainterFill(painter, Area(R - bR, R, T + Max(rTR, bT), B - Max(rBR, bB)), borderKind, borderColour, &borderGradient);
  if (shadowRamp) {
    if (rTR <= Max(bR, bT)) UIPainterFill(painter, Area(R - rTR, R, T + rTR, T + Max(bR, bT)), borderKind, borderColour, &borderGradient);
    if (rBR <= Max(bR, bB)) UIPainterFill(painter, Area(R - rBR, R, B - Max(bR, bB), B - rBR), borderKind, borderColour, &borderGradient);
    // The ramp turns vertical here, so both right-hand strips have to be painted before this call.
    ShadowSteps(&borderGradient, 0, Truncate(-rampUnit / bT), L, T + bT);
  }
  UIPainterFill(painter, Area(L + rTL, R - rTR, T, T + bT), borderKind, borderColour, &borderGradient);
  if (shadowRamp) ShadowSteps(&borderGradient, 0, Truncate(rampUnit / bB), L, B - bB - 1);
  UIPainterFill(painter, Area(L + rBL, R - rBR, B - bB, B), borderKind, borderColour, &borderGradient);

  // Interior, leaving out the corner squares.
  int32_t tMin = Max(Min(rTL, rTR), bT), tMax = Max(Max(rTL, rTR), bT);
  int32_t bMin = Max(Min(rBL, rBR), bB), bMax = Max(Max(rBL, rBR), bB);
  UIPainterFill(painter, Area(L + rTL, R - rTR, T + bT, T + tMin), fillKind, fillColour, &fillGradient);
  // Past the smaller corner, the fill widens on that corner's side only. Equal radii make this
  // band empty, so the choice then has no effect.
  UIPainterFill(painter, rTR < rTL ? Area(L + rTL, R - bR, T + tMin, T + tMax) : Area(L + bL, R - rTR, T + tMin, T + tMax),
                fillKind, fillColour, &fillGradient);
  UIPainterFill(painter, Area(L + bL, R - bR, T + tMax, B - bMax), fillKind, fillColour, &fillGradient);
  // The same split mirrored for the bottom, where the rows next to the middle are the ones beside
  // the larger corner alone.
  UIPainterFill(painter, rBL <= rBR ? Area(L + bL, R - rBR, B - bMax, B - bMin) : Area(L + rBL, R - bR, B - bMax, B - bMin),
                fillKind, fillColour, &fillGradient);
  UIPainterFill(painter, Area(L + rBL, R - rBR, B - bMin, B - bB), fillKind, fillColour, &fillGradient);

  if (shadowRamp) {
    UIPainterRadialFill(painter, Area(L, L + rTL, T, T + rTL), L + rTL, T + rTL, bL, rTL, &borderGradient);
    // The right and bottom centres sit one pixel further in because distance is taken between
    // whole pixels. Columns then lie 1 to the radius away on either side, matching the steps of
    // the straight bands.
    UIPainterRadialFill(painter, Area(R - rTR, R, T, T + rTR), R - rTR - 1, T + rTR, bL, rTR, &borderGradient);
    UIPainterRadialFill(painter, Area(L, L + rBL, B - rBL, B), L + rBL, B - rBL - 1, bL, rBL, &borderGradient);
    UIPainterRadialFill(painter, Area(R - rBR, R, B - rBR, B), R - rBR - 1, B - rBR - 1, bL, rBR, &borderGradient);
    // Shadow corners are complete at this point; the strips were painted along with their side's
    // ramp.
    return;
  }
  // Strips between a corner square and a thicker border.
  if (rTL <= Max(bL, bT)) UIPainterFill(painter, Area(L, L + rTL, T + rTL, T + Max(bL, bT)), borderKind, borderColour, &borderGradient);
  if (rTR <= Max(bR, bT)) UIPainterFill(painter, Area(R - rTR, R, T + rTR, T + Max(bR, bT)), borderKind, borderColour, &borderGradient);
  if (rBL <= Max(bL, bB)) UIPainterFill(painter, Area(L, L + rBL, B - Max(bL, bB), B - rBL), borderKind, borderColour, &borderGradient);
  if (rBR <= Max(bR, bB)) UIPainterFill(painter, Area(R - rBR, R, B - Max(bR, bB), B - rBR), borderKind, borderColour, &borderGradient);
  // Where two borders of different width meet, the corner uses the thicker one. The centres need
  // no one-pixel shift here, as samples are taken within pixels around a point on the pixel grid.
  UIPainterRoundedBorder(painter, Area(L, L + rTL, T, T + rTL), L + rTL, T + rTL, Max(bL, bT), rTL, fillKind,
                         fillColour, borderKind, borderColour, &fillGradient, &borderGradient);
  UIPainterRoundedBorder(painter, Area(R - rTR, R, T, T + rTR), R - rTR, T + rTR, Max(bR, bT), rTR, fillKind,
                         fillColour, borderKind, borderColour, &fillGradient, &borderGradient);
  UIPainterRoundedBorder(painter, Area(L, L + rBL, B - rBL, B), L + rBL, B - rBL, Max(bL, bB), rBL, fillKind,
                         fillColour, borderKind, borderColour, &fillGradient, &borderGradient);
  UIPainterRoundedBorder(painter, Area(R - rBR, R, B - rBR, B), R - rBR, B - rBR, Max(bR, bB), rBR, fillKind,
                         fillColour, borderKind, borderColour, &fillGradient, &borderGradient);
}

void UIDrawBoxScaled(Bitmap *canvas, UIRectangle box, const UIBoxStyle *style, const void *fillPaint,
                     const void *borderPaint, const UIGradientStop *fillStops, const UIGradientStop *borderStops) {
  // Each edge is scaled by itself rather than as position plus size, so boxes that share an edge
  // in units also share it in pixels.
  UIRectangle pixels = {UIScaled(box.left), UIScaled(box.right), UIScaled(box.top), UIScaled(box.bottom)};
  // Bitmap rows are packed, so the canvas width doubles as the stride.
  UIPainter painter = {{0, (int32_t)canvas->width, 0, (int32_t)canvas->height}, canvas->pixels, (int32_t)canvas->width};
  UIDrawBox(&painter, pixels, style, fillPaint, borderPaint, uiState.scale / 100.0f, fillStops, borderStops);
}

void UIDrawDefaultPanel(Bitmap *canvas, UIRectangle box) {
  static const UIBoxStyle panel = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, UI_PAINT_GRADIENT, UI_PAINT_SOLID};
  static const UIGradientSpec ramp = {0, 1, 0, 2, 0};
  // The stops are converted to the canvas's channel order on each call, while the accent colour is
  // passed on as stored.
  UIGradientStop stops[2] = {{UIColourFromABGR(0xFF0C0D0E), 0}, {UIColourFromABGR(0xFF262627), 100}};
  // Paints are passed by address, so the colour is held in a local that lives until the drawing
  // call returns.
  uint32_t accent = uiState.accentColour;
  UIDrawBoxScaled(canvas, box, &panel, &ramp, &accent, stops, nullptr);
}
