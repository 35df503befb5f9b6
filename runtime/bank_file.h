// The bank file (".synthbank"): a tree of patch folders, their patches and the user samples they use,
// as a sequence of records, each a 296-byte header and its payload. Numbers are little-endian.
//
//   offset 0   u64 magic 0xcd4e45aee0664b81
//          8   u64 type: 100 patch, 101 sample, 102 folder
//          16  u64 payload size (0 for a folder)
//          24  u64 sample identifier (samples)
//          32  u32 resource type, 1 sample, else wavetable (samples)
//          36  u32 subcategory (samples)
//          40  256 bytes: the name, zero-terminated
//
// Folder and patch names are paths relative to the exported folder, components separated by the
// byte 0x1C; a patch's name ends in ".synthpatch" and its payload is the whole patch file. A sample's
// name is its library name and its payload the whole sample file. Folder and patch records come in
// depth-first order (a folder before its contents), then the samples.
//
// The reader trusts nothing: BankHeaderCheck is the one rule both the importer's passes and the
// exporter (which only writes what it would accept) follow, so every exported bank imports.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t BANK_MAGIC = 0xcd4e45aee0664b81ull;
constexpr uint64_t BANK_HEADER_SIZE = 296;
constexpr uint64_t BANK_NAME_SIZE = 256;
constexpr uint64_t BANK_PAYLOAD_MAXIMUM = 0x0FFFFFFF;
// A patch file holds at least its image (16,120 bytes) and at most this.
constexpr uint64_t BANK_PATCH_MINIMUM = 16120;
constexpr uint64_t BANK_PATCH_MAXIMUM = 16777215;
// The separators a folder or patch name may hold: the exporter enters subfolders down to this depth
// below the exported folder, so its deepest patches carry this many.
constexpr int BANK_DEPTH_LIMIT = 4;
constexpr char BANK_SEPARATOR = 0x1C;
// The size of a copied piece.
constexpr uint64_t BANK_COPY_PIECE = 4096;

enum BankRecordType : uint64_t {
  BANK_RECORD_PATCH = 100,
  BANK_RECORD_SAMPLE = 101,
  BANK_RECORD_FOLDER = 102,
};

struct BankRecordHeader {
  uint64_t magic;
  uint64_t type;
  uint64_t payloadSize;
  uint64_t sampleIdentifier;
  uint32_t resourceType;
  uint32_t subcategory;
  char name[BANK_NAME_SIZE];  // zero-terminated once checked
};

void BankHeaderEncode(const BankRecordHeader *header, uint8_t out[BANK_HEADER_SIZE]);
void BankHeaderDecode(const uint8_t in[BANK_HEADER_SIZE], BankRecordHeader *header);

// Whether a header read at `offset` of a file of `fileSize` bytes may be taken: the magic and type,
// a name terminated within its 256 bytes, a payload that ends inside the file, and by type: a folder
// without payload and a patch of 16,120 to 16,777,215 bytes, both named by a relative path (below); a
// sample whose identifier is neither 0 nor 1 and whose payload is at most 0x0FFFFFFF bytes.
bool BankHeaderCheck(const BankRecordHeader *header, uint64_t offset, uint64_t fileSize);

// A folder or patch name: 1 to BANK_DEPTH_LIMIT + 1 components between 0x1C bytes, none empty, none
// beginning with '.' (so neither "." nor ".."), none holding '/'; a patch's ends in ".synthpatch".
bool BankRelativePathIsValid(const char *name, bool patch);

// The import's folder name for a bank file's path: the text after its last '/' up to its last '.',
// with every '_' turned into a space; "Imported Bank" when that is empty or begins with '.'. Writes
// at most `capacity` - 1 bytes and a zero.
void BankTargetFolderName(const char *bankPath, char *out, size_t capacity);

// A sample patch file's identifier: the u64 at byte 16,121 when byte 16,120 is 1, else 0.
uint64_t BankPatchSampleIdentifier(const uint8_t *patch, uint64_t size);
