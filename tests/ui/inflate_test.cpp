// Inflate on its own, over plain byte sources: zlib streams that python's zlib writes in each block type,
// read whole and in small pieces, and hand-made streams for the faults it must refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/ui/png_fixtures.h"
#include "ui/inflate.h"

namespace {

// The same data compressed three ways: level 0 (stored blocks), the fixed code only, and level 9 (a
// dynamic code). The data is text with repeats, so that lengths and distances occur.
const char *kWriteStreams =
    "import sys, zlib\n"
    "folder = sys.argv[1]\n"
    "data = b''.join(b'voice %d: saw %d, filter %d Hz\\n' % (i, i * 7 % 13, 200 + i * 37) for i in range(2500))\n"
    "open(folder + '/raw', 'wb').write(data)\n"
    "def pack(level, strategy):\n"
    "    c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, strategy)\n"
    "    return c.compress(data) + c.flush()\n"
    "open(folder + '/stored', 'wb').write(pack(0, zlib.Z_DEFAULT_STRATEGY))\n"
    "open(folder + '/fixed', 'wb').write(pack(9, zlib.Z_FIXED))\n"
    "open(folder + '/dynamic', 'wb').write(pack(9, zlib.Z_DEFAULT_STRATEGY))\n";

struct Streams {
  Bytes raw, stored, fixed, dynamic;
};

Bytes ToBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

const Streams &PythonStreams() {
  static Streams streams = [] {
    TempFolder folder;
    setenv("SCRIPT", kWriteStreams, 1);
    std::string command = "python3 -c \"$SCRIPT\" '" + folder.path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return Streams{ToBytes(folder.Read("raw")), ToBytes(folder.Read("stored")), ToBytes(folder.Read("fixed")),
                   ToBytes(folder.Read("dynamic"))};
  }();
  return streams;
}

// Hands out the bytes of `whole` in pieces of `piece` bytes, the way the IDAT chunks of a PNG arrive.
struct Pieces {
  const Bytes *whole;
  uint64_t next, piece;
};

bool NextPiece(InflateSource *source) {
  Pieces *pieces = (Pieces *)source->context;
  if (pieces->next >= pieces->whole->size()) return false;
  uint64_t left = pieces->whole->size() - pieces->next;
  source->data = pieces->whole->data() + pieces->next;
  source->size = left < pieces->piece ? left : pieces->piece;
  source->position = 0;
  pieces->next += source->size;
  return true;
}

struct Result {
  bool ok = false;
  Bytes output;
  bool error = false;
};

// Reads the zlib header and inflates into an area of `area` bytes. A piece size of 0 reads the
// stream as one pointer and length.
Result Inflate(const Bytes &stream, uint64_t area, uint64_t piece = 0) {
  Pieces pieces = {&stream, 0, piece};
  InflateSource source = InflateSourceOfBytes(stream.data(), stream.size());
  if (piece) {
    source = InflateSource{};
    source.refill = NextPiece;
    source.context = &pieces;
  }
  std::vector<uint32_t> lengthTable(INFLATE_LENGTH_TABLE_SIZE), distanceTable(INFLATE_DISTANCE_TABLE_SIZE);
  Result result;
  result.output.assign(area, 0);
  uint64_t length = 0;
  result.ok = InflateReadZlibHeader(&source) &&
              InflateDecode(&source, result.output.data(), area, &length, lengthTable.data(), distanceTable.data());
  result.output.resize(result.ok ? length : 0);
  result.error = source.error;
  return result;
}

// The block type of a stream's first block (the two bits after BFINAL, past the zlib header).
uint32_t FirstBlockType(const Bytes &stream) { return (stream[2] >> 1) & 3; }

TEST(Inflate, DecodesWhatPythonsZlibWritesInEveryBlockType) {
  const Streams &s = PythonStreams();
  ASSERT_GT(s.raw.size(), 70000u);  // more than one stored block
  struct Case {
    const char *name;
    const Bytes *stream;
    uint32_t blockType;
  } cases[] = {{"stored", &s.stored, 0}, {"fixed", &s.fixed, 1}, {"dynamic", &s.dynamic, 2}};
  for (const Case &c : cases) {
    ASSERT_GT(c.stream->size(), 2u) << c.name;
    EXPECT_EQ(FirstBlockType(*c.stream), c.blockType) << c.name;
    // The area may be larger than the data: only writing past it fails.
    for (uint64_t piece : {0, 1, 3, 1000}) {
      Result r = Inflate(*c.stream, s.raw.size() + 7, piece);
      EXPECT_TRUE(r.ok) << c.name << " in pieces of " << piece;
      EXPECT_TRUE(r.output == s.raw) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(Inflate, RefusesFaultyStreams) {
  const Streams &s = PythonStreams();
  Bytes truncated(s.dynamic.begin(), s.dynamic.begin() + (long)s.dynamic.size() / 2);
  Bytes storedTruncated(s.stored.begin(), s.stored.begin() + 1000);
  // A fixed block of two literals and a copy of 3 bytes with the given distance code, then the end.
  auto copyWithDistanceCode = [](uint32_t code) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.Fixed('a');
    w.Fixed('b');
    w.Fixed(257);
    w.Code(code, 5);
    w.Bits(0, code < 4 ? 0 : (int)(code - 2) / 2);
    w.Fixed(256);
    return ZlibWrap(w.bytes);
  };
  BitWriter typeThree;
  typeThree.Bits(1, 1);
  typeThree.Bits(3, 2);
  struct Case {
    const char *name;
    Bytes stream;
    uint64_t area;
  } cases[] = {
      {"distance code 30", copyWithDistanceCode(30), 16},
      {"distance code 31", copyWithDistanceCode(31), 16},
      {"a distance further back than the output", copyWithDistanceCode(2), 16},
      {"a dynamic stream one byte larger than the area", s.dynamic, s.raw.size() - 1},
      {"a fixed stream one byte larger than the area", s.fixed, s.raw.size() - 1},
      {"a stored stream one byte larger than the area", s.stored, s.raw.size() - 1},
      {"a literal past an empty area", copyWithDistanceCode(0), 0},
      {"the first half of a dynamic stream", truncated, s.raw.size()},
      {"the start of a stored stream", storedTruncated, s.raw.size()},
      {"block type 3", ZlibWrap(typeThree.bytes), 16},
      {"no data after the header", ZlibWrap({}), 16},
  };
  for (const Case &c : cases) {
    for (uint64_t piece : {0, 2}) {
      EXPECT_FALSE(Inflate(c.stream, c.area, piece).ok) << c.name << " in pieces of " << piece;
    }
  }
  // A copy whose distance code is valid decodes: the refusals above are the codes', not the stream's.
  Result back2 = Inflate(copyWithDistanceCode(1), 16), back1 = Inflate(copyWithDistanceCode(0), 16);
  EXPECT_TRUE(back2.ok && !back2.error);
  EXPECT_TRUE(back2.output == ToBytes("ababa"));
  EXPECT_TRUE(back1.output == ToBytes("abbbb"));
  // Running out of data is reported through the source's error flag.
  EXPECT_TRUE(Inflate(truncated, s.raw.size()).error);
}

TEST(Inflate, RefusesABadZlibHeader) {
  struct Case {
    const char *name;
    Bytes header;
    bool ok;
  } cases[] = {
      {"deflate, 32 KiB window", {0x78, 0x9C}, true},
      {"a wrong check value is not examined", {0x78, 0x00}, true},
      {"method 7", {0x77, 0x01}, false},
      {"a 64 KiB window", {0x88, 0x01}, false},
      {"a preset dictionary", {0x78, 0x20}, false},
      {"one byte", {0x78}, false},
  };
  for (const Case &c : cases) {
    InflateSource source = InflateSourceOfBytes(c.header.data(), c.header.size());
    EXPECT_EQ(InflateReadZlibHeader(&source), c.ok) << c.name;
  }
}

}  // namespace
