// The patch file image, byte for byte, independent of the processor's byte order.
#include "engine/patch_image.h"

#include <cmath>
#include <cstring>

#include "engine/parameters.h"

namespace {

// The offsets chain: 16 + 100 name bytes gives 116, and 116 + 4000 * 4 value bytes gives 16116,
// where the last 4 bytes fill the image to 16120.
constexpr uint64_t kNameOffset = 16;
constexpr uint64_t kValuesOffset = 116;
constexpr uint64_t kReservedOffset = 16116;
// Sequence steps appeared in version 5; older files carry other values there.
constexpr uint64_t kFirstVersionWithSequence = 5;

// Byte 0 is the least significant. The cast comes before the shift because a plain byte would be
// widened only to int, too narrow for shifts of 32 and more.
uint64_t Read64(const uint8_t *bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 8; i++) value |= (uint64_t)bytes[i] << (8 * i);
  return value;
}

void Write64(uint8_t *bytes, uint64_t value) {
  for (int i = 0; i < 8; i++) bytes[i] = (uint8_t)(value >> (8 * i));
}

}  // namespace

void PatchImageDecode(const uint8_t *bytes, PatchImage *image) {
  image->magic = Read64(bytes);
  image->version = Read64(bytes + 8);
  memcpy(image->name, bytes + kNameOffset, PATCH_NAME_SIZE);
  for (int i = 0; i < PATCH_VALUE_COUNT; i++) {
    const uint8_t *p = bytes + kValuesOffset + 4 * i;
    uint32_t bits = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    // The bits are copied unchanged, so a NaN from the file arrives here as a NaN;
    // PatchStateSanitise is what replaces it.
    memcpy(&image->values[i], &bits, 4);
  }
}

void PatchImageEncode(const PatchImage *image, uint8_t *bytes) {
  Write64(bytes, image->magic);
  Write64(bytes + 8, image->version);
  memcpy(bytes + kNameOffset, image->name, PATCH_NAME_SIZE);
  for (int i = 0; i < PATCH_VALUE_COUNT; i++) {
    uint32_t bits;
    memcpy(&bits, &image->values[i], 4);
    uint8_t *p = bytes + kValuesOffset + 4 * i;
    for (int b = 0; b < 4; b++) p[b] = (uint8_t)(bits >> (8 * b));
  }
  memset(bytes + kReservedOffset, 0, 4);
}

bool PatchImageIsSupported(const PatchImage *image) {
  return image->magic == PATCH_MAGIC && image->version <= PATCH_VERSION;
}

void PatchStateSanitise(PatchImage *image) {
  image->name[PATCH_NAME_SIZE - 1] = 0;
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    float value = image->values[i];
    // This test must precede the clamp: a NaN compares false with both limits and would pass
    // through it.
    if (!std::isfinite(value)) value = 0.0f;
    if (image->version < kFirstVersionWithSequence) {
      if (i >= P_Seq1Pit && i <= P_Seq16Pit) value = 0.5f;
      if (i >= P_Seq1Sty && i <= P_Seq16Sty) value = 0.3f;
    }
    image->values[i] = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  }
  // Set last, because the loop still needs the version the file was written with.
  image->version = PATCH_VERSION;
}
