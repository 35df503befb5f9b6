// Images of the vector renderer: the 32-bit canvas it returns, float images for shadows and blurs,
// the Gaussian blur, compositing and the 2 x 3 matrices of node transforms.
#pragma once

#include <cstdint>

// Rows packed, 0xAARRGGBB, not premultiplied. A zeroed record is the empty (0 x 0) image.
struct VectorCanvas {
  uint32_t width, height;
  uint32_t *pixels;
};

// width x height pixels of four floats (the channels of bits 0-7, 8-15 and 16-23, then alpha; each
// 0 to 1), followed by the border pixel, which stands for everything outside the image in a blur.
struct FloatImage {
  int32_t width, height;
  float *pixels;
};

// Allocates a zeroed canvas; false (and an empty canvas) when it cannot.
bool VectorCanvasCreate(VectorCanvas *canvas, uint32_t width, uint32_t height);
void VectorCanvasFree(VectorCanvas *canvas);

bool FloatImageCreate(FloatImage *image, int32_t width, int32_t height);
void FloatImageFree(FloatImage *image);
float *FloatImagePixel(const FloatImage &image, int32_t x, int32_t y);
float *FloatImageBorder(const FloatImage &image);
// Each byte / 255, and back (each value x 255, truncated into 0 .. 255).
void FloatImageFromCanvas(FloatImage *image, const VectorCanvas &canvas);
void FloatImageToCanvas(const FloatImage &image, VectorCanvas *canvas);

// Separable Gaussian blur, sigma = radius / 2 over +-3 sigma (at most kVectorMaxBlurHalfWidth taps to
// each side). Taps outside the image take the nearest edge pixel when `clampEdges`, else the border
// pixel. False when the scratch image cannot be allocated (the image is unchanged).
constexpr int32_t kVectorMaxBlurHalfWidth = 256;
bool ImageGaussianBlur(FloatImage *image, int32_t width, int32_t height, uint8_t clampEdges, float radius);
// The taps that blur takes at each pixel of a width x height image, both passes (0: no blur).
uint64_t ImageGaussianBlurTaps(int32_t width, int32_t height, float radius);

// Places `source` at (x, y) in `destination`, dropping what falls outside. Without `blend` its pixels
// replace the destination's; with it, each pixel's alpha is scaled by `opacity` and blended "over".
void ImageComposite(VectorCanvas *destination, const VectorCanvas &source, int32_t x, int32_t y, uint8_t blend,
                    float opacity);

// 2 x 3 matrices (a b c / d e f): (x, y) -> (a x + b y + c, d x + e y + f).
struct VectorPoint {
  float x, y;
};
VectorPoint VectorMatrixApply(const float m[6], VectorPoint p);
// out = a . b (b applied first); out may alias either.
void VectorMatrixMultiply(float out[6], const float a[6], const float b[6]);
// out may alias m. A singular matrix gives non-finite entries.
void VectorMatrixInvert(float out[6], const float m[6]);
