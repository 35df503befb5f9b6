// The decoder against Debian's libpng: images that libpng writes in every accepted kind, with every
// filter type and every deflate block type, must decode to the pixels libpng itself reads back.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "tests/ui/png_fixtures.h"
#include "ui/png.h"

// pixels has no value until PNGDecode succeeds, so a refused file returns before it is read. On
// success the buffer came from the malloc lambda and belongs to this function, which copies it and
// frees it. The cast to size_t comes before the multiplication so that the product is not worked
// out in 32 bits.
Decoded DecodeWithTamsine(const Bytes &file) {
  Decoded result;
  PNGStream stream = {};
  stream.data = file.data();
  stream.size = file.size();
  uint32_t *pixels;
  auto allocate = [](uint64_t size) { return malloc(size); };
  if (!PNGDecode(&stream, &pixels, &result.width, &result.height, allocate, free)) return result;
  result.ok = true;
  result.pixels.assign(pixels, pixels + (size_t)result.width * result.height);
  free(pixels);
  return result;
}

namespace {

struct Kind {
  const char *name;
  int colourType;
  int depth;
  bool transparency;  // a tRNS chunk for palette images
};

const Kind kinds[] = {
    {"grey", PNG_COLOR_TYPE_GRAY, 8, false},      {"rgb", PNG_COLOR_TYPE_RGB, 8, false},
    {"rgba", PNG_COLOR_TYPE_RGBA, 8, false},      {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, true}, {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, true},
};

// flag is the mask bit that png_set_filter takes, while type is the byte that stands before each
// row in the file. The two numberings differ, so the test needs both: one to ask for the filter,
// the other to check that it was used.
struct Filter {
  const char *name;
  int flag;
  uint8_t type;
};
const Filter filters[] = {{"none", PNG_FILTER_NONE, 0}, {"sub", PNG_FILTER_SUB, 1}, {"up", PNG_FILTER_UP, 2},
                          {"average", PNG_FILTER_AVG, 3}, {"paeth", PNG_FILTER_PAETH, 4}};

struct Block {
  const char *name;
  int level, strategy;
  uint32_t type;  // BTYPE of the first deflate block
};
// Level 0 makes zlib store the data uncompressed and Z_FIXED keeps it to the fixed Huffman codes.
// With the default strategy zlib chooses the block type by size, so the test checks the type in
// the file before it relies on it.
const Block blocks[] = {{"stored", 0, Z_DEFAULT_STRATEGY, 0}, {"fixed", 9, Z_FIXED, 1},
                        {"dynamic", 9, Z_DEFAULT_STRATEGY, 2}};

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  Bytes *out = (Bytes *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + length);
}
// With a null flush function libpng would fall back on its stdio one, which takes the io pointer
// for a FILE. Here that pointer is a Bytes.
void FlushNothing(png_structp) {}

// A picture with smooth ramps and noise, so that every filter has something to predict.
uint8_t Sample(uint32_t x, uint32_t y, uint32_t channel) {
  // The product wraps in 32 bits and the shift applies last, leaving the top 4 bits: noise from 0
  // to 15. At x = 1, y = 0, channel 0 the noise is 3, so the sample is 5 + 3 = 8.
  uint32_t noise = (x * 7919u + y * 104729u + channel * 31u) * 2654435761u >> 28;
  return (uint8_t)(x * 5 + y * 3 + channel * 60 + noise);
}

struct WriteOptions {
  int colourType = PNG_COLOR_TYPE_RGBA, depth = 8, filter = PNG_ALL_FILTERS;
  int level = 6, strategy = Z_DEFAULT_STRATEGY, interlace = PNG_INTERLACE_NONE;
  bool transparency = false;
  size_t idatSize = 8192;  // libpng's compression buffer, so also the IDAT chunk size
};

Bytes WriteWithLibpng(uint32_t width, uint32_t height, const WriteOptions &options) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it must be set before the writing
  // calls below. The caller then gets an empty file along with the recorded failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the image";
    return {};
  }
  png_set_write_fn(png, &out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, width, height, options.depth, options.colourType, options.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  int channels = 1;
  if (options.colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (options.colourType == PNG_COLOR_TYPE_RGBA) channels = 4;
  if (options.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  int bytesPerSample = options.depth == 16 ? 2 : 1;
  png_color palette[256];
  png_byte alphas[256];
  // entries doubles as the palette flag: 1 << depth for palette images, 0 for the others, which
  // skips the loop, the PLTE chunk and the packed row layout. The colours wrap at 256: entry 3 is
  // (111, 222, 47), its blue being 303 - 256.
  int entries = options.colourType == PNG_COLOR_TYPE_PALETTE ? 1 << options.depth : 0;
  for (int i = 0; i < entries; i++) {
    palette[i] = {(png_byte)(i * 37), (png_byte)(255 - i * 11), (png_byte)(i * 101)};
    alphas[i] = (png_byte)(i * 53 + 7);
  }
  if (entries) png_set_PLTE(png, info, palette, entries);
  // Fewer alphas than entries: the rest stay opaque.
  if (entries && options.transparency) png_set_tRNS(png, info, alphas, entries > 2 ? entries - 1 : 1, nullptr);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filter);
  png_set_compression_level(png, options.level);
  png_set_compression_strategy(png, options.strategy);
  png_set_compression_buffer_size(png, options.idatSize);
  png_write_info(png, info);

  // Palette rows are packed and rounded up to whole bytes: 61 pixels at 2 bits are 122 bits, so
  // (122 + 7) / 8 = 16 bytes. Grey at 4 bits takes the other form, a byte per sample; its row is
  // longer than what libpng reads, which does no harm as that image is only there to be refused.
  size_t rowBytes = entries ? (width * options.depth + 7) / 8 : (size_t)width * channels * bytesPerSample;
  std::vector<png_byte> row(rowBytes);
  // This gives 1 pass without interlacing and 7 with Adam7. Every pass must be handed all the full
  // rows again; libpng picks out the pixels that belong to it.
  int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; pass++) {
    for (uint32_t y = 0; y < height; y++) {
      // Palette indices are ORed into the row, so bits left from the row before would mix with
      // them.
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < width; x++) {
        if (entries) {
          uint32_t index = Sample(x, y, 0) % entries;
          uint32_t bit = x * options.depth;
          // The leftmost pixel takes the highest bits of a byte. At depth 2, x = 5 starts at bit
          // 10: byte 1, shifted left by 8 - 2 - 2 = 4.
          row[bit / 8] |= (png_byte)(index << (8 - options.depth - bit % 8));
        } else {
          for (int c = 0; c < channels * bytesPerSample; c++) row[(size_t)x * channels * bytesPerSample + c] = Sample(x, y, c);
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// libpng's own reading, as 0xAARRGGBB words.
std::vector<uint32_t> ReadWithLibpng(const Bytes &file) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
  // The format has to be chosen between the two read calls, because the second converts to it. The
  // bytes B, G, R, A form 0xAARRGGBB when a little-endian machine reads them as one word. The row
  // stride of 0 below means tightly packed rows.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels((size_t)image.width * image.height);
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  png_image_free(&image);
  return pixels;
}

// The zlib data of all IDAT chunks, joined.
Bytes IDATData(const Bytes &file) {
  Bytes data;
  // Chunks start after the 8-byte signature. Each has 12 bytes around its data: length, type and
  // CRC of 4 each, so the data lies at at + 8 and an empty chunk still moves the walk on by 12.
  // The lengths are used as they stand, so the file must be a complete PNG.
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t length = (uint32_t)file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (memcmp(&file[at + 4], "IDAT", 4) == 0) data.insert(data.end(), &file[at + 8], &file[at + 8 + length]);
    at += 12 + length;
  }
  return data;
}

size_t CountChunks(const Bytes &file, const char *type) {
  size_t count = 0;
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t length = (uint32_t)file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    count += memcmp(&file[at + 4], type, 4) == 0;
    at += 12 + length;
  }
  return count;
}

class PNGAgainstLibpng : public testing::TestWithParam<std::tuple<Kind, Filter, Block>> {};

TEST_P(PNGAgainstLibpng, DecodesAsLibpngReads) {
  auto [kind, filter, block] = GetParam();
  const uint32_t width = 61, height = 41;  // odd, so packed palette rows end in unused bits
  WriteOptions options;
  options.colourType = kind.colourType;
  options.depth = kind.depth;
  options.transparency = kind.transparency;
  options.filter = filter.flag;
  options.level = block.level;
  options.strategy = block.strategy;
  options.idatSize = 64;  // several IDAT chunks, so the data must run on across them
  Bytes file = WriteWithLibpng(width, height, options);
  ASSERT_GT(CountChunks(file, "IDAT"), 1u);

  // The file really uses the filter and block type that this case is about.
  Bytes zlib = IDATData(file);
  ASSERT_GE(zlib.size(), 3u);
  // Two bytes of zlib header come first. In the next byte bit 0 marks the final block and bits 1
  // and 2 hold the block type.
  EXPECT_EQ((zlib[2] >> 1) & 3, block.type);
  // 65536 bytes hold the largest case, RGBA: 41 rows of 1 + 61 * 4 bytes are 10045. uncompress
  // fails if the output does not fit.
  Bytes raw(1 << 16);
  uLongf rawSize = (uLongf)raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, zlib.data(), (uLong)zlib.size()), Z_OK);
  // Every row is its filter byte plus its data, so rawSize / height is the distance between filter
  // bytes: 245 for RGBA, which puts the last one at 9800. The last row is a fair sample because it
  // has a row above it, which up, average and paeth predict from.
  EXPECT_EQ(raw[(rawSize / height) * (height - 1)], filter.type);

  Decoded ours = DecodeWithTamsine(file);
  ASSERT_TRUE(ours.ok);
  EXPECT_EQ(ours.width, width);
  EXPECT_EQ(ours.height, height);
  std::vector<uint32_t> expected = ReadWithLibpng(file);
  ASSERT_EQ(ours.pixels.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    ASSERT_EQ(ours.pixels[i], expected[i]) << "pixel " << i % width << "," << i / width;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PNGAgainstLibpng,
                         testing::Combine(testing::ValuesIn(kinds), testing::ValuesIn(filters), testing::ValuesIn(blocks)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
                                  std::get<2>(info.param).name;
                         });

// A large image with mixed filters (libpng's choice per row) and long back references.
TEST(PNGAgainstLibpng, LargeImageWithChosenFilters) {
  Bytes file = WriteWithLibpng(613, 401, WriteOptions());
  Decoded ours = DecodeWithTamsine(file);
  ASSERT_TRUE(ours.ok);
  // Comparing inside EXPECT_TRUE means that a mismatch reports only false, not two lists of 245813
  // pixels.
  EXPECT_TRUE(ours.pixels == ReadWithLibpng(file));
}

struct Refused {
  const char *name;
  WriteOptions options;
};

TEST(PNGAgainstLibpng, RefusesKindsOutsideTheSubset) {
  WriteOptions interlaced, sixteen, greyAlpha, grey4;
  interlaced.interlace = PNG_INTERLACE_ADAM7;
  sixteen.depth = 16;
  greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
  grey4.colourType = PNG_COLOR_TYPE_GRAY;
  grey4.depth = 4;
  const Refused cases[] = {{"interlaced", interlaced}, {"16-bit", sixteen}, {"grey with alpha", greyAlpha},
                           {"4-bit grey", grey4}};
  for (const Refused &c : cases) {
    Bytes file = WriteWithLibpng(20, 10, c.options);
    EXPECT_FALSE(DecodeWithTamsine(file).ok) << c.name;
    // The size is still readable: PNGReadSize does not judge the format.
    PNGStream stream = {};
    stream.data = file.data();
    stream.size = file.size();
    // Starting from 0 shows that PNGReadSize itself wrote the 20 and the 10.
    uint32_t width = 0, height = 0;
    EXPECT_TRUE(PNGReadSize(&stream, &width, &height)) << c.name;
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(height, 10u);
  }
}

}  // namespace

namespace {

// Every cut of a libpng file before its last IDAT ends leaves too little data: always a refusal.
TEST(PNGAgainstLibpng, RefusesTheFileCutAnywhereBeforeItsDataEnds) {
  WriteOptions options;
  options.idatSize = 200;
  Bytes file = WriteWithLibpng(24, 16, options);
  size_t dataEnd = file.size() - 12;  // IEND is the last 12 bytes
  // The whole file must decode first, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(DecodeWithTamsine(file).ok);
  // The first cut is 0, an empty file whose data pointer may be null. dataEnd lies after the CRC
  // of the last IDAT chunk, so the largest cuts lose only some of its final bytes.
  for (size_t cut = 0; cut < dataEnd; cut += 7) {
    Bytes part(file.begin(), file.begin() + cut);
    EXPECT_FALSE(DecodeWithTamsine(part).ok) << "cut at " << cut;
  }
}

}  // namespace
