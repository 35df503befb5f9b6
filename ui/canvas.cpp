// Canvas primitives (see ui/canvas.h).
#include "ui/canvas.h"

#include <cmath>

#include "ui/palette.h"

namespace {

// Draws fills, frames, patterns and images straight into the canvas's pixel array, using half-open
// pixel ranges. A call first turns units into pixels, then tests them against the canvas, and
// after that runs loops that index pixels with no test of their own. Fills, the hatch and the
// opaque copy are trimmed to the canvas, while blended images are drawn whole or not at all.
// Borders, outlines and shadows are strips handed to UIDrawBlock and take their clipping from it.
// Scale, palette and contrast are read from the shared uiState and not changed here.
struct PixelArea {
  int32_t left, right, top, bottom;
};

// The part of a rectangle inside the canvas; false when nothing is left. Sums are taken in 64 bits so
// that no position near the integer limits wraps.
bool ClipToCanvas(const Bitmap *canvas, int64_t x, int64_t y, int64_t width, int64_t height, PixelArea *area) {
  // Sizes that callers have reduced by a margin, radius or thickness can arrive at zero or below,
  // and count as empty.
  if (width <= 0 || height <= 0) return false;
  int64_t left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
  // The far edge is measured from the unclipped x, so the hidden part is not added back. On a
  // canvas 100 wide, x = -10 with width 30 gives left 0 and right 20.
  int64_t right = x + width > canvas->width ? canvas->width : x + width;
  int64_t bottom = y + height > canvas->height ? canvas->height : y + height;
  if (left >= right || top >= bottom) return false;
  *area = {(int32_t)left, (int32_t)right, (int32_t)top, (int32_t)bottom};
  return true;
}

// Truncates toward zero: at scale 150, 3 units become 4 pixels and -3 become -4. The parameter is
// 64-bit so that callers can pass a sum such as x + width without wrapping it first.
int32_t Scale(int64_t units) { return (int32_t)(units * uiState.scale / 100); }

// Whole-or-nothing placement of a blit: the pixel position, or false when the image does not fit.
bool PlaceWhole(const Bitmap *canvas, int64_t px, int64_t py, uint32_t width, uint32_t height) {
  // An image with no width or height is refused as well. Touching the right or bottom edge still
  // fits, since px + width is one past the last column.
  return px >= 0 && py >= 0 && width && height && px + width <= canvas->width && py + height <= canvas->height;
}

// Position in units for the blits that allow a position just left of or above the canvas (x * S from
// -99 up truncates to pixel 0).
bool ScaledPosition(int32_t x, int32_t y, int64_t *px, int64_t *py) {
  // The test is on the product before division, because Scale would hide the sign. At scale 50, x
  // = -1 gives -50 and lands on pixel 0, while x = -2 gives -100 and is refused. The position
  // handed back is therefore not negative.
  if ((int64_t)x * uiState.scale < -99 || (int64_t)y * uiState.scale < -99) return false;
  *px = Scale(x);
  *py = Scale(y);
  return true;
}

// Does no bounds test, so a caller must have had true from PlaceWhole for the same position and
// size. The source rows are packed, with exactly `width` pixels from one row to the next.
void BlendWhole(Bitmap *canvas, int64_t px, int64_t py, const uint32_t *pixels, uint32_t width, uint32_t height,
                uint32_t opacity) {
  for (uint32_t row = 0; row < height; row++) {
    uint32_t *to = canvas->pixels + (uint64_t)(py + row) * canvas->width + px;
    const uint32_t *from = pixels + (uint64_t)row * width;
    for (uint32_t column = 0; column < width; column++) {
      uint32_t colour = from[column];
      // The opacity scales the pixel's own alpha and leaves its colour channels alone: opacity 128
      // on alpha 255 gives 32640 >> 8 = 127. At 255 this step is skipped, since 255 * 255 >> 8 is
      // 254 and would turn opaque pixels into blended ones.
      if (opacity != 255) colour = (colour & 0x00FFFFFF) | (opacity * (colour >> 24) >> 8) << 24;
      UIBlendPixel(to + column, colour);
    }
  }
}

// Fills one quarter of a disc. The centre is the corner of the square that faces the inside of the
// block. The square must already lie on the canvas, because the pixels are addressed without
// clipping.
void RoundedCorner(Bitmap *canvas, const PixelArea &square, int32_t centreX, int32_t centreY, int32_t radius,
                   uint32_t colour) {
  // Squared limits one pixel either side of the radius, compared in whole numbers: beyond the
  // outer one a pixel is skipped before its square root is taken.
  int64_t outer = (int64_t)(radius + 1) * (radius + 1), inner = (int64_t)(radius - 1) * (radius - 1);
  uint32_t alpha = colour >> 24;
  for (int32_t y = square.top; y < square.bottom; y++) {
    for (int32_t x = square.left; x < square.right; x++) {
      int64_t dx = x - centreX, dy = y - centreY;
      int64_t squared = dx * dx + dy * dy;
      if (squared > outer) continue;
      uint32_t *pixel = canvas->pixels + (uint64_t)y * canvas->width + x;
      // The half added to each offset measures from the middle of the pixel, while dx and dy point
      // at its top left corner.
      float distance = sqrtf((float)((dx + 0.5) * (dx + 0.5) + (dy + 0.5) * (dy + 0.5)));
      if (squared < inner || distance < radius - 0.5f) {
        UIBlendPixel(pixel, colour);
      } else if (distance < radius + 0.5f) {
        // The edge fades over a band one pixel wide centred on the radius. With radius 10,
        // distance 10.2 and alpha 255, coverage is about 0.3 and the edge alpha is 76.
        uint32_t edge = (uint32_t)((radius + 0.5f - distance) * alpha);
        UIBlendPixel(pixel, (colour & 0x00FFFFFF) | edge << 24);
      }
    }
  }
}

}  // namespace

void UIDrawBlock(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  PixelArea area;
  uint32_t alpha = colour >> 24;
  // Alpha 0 has to stop here: UIBlend with alpha 0 still computes channel * 255 >> 8, which would
  // turn 255 into 254.
  if (!alpha || !ClipToCanvas(canvas, x, y, width, height, &area)) return;
  for (int32_t row = area.top; row < area.bottom; row++) {
    uint32_t *pixel = canvas->pixels + (uint64_t)row * canvas->width;
    if (alpha == 255) {
      for (int32_t column = area.left; column < area.right; column++) pixel[column] = colour;
    } else {
      for (int32_t column = area.left; column < area.right; column++) {
        pixel[column] = UIBlend(pixel[column], colour, alpha);
      }
    }
  }
}

// Position and size are converted separately, so the right edge is Scale(x) + Scale(width). At
// scale 150, x = 1 and width = 1 end at pixel 2, where Scale(2) would be 3.
void UIDrawBlockScaled(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  UIDrawBlock(canvas, Scale(x), Scale(y), Scale(width), Scale(height), colour);
}

void UIDrawRoundedBlock(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                        int32_t radius) {
  if (radius <= 0) {
    UIDrawBlock(canvas, x, y, width, height, colour);
    return;
  }
  PixelArea area;
  // Clipping comes before rounding, so a block that runs off the canvas gets its round corners at
  // the canvas edge. It also keeps the corner squares on the canvas, which RoundedCorner relies
  // on.
  if (!ClipToCanvas(canvas, x, y, width, height, &area)) return;
  x = area.left;
  y = area.top;
  width = area.right - area.left;
  height = area.bottom - area.top;
  int32_t r = radius;
  if (r > width / 2) r = width / 2;
  if (r > height / 2) r = height / 2;
  // Three strips cover the block except its four corner squares: top and bottom between the
  // corners, and the middle at full width. They do not overlap, so a translucent colour is blended
  // once per pixel. For height 5 and r = 2 the strips are 2, 1 and 2 rows high.
  UIDrawBlock(canvas, x + r, y, width - 2 * r, r, colour);
  UIDrawBlock(canvas, x, y + r, width, height - 2 * r, colour);
  UIDrawBlock(canvas, x + r, y + height - r, width - 2 * r, r, colour);
  // A block one pixel wide or high cuts r to 0. Its top and bottom strips are then empty and the
  // middle strip has already filled it.
  if (r == 0) return;
  int32_t right = x + width, bottom = y + height;
  RoundedCorner(canvas, {x, x + r, y, y + r}, x + r, y + r, r, colour);
  RoundedCorner(canvas, {right - r, right, y, y + r}, right - r, y + r, r, colour);
  RoundedCorner(canvas, {x, x + r, bottom - r, bottom}, x + r, bottom - r, r, colour);
  RoundedCorner(canvas, {right - r, right, bottom - r, bottom}, right - r, bottom - r, r, colour);
}

void UIDrawRoundedBlockScaled(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t colour, int32_t radius) {
  UIDrawRoundedBlock(canvas, Scale(x), Scale(y), Scale(width), Scale(height), colour, Scale(radius));
}

void UIDrawBorder(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                  int32_t thickness) {
  // Without this test a rectangle of zero width would still show its side strips, whose width is
  // the thickness.
  if (width == 0 || height == 0) return;
  UIDrawBlock(canvas, x, y, width, thickness, colour);
  UIDrawBlock(canvas, x, y + height - thickness, width, thickness, colour);
  // The sides leave out the rows of the top and bottom strips, so a translucent corner is not
  // blended twice. A height of 50 with thickness 2 leaves sides 46 high.
  UIDrawBlock(canvas, x, y + thickness, thickness, height - 2 * thickness, colour);
  UIDrawBlock(canvas, x + width - thickness, y + thickness, thickness, height - 2 * thickness, colour);
}

void UIDrawBorderScaled(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                        int32_t thickness) {
  // The thickness is passed on in pixels, so the frame keeps its line weight at every UI scale.
  UIDrawBorder(canvas, Scale(x), Scale(y), Scale(width), Scale(height), colour, thickness);
}

void UIDrawOutlineThick(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                        int32_t thickness) {
  x = Scale(x);
  y = Scale(y);
  width = Scale(width);
  height = Scale(height);
  // Tested after conversion, so a size that truncates to 0 pixels, such as 1 unit at scale 50,
  // gets no outline.
  if (width == 0 || height == 0) return;
  int32_t t = thickness;
  // The top and bottom strips reach t pixels past both sides and own the corners; the side strips
  // cover just the height of the rectangle.
  UIDrawBlock(canvas, x - t, y - t, width + 2 * t, t, colour);
  UIDrawBlock(canvas, x - t, y + height, width + 2 * t, t, colour);
  UIDrawBlock(canvas, x - t, y, t, height, colour);
  UIDrawBlock(canvas, x + width, y, t, height, colour);
}

void UIDrawOutline(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  UIDrawOutlineThick(canvas, x, y, width, height, colour, 1);
}

void UIDrawShadow(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height) {
  uint32_t colour = uiState.palette[PAL_POPUP_SHADOW];
  // The right strip starts 3 units down and runs 3 units below the rectangle, so it includes the
  // bottom right corner. The lower strip stops where it begins, at x + width. At width 3 or less
  // the lower strip has no positive size and UIDrawBlock drops it.
  UIDrawBlock(canvas, Scale((int64_t)x + width), Scale((int64_t)y + 3), Scale(3), Scale(height), colour);
  UIDrawBlock(canvas, Scale((int64_t)x + 3), Scale((int64_t)y + height), Scale((int64_t)width - 3), Scale(3), colour);
}

void UIDrawHatch(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height) {
  int32_t px = Scale((int64_t)x + 2), py = Scale((int64_t)y + 2);
  int32_t pw = Scale((int64_t)width - 4), ph = Scale((int64_t)height - 4);
  PixelArea area;
  // The inset takes 4 units from each size, so smaller areas come out negative and draw nothing.
  // Clipping also makes left and row non-negative, which the remainder in the loop below needs.
  if (pw < 1 || ph < 1 || !ClipToCanvas(canvas, px, py, pw, ph, &area)) return;
  uint32_t colour = uiState.palette[PAL_PREVIEW_BACKGROUND_DISABLED];
  for (int32_t row = area.top; row < area.bottom; row++) {
    uint32_t *line = canvas->pixels + (uint64_t)row * canvas->width;
    // The first column on this row whose (column + row) is a multiple of 4.
    for (int32_t column = area.left + (4 - (area.left + row) % 4) % 4; column < area.right; column += 4) {
      // The phase follows canvas coordinates, so neighbouring hatched areas line up. With left 5
      // and row 2 the first column is 6, and one row down it is 5, which gives the diagonal. The
      // colour is stored directly, whatever its alpha.
      line[column] = colour;
    }
  }
}

void UIDrawDitheredPanel(Bitmap *canvas, int32_t x, int32_t y, int32_t width, int32_t height) {
  UIDrawBlockScaled(canvas, x, y, width, height, uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL]);
  int64_t px = Scale(x), py = Scale(y), pw = Scale(width), ph = Scale(height);
  // The fill above was clipped, but the dots are written without clipping, so a panel that is not
  // wholly on the canvas keeps its plain background.
  if (px < 0 || py < 0 || px + pw > canvas->width || py + ph > canvas->height) return;
  if (uiState.highContrast) {
    UIDrawBorderScaled(canvas, x, y, width, height, 0xFFFFFFFF, 1);
    return;
  }
  if (pw < 1 || ph < 1) return;
  uint32_t grid = uiState.palette[PAL_PREVIEW_BACKGROUND_GRID];
  for (int64_t row = py; row < py + ph; row += 2) {
    // Dots fall on every second pixel both ways, counted from the panel's own corner: 5 by 3
    // pixels take columns 0, 2, 4 on rows 0 and 2.
    for (int64_t column = px; column < px + pw; column += 2) canvas->pixels[row * canvas->width + column] = grid;
  }
}

void UIDrawPixels(Bitmap *canvas, int32_t x, int32_t y, bool positionInUnits, const uint32_t *pixels,
                  uint32_t width, uint32_t height) {
  // The flag affects the position alone; width and height are pixels of the source array in both
  // cases.
  int64_t px = positionInUnits ? Scale(x) : x, py = positionInUnits ? Scale(y) : y;
  if (!PlaceWhole(canvas, px, py, width, height)) return;
  BlendWhole(canvas, px, py, pixels, width, height, 255);
}

void UIDrawBitmap(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, bool positionInUnits) {
  UIDrawPixels(canvas, x, y, positionInUnits, image->pixels, image->width, image->height);
}

void UIDrawBitmapOpaque(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y) {
  int64_t px, py;
  PixelArea area;
  if (!ScaledPosition(x, y, &px, &py) || !ClipToCanvas(canvas, px, py, image->width, image->height, &area)) return;
  for (int32_t row = area.top; row < area.bottom; row++) {
    const uint32_t *from = image->pixels + (uint64_t)(row - py) * image->width;
    uint32_t *to = canvas->pixels + (uint64_t)row * canvas->width;
    // Replaces pixels, alpha byte included, with no blending. As px and py are not negative,
    // clipping trims just the right and bottom: an image 40 wide at pixel 80 of a 100 wide canvas
    // copies its columns 0 to 19.
    for (int32_t column = area.left; column < area.right; column++) to[column] = from[column - px];
  }
}

void UIDrawBitmapAlpha(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, uint32_t opacity) {
  // Full opacity goes through the plain blend, which keeps opaque pixels exact. Opacity 0 takes
  // the path below and leaves the canvas unchanged.
  if (opacity >= 255) {
    UIDrawBitmap(canvas, image, x, y, true);
    return;
  }
  int64_t px, py;
  if (!ScaledPosition(x, y, &px, &py) || !PlaceWhole(canvas, px, py, image->width, image->height)) return;
  BlendWhole(canvas, px, py, image->pixels, image->width, image->height, opacity);
}

// The image serves as a mask: its alpha is multiplied by the colour's alpha and its own colour
// channels are ignored.
void UIDrawBitmapTinted(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, uint32_t colour) {
  int64_t px, py;
  if (!ScaledPosition(x, y, &px, &py) || !PlaceWhole(canvas, px, py, image->width, image->height)) return;
  for (uint32_t row = 0; row < image->height; row++) {
    uint32_t *to = canvas->pixels + (uint64_t)(py + row) * canvas->width + px;
    const uint32_t *from = image->pixels + (uint64_t)row * image->width;
    for (uint32_t column = 0; column < image->width; column++) {
      // Always a blend, even where both alphas are 255: 255 * 255 >> 8 is 254.
      uint32_t alpha = (from[column] >> 24) * (colour >> 24) >> 8;
      if (alpha) to[column] = UIBlend(to[column], colour, alpha);
    }
  }
}

void UIDrawBitmapFrame(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, int32_t frameIndex,
                       int32_t frameHeight, int32_t sourceX, int32_t sourceY) {
  int64_t px, py;
  if (!ScaledPosition(x, y, &px, &py) || !image->width || !image->height) return;
  // The frame offset is multiplied out before it is rounded, so the error does not grow with the
  // index. With frames of 33 units at scale 150, frame 2 starts at row 99, where twice the
  // truncated height of 49 would give 98.
  int64_t firstRow = ((int64_t)frameHeight * uiState.scale * frameIndex + 50) / 100 + (int64_t)sourceY * uiState.scale / 100;
  int64_t firstColumn = (int64_t)sourceX * uiState.scale / 100;
  int64_t rows = (int64_t)frameHeight * uiState.scale / 100;
  // A frame index or source position outside the strip draws nothing rather than reading outside it.
  if (firstRow < 0 || firstColumn < 0 || firstRow >= image->height || firstColumn >= image->width || rows <= 0) return;
  // A last frame that rounding pushes past the end of the strip is shortened to the rows that
  // exist. The canvas test below uses this shortened height.
  if (rows > image->height - firstRow) rows = image->height - firstRow;
  // A frame runs from the source column to the right edge of the image; there is no separate frame
  // width.
  int64_t columns = image->width - firstColumn;
  if (px + columns > canvas->width || py + rows > canvas->height) return;
  for (int64_t row = 0; row < rows; row++) {
    const uint32_t *from = image->pixels + (firstRow + row) * image->width + firstColumn;
    uint32_t *to = canvas->pixels + (py + row) * canvas->width + px;
    for (int64_t column = 0; column < columns; column++) UIBlendPixel(to + column, from[column]);
  }
}

void UIDrawBitmapPart(Bitmap *canvas, const Bitmap *image, int32_t x, int32_t y, int32_t width, int32_t height) {
  int64_t px = Scale(x), py = Scale(y), pw = Scale(width), ph = Scale(height);
  if (px < 0 || py < 0 || pw < 1 || ph < 1) return;
  // The same coordinates index both bitmaps, so the rectangle must fit inside each of them;
  // otherwise nothing is copied.
  if (px + pw > canvas->width || py + ph > canvas->height || px + pw > image->width || py + ph > image->height) return;
  for (int64_t row = py; row < py + ph; row++) {
    const uint32_t *from = image->pixels + row * image->width;
    uint32_t *to = canvas->pixels + row * canvas->width;
    for (int64_t column = px; column < px + pw; column++) to[column] = from[column];
  }
}
