// The ".synthpatch" file image: the 16,120 bytes that precede the sample reference, decoded into a
// record and back, and the repairs every loaded patch gets.
//
// Layout (little-endian): magic u64 at 0, version u64 at 8, name at 16 (100 bytes, zero-terminated),
// 4000 f32 values at 116, a reserved u32 at 16116 (written 0, ignored when read). The engine's sample
// reference bytes follow at 16120: a byte 1 and the 64-bit sample identifier.
#pragma once

#include <cstdint>

#include "runtime/patch_slot.h"

constexpr uint64_t PATCH_MAGIC = 0xcd4e45aee0664b82ull;
constexpr uint64_t PATCH_VERSION = 23;          // written; files up to this version are read
constexpr uint64_t PATCH_IMAGE_SIZE = 16120;    // everything before the sample reference
constexpr uint64_t PATCH_FILE_SIZE_MINIMUM = PATCH_IMAGE_SIZE;
constexpr uint64_t PATCH_FILE_SIZE_MAXIMUM = 0xFFFFFF;
constexpr uint64_t PATCH_SAMPLE_REFERENCE_SIZE = 9;  // the has-sample byte and the identifier

struct PatchImage {
  uint64_t magic;
  uint64_t version;
  char name[PATCH_NAME_SIZE];
  float values[PATCH_VALUE_COUNT];
};

// Decodes PATCH_IMAGE_SIZE bytes; the reserved word is skipped.
void PatchImageDecode(const uint8_t *bytes, PatchImage *image);

// Encodes the image into PATCH_IMAGE_SIZE bytes, the reserved word 0.
void PatchImageEncode(const PatchImage *image, uint8_t *bytes);

// Whether this program reads the image: the patch magic and a version up to PATCH_VERSION.
bool PatchImageIsSupported(const PatchImage *image);

// The repairs of a loaded patch: the name ends at byte 99; each of the 185 parameters that is NaN or
// infinite becomes 0; before version 5 the sequence step pitches become 0.5 and the step styles 0.3;
// every parameter is clamped into [0, 1]; the version becomes the current one. values[185..3999]
// stay as they are.
void PatchStateSanitise(PatchImage *image);
