// Blits of skin pictures: each takes the picture's bitmap for the current UI scale (loading it on
// first use). UIDrawImage, UIDrawImageOpaque, UIDrawImageAlpha and UIDrawImageTinted add the
// picture's drawing offset to the position (as pixels when the position is in pixels); the frame and
// part blits do not. A picture with no bitmap draws nothing.
#pragma once

#include <cstdint>

#include "ui/bitmap.h"
#include "ui/skin.h"

void UIDrawImage(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, bool positionInUnits);
void UIDrawImageOpaque(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y);
void UIDrawImageAlpha(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, uint32_t opacity);
void UIDrawImageTinted(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, uint32_t colour);
void UIDrawImageFrame(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, int32_t frameIndex,
                      int32_t frameHeight, int32_t sourceX, int32_t sourceY);
void UIDrawImagePart(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y, int32_t width, int32_t height);
