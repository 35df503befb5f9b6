/*
 * Provides the pixel storage and arithmetic under the node renderer. A canvas is unpacked into
 * floats, blurred there in two one-dimensional passes and packed again, and finished canvases are
 * laid over one another with clipping and opacity. The blur and its cost estimate share one half
 * width, so the work charged beforehand matches the taps taken. Create functions empty the record
 * first, so it can be passed to the matching free function even after a failure.
 */
#include "ui/vector_image.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ui/raster_paint.h"
#include "ui/raster_path.h"

bool VectorCanvasCreate(VectorCanvas *canvas, uint32_t width, uint32_t height) {
  *canvas = VectorCanvas{};
  // An empty size succeeds without pixels, so callers must test the pointer before drawing.
  if (width == 0 || height == 0) return true;
  canvas->pixels = static_cast<uint32_t *>(calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
  if (!canvas->pixels) return false;
  canvas->width = width;
  canvas->height = height;
  return true;
}

void VectorCanvasFree(VectorCanvas *canvas) {
  free(canvas->pixels);
  *canvas = VectorCanvas{};
}

bool FloatImageCreate(FloatImage *image, int32_t width, int32_t height) {
  *image = FloatImage{};
  if (width < 0 || height < 0) return false;
  // The extra pixel is the border. Because of it even a 0 x 0 image has an allocation.
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) + 1;
  image->pixels = static_cast<float *>(calloc(count * 4, sizeof(float)));
  if (!image->pixels) return false;
  image->width = width;
  image->height = height;
  return true;
}

void FloatImageFree(FloatImage *image) {
  free(image->pixels);
  *image = FloatImage{};
}

// Rows are packed, four floats to a pixel: in a 3 x 2 image, (1, 1) starts at float (1 x 3 + 1) x
// 4 = 16 and the border at 24. Coordinates are not checked.
float *FloatImagePixel(const FloatImage &image, int32_t x, int32_t y) {
  return image.pixels + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
}

float *FloatImageBorder(const FloatImage &image) {
  return image.pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

// The canvas sets the count, so the image must already have the same dimensions. 0x80FF0000
// becomes 0, 0, 1 and about 0.502.
void FloatImageFromCanvas(FloatImage *image, const VectorCanvas &canvas) {
  size_t count = static_cast<size_t>(canvas.width) * canvas.height;
  for (size_t i = 0; i < count; i++) {
    for (int c = 0; c < 4; c++) image->pixels[i * 4 + c] = static_cast<float>((canvas.pixels[i] >> (8 * c)) & 0xFF) / 255.0f;
  }
}

void FloatImageToCanvas(const FloatImage &image, VectorCanvas *canvas) {
  size_t count = static_cast<size_t>(canvas->width) * canvas->height;
  for (size_t i = 0; i < count; i++) {
    uint32_t pixel = 0;
    for (int c = 0; c < 4; c++) pixel |= RasterAlphaByte(image.pixels[i * 4 + c]) << (8 * c);
    canvas->pixels[i] = pixel;
  }
}

namespace {

// One pass of the blur along lines of `length` pixels `step` floats apart, `lines` lines `lineStep`
// floats apart, from `from` into `to`.
void BlurPass(const float *from, float *to, const float *border, int32_t lines, size_t lineStep, int32_t length,
              size_t step, const float *weights, int32_t half, bool clampEdges) {
  // `from` and `to` must be different buffers, since each output pixel reads neighbours on both
  // sides that an in-place pass would already have changed.
  for (int32_t line = 0; line < lines; line++) {
    const float *in = from + line * lineStep;
    float *out = to + line * lineStep;
    for (int32_t i = 0; i < length; i++) {
      float sum[4] = {0, 0, 0, 0};
      for (int32_t k = -half; k <= half; k++) {
        int32_t j = i + k;
        const float *tap;
        if (j < 0 || j >= length) {
          tap = clampEdges ? in + (j < 0 ? 0 : static_cast<size_t>(length - 1) * step) : border;
        } else {
          tap = in + static_cast<size_t>(j) * step;
        }
        float w = weights[k + half];
        for (int c = 0; c < 4; c++) sum[c] += tap[c] * w;
      }
      for (int c = 0; c < 4; c++) out[static_cast<size_t>(i) * step + c] = sum[c];
    }
  }
}

}  // namespace

namespace {

// Taps to each side of a blur of that radius; 0 for none.
int32_t BlurHalfWidth(float radius) {
  float sigma = std::fabs(radius) * 0.5f;
  // The negated test also sends NaN to "no blur".
  if (!(sigma > 0.0f)) return 0;
  float halfWidth = std::ceil(3.0f * sigma);
  // The limit is applied while the value is still a float, so the cast stays in range. Radius 4
  // gives sigma 2 and half width 6, which makes 13 taps.
  return halfWidth < kVectorMaxBlurHalfWidth ? static_cast<int32_t>(halfWidth) : kVectorMaxBlurHalfWidth;
}

}  // namespace

uint64_t ImageGaussianBlurTaps(int32_t width, int32_t height, float radius) {
  int32_t half = BlurHalfWidth(radius);
  if (!half || width <= 0 || height <= 0) return 0;
  // Factor 2 stands for the two passes: radius 4 on 10 x 10 pixels takes 2 x 13 x 100 = 2600 taps.
  return 2 * static_cast<uint64_t>(2 * half + 1) * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

bool ImageGaussianBlur(FloatImage *image, int32_t width, int32_t height, uint8_t clampEdges, float radius) {
  float sigma = std::fabs(radius) * 0.5f;
  if (!(sigma > 0.0f) || width <= 0 || height <= 0) return true;
  int32_t half = BlurHalfWidth(radius);
  float *weights = static_cast<float *>(malloc((2 * half + 1) * sizeof(float)));
  FloatImage scratch{};
  // Both buffers are obtained before any pixel is written, which is what leaves the image
  // unchanged on failure.
  if (!weights || !FloatImageCreate(&scratch, width, height)) {
    free(weights);
    return false;
  }
  float total = 0.0f;
  for (int32_t k = -half; k <= half; k++) {
    float w = std::exp(-static_cast<float>(k * k) / (2.0f * sigma * sigma)) / (2.5066283f * sigma);
    weights[k + half] = w;
    total += w;
  }
  // The curve is cut off at the half width, so its samples are divided by their sum. With a total
  // of 1 a flat area keeps its value.
  for (int32_t k = 0; k <= 2 * half; k++) weights[k] /= total;
  // Both passes use this one border pixel. It lies behind the image's pixels, so the second pass
  // does not overwrite it.
  const float *border = FloatImageBorder(*image);
  size_t rowStep = static_cast<size_t>(width) * 4;
  // Down the columns into the scratch image, then along the rows back into the image. Swapping the
  // step arguments is all that changes the direction.
  BlurPass(image->pixels, scratch.pixels, border, width, 4, height, rowStep, weights, half, clampEdges);
  BlurPass(scratch.pixels, image->pixels, border, height, rowStep, width, 4, weights, half, clampEdges);
  free(weights);
  FloatImageFree(&scratch);
  return true;
}

void ImageComposite(VectorCanvas *destination, const VectorCanvas &source, int32_t x, int32_t y, uint8_t blend,
                    float opacity) {
  for (uint32_t sy = 0; sy < source.height; sy++) {
    // Widened to 64 bits so that adding a negative or large offset cannot wrap before the range
    // test.
    int64_t dy = static_cast<int64_t>(sy) + y;
    if (dy < 0 || dy >= destination->height) continue;
    for (uint32_t sx = 0; sx < source.width; sx++) {
      int64_t dx = static_cast<int64_t>(sx) + x;
      if (dx < 0 || dx >= destination->width) continue;
      uint32_t pixel = source.pixels[static_cast<size_t>(sy) * source.width + sx];
      uint32_t *target = &destination->pixels[static_cast<size_t>(dy) * destination->width + dx];
      if (!blend) {
        *target = pixel;
        continue;
      }
      // The alpha is truncated after scaling: 201 at opacity 0.5 becomes 100.
      uint32_t alpha = static_cast<uint32_t>(RasterTruncToIntRange(static_cast<float>(pixel >> 24) * opacity, 0, 255));
      *target = RasterBlendOver(*target, alpha << 24 | (pixel & 0xFFFFFF));
    }
  }
}

VectorPoint VectorMatrixApply(const float m[6], VectorPoint p) {
  return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

void VectorMatrixMultiply(float out[6], const float a[6], const float b[6]) {
  // The last column carries b's translation through a and then adds a's own. The temporary is what
  // allows VectorNodeRender to multiply `parent` in place.
  float r[6] = {a[0] * b[0] + a[1] * b[3], a[0] * b[1] + a[1] * b[4], a[0] * b[2] + a[1] * b[5] + a[2],
                a[3] * b[0] + a[4] * b[3], a[3] * b[1] + a[4] * b[4], a[3] * b[2] + a[4] * b[5] + a[5]};
  memcpy(out, r, sizeof r);
}

void VectorMatrixInvert(float out[6], const float m[6]) {
  float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
  float det = a * e - b * d;
  // For scale 2 and 4 with translation 6 and 8, det is 8 and the result scales by 0.5 and 0.25 and
  // moves by -3 and -2, which takes (6, 8) back to the origin.
  float r[6] = {e / det, -b / det, (b * f - e * c) / det, -d / det, a / det, -(a * f - d * c) / det};
  memcpy(out, r, sizeof r);
}
