// Images of the artwork generator: transparent RGBA pictures, 0xAARRGGBB and not premultiplied (the
// vector renderer's order), composited with the usual "over" rule, and written as PNG or PAM files.
// Text and lines are drawn with the editor's own font and polyline code into a coverage mask first
// and then composited in their colour, so that they keep their soft edges on transparent pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtImage {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

ArtImage ArtImageMake(uint32_t width, uint32_t height, uint32_t fill = 0);
// Composites `source` (width x height pixels) over the image with its top left at (x, y), clipped;
// `opacity` (0-255) scales the source's alpha.
void ArtImageOver(ArtImage *image, const uint32_t *source, uint32_t width, uint32_t height, int32_t x, int32_t y,
                  uint32_t opacity = 255);
// Paints `colour` through a coverage mask (one byte per pixel, 255 = covered) at (x, y).
void ArtImagePaintMask(ArtImage *image, const std::vector<uint8_t> &mask, uint32_t width, uint32_t height,
                       int32_t x, int32_t y, uint32_t colour);
// A rectangle filled with a colour by the over rule (pixels).
void ArtImageFillRect(ArtImage *image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
// A one-pixel frame just inside the rectangle (pixels).
void ArtImageFrameRect(ArtImage *image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
// The part of the image in the rectangle (pixels), clipped to the image.
ArtImage ArtImageCrop(const ArtImage &image, int32_t x, int32_t y, int32_t width, int32_t height);

bool ArtImageWritePNG(const ArtImage &image, const std::string &path);
bool ArtImageWritePAM(const ArtImage &image, const std::string &path);

// The font pack that text is drawn with (read from a file, kept for the whole run).
bool ArtFontLoad(const char *path);
// Draws a line of text (or a wrapped paragraph, alignment 3) as the editor does: the box is in units at
// scale `scale` (percent), alignment and style as in ui/text.h, the colour 0xAARRGGBB.
void ArtDrawText(ArtImage *image, int32_t scale, const char *text, int32_t x, int32_t y, int32_t width,
                 int32_t height, int32_t alignment, int32_t style, uint32_t colour);
// The width of the text in units at scale 100.
int32_t ArtMeasureText(const char *text, int32_t style);
// An open polyline through points given in units (x, y pairs), `lineWidth` units wide, with the
// editor's polyline drawing (bevel joins, butt ends).
void ArtDrawLine(ArtImage *image, int32_t scale, const std::vector<float> &points, float lineWidth, uint32_t colour);
