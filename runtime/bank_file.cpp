/*
 * Converts record headers between memory and their 296-byte layout, and decides which headers,
 * names and payload sizes may be taken. Fields are written one by one at fixed positions, so
 * neither struct padding nor the machine's byte order reaches the file. A decoded header is just
 * raw numbers and bytes until BankHeaderCheck accepts it, which passes folder and patch names on
 * to BankRelativePathIsValid. No function keeps state between calls.
 */
#include "runtime/bank_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kPatchSuffix[] = ".synthpatch";
constexpr char kDefaultFolder[] = "Imported Bank";

void Put64(uint8_t *out, uint64_t value) {
  for (int i = 0; i < 8; i++) out[i] = (uint8_t)(value >> (8 * i));
}

void Put32(uint8_t *out, uint32_t value) {
  for (int i = 0; i < 4; i++) out[i] = (uint8_t)(value >> (8 * i));
}

uint64_t Get64(const uint8_t *in) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--) value = value << 8 | in[i];
  return value;
}

// Each byte is widened before its shift; in[3] would otherwise be shifted as a signed int and
// could run into the sign bit.
uint32_t Get32(const uint8_t *in) { return (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24; }

}  // namespace

void BankHeaderEncode(const BankRecordHeader *header, uint8_t out[BANK_HEADER_SIZE]) {
  Put64(out, header->magic);
  Put64(out + 8, header->type);
  Put64(out + 16, header->payloadSize);
  Put64(out + 24, header->sampleIdentifier);
  Put32(out + 32, header->resourceType);
  Put32(out + 36, header->subcategory);
  memcpy(out + 40, header->name, BANK_NAME_SIZE);
}

void BankHeaderDecode(const uint8_t in[BANK_HEADER_SIZE], BankRecordHeader *header) {
  header->magic = Get64(in);
  header->type = Get64(in + 8);
  header->payloadSize = Get64(in + 16);
  header->sampleIdentifier = Get64(in + 24);
  header->resourceType = Get32(in + 32);
  header->subcategory = Get32(in + 36);
  memcpy(header->name, in + 40, BANK_NAME_SIZE);
}

bool BankRelativePathIsValid(const char *name, bool patch) {
  // A name without a zero gives 256 here and is refused, so the loop below may read name[length].
  size_t length = strnlen(name, BANK_NAME_SIZE);
  if (length == 0 || length >= BANK_NAME_SIZE) return false;
  int separators = 0;
  size_t componentStart = 0;
  // Runs through the terminating zero, so that the last component is tested like those that end in
  // a separator.
  for (size_t i = 0; i <= length; i++) {
    char c = name[i];
    if (c == '/') return false;
    if (c != BANK_SEPARATOR && c != 0) continue;
    if (i == componentStart || name[componentStart] == '.') return false;
    if (c == BANK_SEPARATOR && ++separators > BANK_DEPTH_LIMIT) return false;
    componentStart = i + 1;
  }
  if (!patch) return true;
  size_t suffixLength = sizeof kPatchSuffix - 1;
  // The file name must be more than the suffix, which the component rule already ensures.
  return length > suffixLength && memcmp(name + length - suffixLength, kPatchSuffix, suffixLength) == 0;
}

bool BankHeaderCheck(const BankRecordHeader *header, uint64_t offset, uint64_t fileSize) {
  if (header->magic != BANK_MAGIC) return false;
  // Sample names skip the path rule below, so termination has to be tested here for every type.
  if (memchr(header->name, 0, BANK_NAME_SIZE) == nullptr) return false;
  uint64_t payloadStart = offset + BANK_HEADER_SIZE;
  // The first test catches a wrapped sum, the second keeps the subtraction from wrapping. At
  // offset 0 of a 300-byte file the payload starts at 296, so a size of 4 passes and 5 fails.
  if (payloadStart < offset || payloadStart > fileSize || header->payloadSize > fileSize - payloadStart) return false;
  switch (header->type) {
    case BANK_RECORD_FOLDER:
      return header->payloadSize == 0 && BankRelativePathIsValid(header->name, false);
    case BANK_RECORD_PATCH:
      return header->payloadSize >= BANK_PATCH_MINIMUM && header->payloadSize <= BANK_PATCH_MAXIMUM &&
             BankRelativePathIsValid(header->name, true);
    case BANK_RECORD_SAMPLE:
      return header->sampleIdentifier > 1 && header->payloadSize <= BANK_PAYLOAD_MAXIMUM;
    default:
      return false;
  }
}

void BankTargetFolderName(const char *bankPath, char *out, size_t capacity) {
  if (capacity == 0) return;
  const char *start = strrchr(bankPath, '/');
  start = start ? start + 1 : bankPath;
  // Searched after the last '/', so a dot in a parent folder does not count:
  // "/a.b/My_Bank.v2.synthbank" gives "My Bank.v2".
  const char *end = strrchr(start, '.');
  if (!end) end = start + strlen(start);
  size_t length = (size_t)(end - start);
  if (length == 0 || start[0] == '.') {
    snprintf(out, capacity, "%s", kDefaultFolder);
    return;
  }
  if (length > capacity - 1) length = capacity - 1;
  for (size_t i = 0; i < length; i++) out[i] = start[i] == '_' ? ' ' : start[i];
  out[length] = 0;
}

uint64_t BankPatchSampleIdentifier(const uint8_t *patch, uint64_t size) {
  // The 9 is the flag byte and the eight bytes after it; the size is tested first so that a
  // shorter patch is never read past its end.
  if (size < BANK_PATCH_MINIMUM + 9 || patch[BANK_PATCH_MINIMUM] != 1) return 0;
  return Get64(patch + BANK_PATCH_MINIMUM + 1);
}
