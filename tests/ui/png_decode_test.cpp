// The decoder on files assembled chunk by chunk: the subset's edges, the refusals, and what it
// allocates and releases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/png_fixtures.h"
#include "ui/inflate.h"
#include "ui/png.h"

namespace {

// A greyscale image whose rows (each with its filter byte) are `raw`.
Bytes GreyPNG(uint32_t width, uint32_t height, const Bytes &raw) {
  // The rows go in uncompressed as a filter byte plus one byte per pixel, so a matching `raw` has
  // height * (width + 1) bytes: 5 for a 4 x 1 image. Nothing checks this, which lets the refusal
  // cases pass rows that are too short, too long or empty.
  return MakePNG(IHDRData(width, height, 8, 0), {PNGChunk("IDAT", Zlib(raw))});
}

// The parentheses matter: in braces the two arguments would be taken as a list of two byte values
// instead of a count and a fill value.
Bytes Repeat(size_t count, uint8_t value) { return Bytes(count, value); }

// A fixed-code block that writes `literals`, then one length/distance pair, then ends.
Bytes FixedBlockWithCopy(const Bytes &literals, uint32_t lengthSymbol, uint32_t distanceCode, uint32_t distanceExtra,
                         int extraBits) {
  // The first two writes are the final-block bit and block type 1. No extra bits are written for
  // the length, so `lengthSymbol` must be one that has none, such as 257 (3 bytes) or 258 (4
  // bytes). The distance code is a plain 5-bit Huffman code, most significant bit first, while its
  // extra bits go least significant first; hence `Code` for one and `Bits` for the other.
  BitWriter w;
  w.Bits(1, 1);
  w.Bits(1, 2);
  for (uint8_t b : literals) w.Fixed(b);
  w.Fixed(lengthSymbol);
  w.Code(distanceCode, 5);
  w.Bits(distanceExtra, extraBits);
  w.Fixed(256);
  return ZlibWrap(w.bytes);
}

// The start of a final dynamic block with 257 literal/length and 1 distance codes and the given
// code-length lengths for symbols 16, 17, 18 and 0.
BitWriter DynamicHeader(std::initializer_list<uint32_t> codeLengthLengths) {
  BitWriter w;
  w.Bits(1, 1);
  w.Bits(2, 2);
  // The two zero fields are counts stored with an offset: 257 + 0 literal/length codes and 1 + 0
  // distance codes. The count of code-length lengths is stored less 4, so the list needs at least
  // four entries, or the subtraction wraps.
  w.Bits(0, 5);
  w.Bits(0, 5);
  w.Bits((uint32_t)codeLengthLengths.size() - 4, 4);
  for (uint32_t length : codeLengthLengths) w.Bits(length, 3);
  return w;
}

struct RefusalCase {
  const char *name;
  Bytes file;
};

TEST(PNGDecode, RefusesDamagedAndUnsupportedFiles) {
  const Bytes row = {0, 1, 2, 3, 4};  // one greyscale row of 4 pixels
  const Bytes goodIDAT = PNGChunk("IDAT", Zlib(row));
  // Only the low byte of the big-endian length is raised. After the data come just 4 CRC bytes, so
  // 10 more bytes reach 6 past the end of the file. The case that uses this chunk joins its parts
  // without IEND, whose 12 bytes would otherwise cover the excess.
  Bytes longChunk = PNGChunk("IDAT", Zlib(row));
  longChunk[3] += 10;  // declares more data than the file holds

  BitWriter type3;
  type3.Bits(1, 1);
  type3.Bits(3, 2);
  // Dynamic blocks of 257 + 1 codes whose code-length code has a single 1-bit code "0": for
  // symbol 16 (a repeat with nothing before it), or for symbol 18 (138 zeros twice, past the 258).
  BitWriter lengthRunFirst = DynamicHeader({1, 0, 0, 0});
  // The first code read is symbol 16, and its two extra bits of 0 ask for 3 copies of the previous
  // length, which does not exist yet.
  lengthRunFirst.Code(0, 1);
  lengthRunFirst.Bits(0, 2);
  BitWriter zerosPastEnd = DynamicHeader({0, 0, 1, 0});
  // Symbol 18 writes 11 zeros plus its 7-bit extra value, so 127 gives 138. The first run fits in
  // the 258 lengths and leaves room for 120; the second would bring the total to 276.
  for (int i = 0; i < 2; i++) {
    zerosPastEnd.Code(0, 1);
    zerosPastEnd.Bits(127, 7);
  }

  // Filter byte 0 and index 0: a complete row for a 1 x 1 palette image of 8 bits, so that the
  // data is not what is wrong in the cases that use it.
  Bytes palettePixels = {0, 0};
  // Some sizes and offsets here are worked out from the layout. The cut at 8 + 8 + 13 + 2 keeps
  // the signature, IHDR's length and type, its data and half its CRC. Dropping 14 bytes removes
  // IEND (12) and half the CRC of IDAT. In the copy cases the image needs 5 bytes and two literals
  // come first: symbol 258 adds 4 and makes 6, and distance code 2 means 3 back when only 2 bytes
  // exist.
  const RefusalCase cases[] = {
      {"empty file", {}},
      {"signature cut short", [] { Bytes f = PNGSignature(); f.pop_back(); return f; }()},
      {"wrong signature", [&] { Bytes f = GreyPNG(4, 1, row); f[1] = 'Q'; return f; }()},
      {"IEND where IHDR belongs", Concat({PNGSignature(), PNGChunk("IEND", {})})},
      {"IHDR of 12 bytes", [&] { Bytes h = IHDRData(4, 1, 8, 0); h.pop_back(); return Concat({PNGSignature(), PNGChunk("IHDR", h), goodIDAT}); }()},
      {"IHDR cut before its CRC", [&] { Bytes f = GreyPNG(4, 1, row); f.resize(8 + 8 + 13 + 2); return f; }()},
      {"width 30001", GreyPNG(30001, 1, row)},
      {"height 30001", GreyPNG(4, 30001, row)},
      {"0 x 0", GreyPNG(0, 0, {})},
      {"width 0", GreyPNG(0, 1, {0})},
      {"compression method 1", [&] { Bytes h = IHDRData(4, 1, 8, 0); h[10] = 1; return MakePNG(h, {goodIDAT}); }()},
      {"filter method 1", [&] { Bytes h = IHDRData(4, 1, 8, 0); h[11] = 1; return MakePNG(h, {goodIDAT}); }()},
      {"interlaced", MakePNG(IHDRData(4, 1, 8, 0, 1), {goodIDAT})},
      {"grey with alpha", MakePNG(IHDRData(4, 1, 8, 4), {goodIDAT})},
      {"16-bit RGB", MakePNG(IHDRData(4, 1, 16, 2), {goodIDAT})},
      {"palette of 3 bits", MakePNG(IHDRData(4, 1, 3, 3), {PNGChunk("PLTE", {1, 2, 3}), goodIDAT})},
      {"colour type 7", MakePNG(IHDRData(4, 1, 8, 7), {goodIDAT})},
      {"PLTE not a multiple of 3", MakePNG(IHDRData(1, 1, 8, 3), {PNGChunk("PLTE", {1, 2, 3, 4}), PNGChunk("IDAT", Zlib(palettePixels))})},
      {"PLTE of 257 entries", MakePNG(IHDRData(1, 1, 8, 3), {PNGChunk("PLTE", Repeat(771, 9)), PNGChunk("IDAT", Zlib(palettePixels))})},
      {"tRNS of 257 bytes", MakePNG(IHDRData(1, 1, 8, 3), {PNGChunk("PLTE", {1, 2, 3}), PNGChunk("tRNS", Repeat(257, 9)), PNGChunk("IDAT", Zlib(palettePixels))})},
      {"palette image without PLTE", MakePNG(IHDRData(1, 1, 8, 3), {PNGChunk("IDAT", Zlib(palettePixels))})},
      {"palette image whose chunk runs past the end", [&] { Bytes f = MakePNG(IHDRData(1, 1, 8, 3), {PNGChunk("PLTE", {1, 2, 3}), PNGChunk("IDAT", Zlib(palettePixels))}); f.resize(f.size() - 14); return f; }()},
      {"zlib method 7", [&] { Bytes z = Zlib(row); z[0] = 0x77; return MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", z)}); }()},
      {"zlib window of 64 KiB", [&] { Bytes z = Zlib(row); z[0] = 0x88; return MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", z)}); }()},
      {"zlib preset dictionary", [&] { Bytes z = Zlib(row); z[1] |= 0x20; return MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", z)}); }()},
      {"deflate block type 3", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", ZlibWrap(type3.bytes))})},
      {"code-length repeat with nothing before it", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", ZlibWrap(lengthRunFirst.bytes))})},
      {"code-length zeros past the total", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", ZlibWrap(zerosPastEnd.bytes))})},
      {"zero-length IDAT", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", {}), goodIDAT})},
      {"no IDAT at all", MakePNG(IHDRData(4, 1, 8, 0), {})},
      {"zlib data cut short before IEND", [&] { Bytes z = Zlib(Repeat(401, 0)); z.resize(z.size() / 2); return MakePNG(IHDRData(400, 1, 8, 0), {PNGChunk("IDAT", z)}); }()},
      {"IDAT running past the end of the file", Concat({PNGSignature(), PNGChunk("IHDR", IHDRData(4, 1, 8, 0)), longChunk})},
      {"one byte fewer than the image", GreyPNG(4, 1, {0, 1, 2, 3})},
      {"one byte more than the image", GreyPNG(4, 1, {0, 1, 2, 3, 4, 5})},
      {"filter type 5", GreyPNG(4, 2, {0, 1, 2, 3, 4, 5, 1, 2, 3, 4})},
      {"distance code 30", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", FixedBlockWithCopy({0, 7}, 257, 30, 0, 14))})},
      {"distance further back than the output", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", FixedBlockWithCopy({0, 7}, 257, 2, 0, 0))})},
      {"copy past the end of the image", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", FixedBlockWithCopy({0, 7}, 258, 0, 0, 0))})},
      {"length symbol 286", [&] { BitWriter w; w.Bits(1, 1); w.Bits(1, 2); w.Fixed(0); w.Fixed(286); return MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", ZlibWrap(w.bytes))}); }()},
  };
  // Only the refusal is seen, not its cause, so a case proves its point best when everything but
  // the named fault would decode.
  for (const RefusalCase &c : cases) {
    EXPECT_FALSE(DecodeWithTamsine(c.file).ok) << c.name;
  }
}

// Counts the decoder's allocations; `failAt` makes the n-th one (from 1) fail.
struct AllocationLog {
  // `allocations` is at least 1 when it is compared with `failAt`, so a `failAt` of 0 lets every
  // request through.
  int allocations = 0, releases = 0, failAt = 0;
  uint64_t largest = 0;
};
// Global because the two callbacks receive only a size or a pointer and have no context argument.
// `DecodeCounting` resets it, so the counts a test reads belong to its latest call.
AllocationLog allocationLog;

void *CountingAllocate(uint64_t size) {
  // Counted before the failure test, so a request that is made to fail still appears in
  // `allocations`.
  allocationLog.allocations++;
  if (size > allocationLog.largest) allocationLog.largest = size;
  if (allocationLog.allocations == allocationLog.failAt) return nullptr;
  return malloc(size);
}
void CountingRelease(void *pointer) {
  // A null pointer would be counted as well, so an expected count of 0 also rules out a release of
  // nothing.
  allocationLog.releases++;
  free(pointer);
}

// Runs one decode with the counting callbacks and leaves the counts in `allocationLog` for the
// caller to check.
bool DecodeCounting(const Bytes &file, int failAt) {
  allocationLog = AllocationLog();
  allocationLog.failAt = failAt;
  PNGStream stream = {};
  stream.data = file.data();
  stream.size = file.size();
  // 77 is not a side of any image decoded through this function, so a write to either variable
  // would show.
  uint32_t *pixels = nullptr, width = 77, height = 77;
  bool ok = PNGDecode(&stream, &pixels, &width, &height, CountingAllocate, CountingRelease);
  // On success the pixel array belongs to the caller. It is freed directly, which matches the
  // `malloc` in `CountingAllocate` and keeps it out of `releases`, where only the decoder's own
  // releases count.
  if (ok) {
    free(pixels);
  } else {
    EXPECT_EQ(width, 77u);  // nothing is written on failure
    EXPECT_EQ(height, 77u);
  }
  return ok;
}

TEST(PNGDecode, AllocatesTwiceAndReleasesTheWorkingBufferOnEveryPath) {
  Bytes good = GreyPNG(4, 1, {0, 1, 2, 3, 4});
  EXPECT_TRUE(DecodeCounting(good, 0));
  // The two requests are the working buffer and then the pixel array. Only the first is released
  // by the decoder, since the second is handed to the caller.
  EXPECT_EQ(allocationLog.allocations, 2);
  EXPECT_EQ(allocationLog.releases, 1);

  EXPECT_FALSE(DecodeCounting(good, 1));  // no working buffer
  EXPECT_EQ(allocationLog.releases, 0);
  EXPECT_FALSE(DecodeCounting(good, 2));  // no pixel array
  EXPECT_EQ(allocationLog.releases, 1);
  EXPECT_FALSE(DecodeCounting(GreyPNG(4, 2, {0, 1, 2, 3, 4, 5, 1, 2, 3, 4}), 0));  // filter type 5
  // The bad filter byte is in the second row, yet only the working buffer was requested: the
  // filters are dealt with before the pixel array is asked for.
  EXPECT_EQ(allocationLog.allocations, 1);
  EXPECT_EQ(allocationLog.releases, 1);
}

TEST(PNGDecode, RefusesADeclaredSizeItsDataCannotFillBeforeAllocating) {
  // 30,000 x 30,000 RGBA is 3.6 GB of rows; a few hundred bytes of deflate can never make that.
  Bytes huge = MakePNG(IHDRData(30000, 30000, 8, 6), {PNGChunk("IDAT", Zlib(Repeat(120001 * 4, 0)))});
  // The data is only four rows of zeros. Checking for no allocations at all, and not just for a
  // refusal, shows that the size is weighed against the file before the working buffer is
  // requested.
  EXPECT_FALSE(DecodeCounting(huge, 0));
  EXPECT_EQ(allocationLog.allocations, 0);

  // The densest honest stream still passes: one run of 258-byte copies at distance 1.
  Bytes dense = Zlib(Repeat(30001 * 200, 0), 9);
  // The 200 rows of 30001 bytes are about 6 MB of zeros, which deflate shrinks close to its limit
  // of roughly 1032 to 1. A stricter bound in the decoder would refuse this valid image.
  EXPECT_TRUE(DecodeCounting(MakePNG(IHDRData(30000, 200, 8, 0), {PNGChunk("IDAT", dense)}), 0));
}

// Expected pixels are 0xAARRGGBB values, row by row from the top.
struct PixelCase {
  const char *name;
  Bytes file;
  uint32_t width, height;
  std::vector<uint32_t> pixels;
};

TEST(PNGDecode, DecodesTheEdgesOfTheSubset) {
  Bytes red = {255, 0, 0};
  Bytes depth1 = {0, 0xA0, 0x7F};  // pixels 1,0,1,0,0,0,0,0 then 0 and seven ignored 1 bits
  Bytes twoRows = {0, 1, 2, 3, 4};
  Bytes zlibRow = Zlib({0, 10, 20, 30, 40});
  Bytes badAdler = zlibRow;
  // The last four bytes of a zlib stream are its Adler-32, so this changes the checksum and leaves
  // the compressed data intact.
  badAdler.back() ^= 0xFF;
  Bytes badCheck = zlibRow;
  badCheck[1] ^= 0x01;  // FCHECK no longer makes the header a multiple of 31
  // The cut falls after the 2-byte zlib header and two bytes of deflate data, so decoding has to
  // carry on in the middle of a block when the next IDAT begins.
  Bytes splitA(zlibRow.begin(), zlibRow.begin() + 4), splitB(zlibRow.begin() + 4, zlibRow.end());
  Bytes longIHDR = IHDRData(4, 1, 8, 0);
  longIHDR.push_back(0xEE);
  std::vector<uint32_t> grey = {0xFF0A0A0A, 0xFF141414, 0xFF1E1E1E, 0xFF282828};
  // A stored block whose LEN is 0x0102: 258 bytes, a greyscale row of 257 pixels.
  Bytes stored = {0x78, 0x01, 0x01, 0x02, 0x01, 0xFD, 0xFE, 0};
  // LEN is stored low byte first and its two bytes differ, so reading them in the wrong order
  // would give 0x0201, or 513. The cast wraps, so the pixels run from 1 to 255, then 0 and 1.
  for (int i = 1; i <= 257; i++) stored.push_back((uint8_t)i);
  std::vector<uint32_t> storedPixels;
  // The multiplication copies the grey value into red, green and blue: 0x0A becomes 0x0A0A0A.
  for (int i = 1; i <= 257; i++) storedPixels.push_back(0xFF000000 | (uint32_t)(uint8_t)i * 0x010101u);

  // In the overlapping copy, 3 bytes at distance 1 follow the bytes 0 and 9, which gives filter
  // byte 0 and four pixels of 9. In the last case, Up adds zeros to the first row and leaves 5, 6.
  // Paeth then predicts 5 (above) for the first pixel, giving 6, and 6 (left, which wins the tie
  // with above) for the second, giving 7.
  const PixelCase cases[] = {
      {"palette entry red is RGB red", MakePNG(IHDRData(1, 1, 8, 3), {PNGChunk("PLTE", red), PNGChunk("IDAT", Zlib({0, 0}))}), 1, 1, {0xFFFF0000}},
      {"RGB red", MakePNG(IHDRData(1, 1, 8, 2), {PNGChunk("IDAT", Zlib({0, 255, 0, 0}))}), 1, 1, {0xFFFF0000}},
      {"index beyond PLTE is opaque black", MakePNG(IHDRData(2, 1, 8, 3), {PNGChunk("PLTE", red), PNGChunk("IDAT", Zlib({0, 0, 5}))}), 2, 1, {0xFFFF0000, 0xFF000000}},
      {"tRNS before PLTE keeps its alphas", MakePNG(IHDRData(2, 1, 8, 3), {PNGChunk("tRNS", {0x40}), PNGChunk("PLTE", {255, 0, 0, 0, 0, 255}), PNGChunk("IDAT", Zlib({0, 0, 1}))}), 2, 1, {0x40FF0000, 0xFF0000FF}},
      {"tRNS gives alpha to black beyond PLTE", MakePNG(IHDRData(2, 1, 8, 3), {PNGChunk("PLTE", red), PNGChunk("tRNS", {0xFF, 0x33}), PNGChunk("IDAT", Zlib({0, 0, 1}))}), 2, 1, {0xFFFF0000, 0x33000000}},
      {"bit depth 1, width 9 reads two bytes a row", MakePNG(IHDRData(9, 1, 1, 3), {PNGChunk("PLTE", {0, 0, 0, 255, 255, 255}), PNGChunk("IDAT", Zlib(depth1))}), 9, 1, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
      {"RGB with tRNS stays opaque", MakePNG(IHDRData(1, 1, 8, 2), {PNGChunk("tRNS", {0, 1, 0, 2, 0, 3}), PNGChunk("IDAT", Zlib({0, 1, 2, 3}))}), 1, 1, {0xFF010203}},
      {"chunks between two IDATs are skipped", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", splitA), PNGChunk("tEXt", {'a', 0, 'b'}), PNGChunk("gAMA", {0, 0, 0xB1, 0x8F}), PNGChunk("IDAT", splitB)}), 4, 1, grey},
      {"wrong CRC accepted", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", zlibRow, true)}), 4, 1, grey},
      {"wrong Adler-32 accepted", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", badAdler)}), 4, 1, grey},
      {"wrong FCHECK accepted", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", badCheck)}), 4, 1, grey},
      {"IHDR longer than 13 bytes", MakePNG(longIHDR, {PNGChunk("IDAT", zlibRow)}), 4, 1, grey},
      {"stored LEN 0x0102 fills the image exactly", MakePNG(IHDRData(257, 1, 8, 0), {PNGChunk("IDAT", stored)}), 257, 1, storedPixels},
      {"overlapping copy repeats the recent bytes", MakePNG(IHDRData(4, 1, 8, 0), {PNGChunk("IDAT", FixedBlockWithCopy({0, 9}, 257, 0, 0, 0))}), 4, 1, {0xFF090909, 0xFF090909, 0xFF090909, 0xFF090909}},
      {"Up and Paeth on the first row see zeros above", GreyPNG(2, 2, {2, 5, 6, 4, 1, 1}), 2, 2, {0xFF050505, 0xFF060606, 0xFF060606, 0xFF070707}},
  };
  for (const PixelCase &c : cases) {
    Decoded decoded = DecodeWithTamsine(c.file);
    // A refused file ends the test here, as there would be no pixels worth comparing.
    ASSERT_TRUE(decoded.ok) << c.name;
    EXPECT_EQ(decoded.width, c.width) << c.name;
    EXPECT_EQ(decoded.height, c.height) << c.name;
    EXPECT_EQ(decoded.pixels, c.pixels) << c.name;
  }
}

TEST(PNGDecode, AcceptsSidesUpTo30000) {
  // 30001 bytes are one filter byte and 30000 pixels. The refusal below also gets a full row, of
  // 30002 bytes, so its width is the only thing that differs in kind.
  Decoded wide = DecodeWithTamsine(GreyPNG(30000, 1, Repeat(30001, 0)));
  ASSERT_TRUE(wide.ok);
  EXPECT_EQ(wide.width, 30000u);
  EXPECT_EQ(wide.pixels.back(), 0xFF000000u);
  EXPECT_FALSE(DecodeWithTamsine(GreyPNG(30001, 1, Repeat(30002, 0))).ok);
}

// Reading the size is more lenient than decoding: the first case has a side above 30000 and 16-bit
// grey with alpha, and the second has no pixels, yet both succeed. The first three files stop
// after IHDR.
TEST(PNGReadSize, ReadsTheHeaderOnly) {
  struct Case {
    const char *name;
    Bytes file;
    bool ok;
    uint32_t width, height;
  } cases[] = {
      {"no image data needed", Concat({PNGSignature(), PNGChunk("IHDR", IHDRData(40000, 3, 16, 4))}), true, 40000, 3},
      {"0 x 0", Concat({PNGSignature(), PNGChunk("IHDR", IHDRData(0, 0, 8, 0))}), true, 0, 0},
      {"short IHDR", Concat({PNGSignature(), PNGChunk("IHDR", Repeat(12, 1))}), false, 0, 0},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, false, 0, 0},
  };
  for (const Case &c : cases) {
    PNGStream stream = {};
    stream.data = c.file.data();
    stream.size = c.file.size();
    // Both start at 0 because the refused cases expect 0, which holds if a failed read leaves them
    // alone.
    uint32_t width = 0, height = 0;
    EXPECT_EQ(PNGReadSize(&stream, &width, &height), c.ok) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
  }
}

TEST(PNGInflate, EmptyHuffmanTableEndsOnARunOfZeroBits) {
  // Against a table with no codes, zero bits can never match: decoding must stop, not spin.
  Bytes zeros(64, 0);
  Bytes file = MakePNG(IHDRData(1, 1, 8, 0), {PNGChunk("IDAT", zeros)});
  PNGStream stream = {};
  stream.data = file.data();
  stream.size = file.size();
  // Skips the 8-byte signature and the 25 bytes of the IHDR chunk (length, type, 13 of data, CRC),
  // so the stream stands at the start of the IDAT chunk. The symbol is read straight from there,
  // with no zlib header taken first.
  stream.position = 8 + 25;
  std::vector<uint32_t> table(INFLATE_LENGTH_TABLE_SIZE, 0);
  // Both signals are checked: -1 is the result for no symbol, and the error flag stays on the
  // stream for the caller to see.
  EXPECT_EQ(PNGDecodeSymbol(&stream, table.data(), INFLATE_LENGTH_TABLE_SIZE), -1);
  EXPECT_TRUE(stream.error);
}

}  // namespace
