// Canvas primitives: fills, rounded fills, frames, shadows, the two patterns and bitmap blits,
// drawn straight into the canvas Bitmap on the UI thread.
//
// The canvas counts as opaque: a colour of alpha 255 is written as it is, alpha 0 leaves the pixel,
// any other alpha a mixes each channel as (source * a + destination * (255 - a)) >> 8 and leaves
// alpha 0xFF. Colours are in canvas order (ui/palette.h). Arguments in design units are converted
// with the UI scale one by one (v * S / 100, truncated) unless a call says it converts a sum.
//
// The bitmap blits take the Bitmap of a skin image for the current scale with the image's drawing
// offset already added; a skin image's own drawing calls put those two together.
#pragma once

#include <cstdint>

#include "ui/bitmap.h"

// One pixel of the blend rule with an explicit alpha (1 to 254 blend; the callers sort out 0 and 255).
inline uint32_t UIBlend(uint32_t destination, uint32_t colour, uint32_t alpha) {
  uint32_t keep = 255 - alpha;
  uint32_t redBlue = (((colour & 0x00FF00FF) * alpha + (destination & 0x00FF00FF) * keep) >> 8) & 0x00FF00FF;
  uint32_t green = (((colour & 0x0000FF00) * alpha + (destination & 0x0000FF00) * keep) >> 8) & 0x0000FF00;
  return 0xFF000000 | redBlue | green;
}

// The blend rule with the colour's own alpha.
inline void UIBlendPixel(uint32_t *pixel, uint32_t colour) {
  uint32_t alpha = colour >> 24;
  if (alpha == 255) *pixel = colour;
  else if (alpha) *pixel = UIBlend(*pixel, colour, alpha);
}

void UIDrawBlock(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void UIDrawBlockScaled(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
// Anti-aliased rounded fill; the radius is cut to half the (clipped) width and height.
void UIDrawRoundedBlock(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                        int32_t radius);
void UIDrawRoundedBlockScaled(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t colour, int32_t radius);
// A frame of `thickness` pixels inside the rectangle (pixels, or units for the rectangle of the scaled form).
void UIDrawBorder(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                  int32_t thickness);
void UIDrawBorderScaled(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                        int32_t thickness);
// Frames just outside a rectangle in units: 1 pixel, or `thickness` pixels (the focus ring).
void UIDrawOutline(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void UIDrawOutlineThick(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                        int32_t thickness);
// Strips right of and below a rectangle in units, in PAL_POPUP_SHADOW.
void UIDrawShadow(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height);
// Diagonal hatch in PAL_PREVIEW_BACKGROUND_DISABLED, inset by 2 units.
void UIDrawHatch(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height);
// The preview background: PAL_PREVIEW_BACKGROUND_NORMAL with a dot grid (a white frame in high contrast).
void UIDrawDitheredPanel(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height);

// Blends a caller's pixel array, whole or not at all (never at a negative position or past the edges).
void UIDrawPixels(Bitmap *canvas, int32_t x, int32_t y, bool positionInUnits, const uint32_t *pixels,
                  uint32_t width, uint32_t height);
// Blends the whole bitmap, or draws nothing if it does not fit.
void UIDrawBitmap(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, bool positionInUnits);
// Copies the bitmap at a position in units, clipped to the canvas's right and bottom edges.
void UIDrawBitmapOpaque(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y);
// Blends with an extra opacity (0-255), whole or not at all.
void UIDrawBitmapAlpha(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, uint32_t opacity);
// Paints the colour through the bitmap's alpha, whole or not at all.
void UIDrawBitmapTinted(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, uint32_t colour);
// One frame of a vertical film strip, from source position (units) and frame height (units).
void UIDrawBitmapFrame(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, int32_t frameIndex,
                       int32_t frameHeight, int32_t sourceX, int32_t sourceY);
// Copies the bitmap's pixels under a rectangle in units to the same canvas pixels (the bitmap taken as
// placed at the canvas origin), to restore a background.
void UIDrawBitmapPart(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, int32_t width, int32_t height);

// Anti-aliased filled polygon (non-zero rule) of `count` points given as x, y pairs in pixels.
void UIDrawPolygon(Bitmap *canvas, const float *points, uint32_t count, uint32_t colour);
// Anti-aliased open polyline of `lineWidth` pixels, with bevel joins and butt ends.
void UIDrawPolyline(Bitmap *canvas, const float *points, uint32_t count, uint32_t colour, float lineWidth);
