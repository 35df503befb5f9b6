// The box painter: a rectangle with per-side borders and insets, per-corner radii, and a fill and a
// border paint (none, a solid colour, a linear gradient), drawn at any UI scale on a clipped target.
// A style flag turns a solid border into a soft shadow whose alpha falls off across the border.
//
// Radii or borders that add up past a side are shrunk in proportion; a box whose insets leave it
// empty or inverted draws nothing, and negative radii or borders count as 0. The painter never
// allocates: gradients are built on the caller's stack.
#pragma once

#include <cstdint>

#include "ui/bitmap.h"
#include "ui/rectangle.h"

struct UIPainter {
  UIRectangle clip;  // nothing is drawn outside it
  uint32_t *pixels;  // the canvas
  int32_t stride;    // pixels per row
};

enum : int8_t {
  UI_BOX_SHADOW = 1,  // flags bit 0: one border width (byte 0) and radius (byte 8), solid border as a shadow
};

enum UIPaintKind : int8_t {
  UI_PAINT_NONE = 0,
  UI_PAINT_SOLID = 1,     // the paint argument points at a u32 colour
  UI_PAINT_GRADIENT = 2,  // the paint argument points at a UIGradientSpec, with an array of stops
};

// 15 bytes in design units, multiplied by f = S / 100 when drawn.
struct UIBoxStyle {
  int8_t borders[4];  // left, right, top, bottom
  int8_t insets[4];   // added to the left, right, top and bottom edge
  int8_t radii[4];    // top-left, top-right, bottom-left, bottom-right
  int8_t flags;
  int8_t fillKind;
  int8_t borderKind;
};
static_assert(sizeof(UIBoxStyle) == 15, "a box style is 15 bytes");

struct UIGradientSpec {
  float dx;      // how far the ramp advances across the box's width (1 = the whole ramp)
  float dy;      // the same down its height
  float offset;  // ramp position at the top-left pixel, 0 to 1
  uint8_t stopCount;
  uint8_t flags;  // bit 0: interpolate colours in squared space
};

struct UIGradientStop {
  uint32_t colour;
  int8_t position;  // percent, increasing
};

// A built ramp. Fixed point: 2^24 is the whole ramp, the entry is value >> 16, clamped to 0..255.
struct UIGradient {
  uint32_t ramp[256];
  int32_t offset, stepColumn, stepRow;
  int32_t originX, originY;  // the pixel where `offset` applies
  uint8_t opaque;            // every entry has alpha 0xFF
};

// The shadow's alpha profile: exp(-9 (i / 256)^2) cut to six decimals, entry 255 being 0.
extern const float uiShadowProfile[256];

void UIDrawBox(const UIPainter *painter, UIRectangle box, const UIBoxStyle *style, const void *fillPaint,
               const void *borderPaint, float scale, const UIGradientStop *fillStops,
               const UIGradientStop *borderStops);
// The box in units on the whole canvas, at the current UI scale.
void UIDrawBoxScaled(Bitmap *canvas, UIRectangle box, const UIBoxStyle *style, const void *fillPaint,
                     const void *borderPaint, const UIGradientStop *fillStops, const UIGradientStop *borderStops);
// The built-in panel: a vertical dark ramp with a 1-unit border in the accent colour.
void UIDrawDefaultPanel(Bitmap *canvas, UIRectangle box);

// Builds the ramp and steps for a box of width x height pixels; nothing when `spec` is null. The
// caller sets the origin.
void UIGradientBuild(UIGradient *gradient, const UIGradientSpec *spec, int32_t width, int32_t height,
                     const UIGradientStop *stops);
void UIPainterFill(const UIPainter *painter, UIRectangle area, int32_t kind, const uint32_t *colour,
                   const UIGradient *gradient);
// One anti-aliased corner square, 8 x 8 samples a pixel, against a circle centred at (centreX, centreY).
void UIPainterRoundedBorder(const UIPainter *painter, UIRectangle square, int32_t centreX, int32_t centreY,
                            int32_t border, int32_t radius, int32_t fillKind, const uint32_t *fillColour,
                            int32_t borderKind, const uint32_t *borderColour, const UIGradient *fillGradient,
                            const UIGradient *borderGradient);
// One corner of a shadow: the ramp by distance from the centre.
void UIPainterRadialFill(const UIPainter *painter, UIRectangle square, int32_t centreX, int32_t centreY,
                         int32_t border, int32_t radius, const UIGradient *gradient);
