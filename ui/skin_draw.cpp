// The drawing calls that take a skin picture: its bitmap for the current scale, with the picture's
// drawing offset added where the call says so (ui/skin_draw.h).
#include "ui/skin_draw.h"

#include "ui/canvas.h"
#include "ui/palette.h"

// Each call fetches the picture's bitmap for the current scale and passes it to the matching
// canvas blit. The fetch can decode and allocate, so the first draw after a scale or skin change
// costs more. The local Bitmap only borrows its pixels from the picture's cache and is therefore
// not freed here. The picture pointer must not be null.
void UIDrawImage(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, bool positionInUnits) {
  Bitmap bitmap = UIImageGetForScale(image);
  UIDrawBitmap(canvas, &bitmap, x + image->xOffset, y + image->yOffset, positionInUnits);
}

void UIDrawImageOpaque(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y) {
  Bitmap bitmap = UIImageGetForScale(image);
  UIDrawBitmapOpaque(canvas, &bitmap, x + image->xOffset, y + image->yOffset);
}

void UIDrawImageAlpha(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, uint32_t opacity) {
  Bitmap bitmap = UIImageGetForScale(image);
  UIDrawBitmapAlpha(canvas, &bitmap, x + image->xOffset, y + image->yOffset, opacity);
}

void UIDrawImageTinted(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, uint32_t colour) {
  Bitmap bitmap = UIImageGetForScale(image);
  UIDrawBitmapTinted(canvas, &bitmap, x + image->xOffset, y + image->yOffset, colour);
}

// SKIN_CheckboxOn has a yOffset of -1, so at the same y it would land one lower here than through
// UIDrawImage.
void UIDrawImageFrame(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, int32_t frameIndex,
                      int32_t frameHeight, int32_t sourceX, int32_t sourceY) {
  Bitmap bitmap = UIImageGetForScale(image);
  UIDrawBitmapFrame(canvas, &bitmap, x, y, frameIndex, frameHeight, sourceX, sourceY);
}

void UIDrawImagePart(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, int32_t width, int32_t height) {
  Bitmap bitmap = UIImageGetForScale(image);
  UIDrawBitmapPart(canvas, &bitmap, x, y, width, height);
}
