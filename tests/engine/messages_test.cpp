/*
 * Drives the synth through its message and display entry points and checks what comes out. A
 * message is an opcode with an optional stream, whose callbacks or source are backed by memory
 * here and whose error flag reports failure. The tests cover saving and loading the sample
 * reference, copying and freeing the render state, creating a standalone instance from a patch
 * image, and the display curves. Instances made by a message are also released by one.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/buffer.h"
#include "synth_fixture.h"

namespace {

bool WriteToBuffer(void *user, const void *bytes, size_t length) {
  return BufferAppend((ByteBuffer *)user, bytes, length);
}

bool ReadFromStream(void *user, void *bytes, size_t length) {
  return MemoryStreamRead((MemoryStream *)user, bytes, length);
}

bool FailingWrite(void *, const void *, size_t) { return false; }

// Writes the reference with "@" into a buffer.
std::vector<uint8_t> SaveReference(SynthInstance *instance, uint8_t *error) {
  ByteBuffer buffer = {};
  SynthStream stream = {};
  stream.write = WriteToBuffer;
  stream.user = &buffer;
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_WRITE, false, &stream);
  *error = stream.error;
  // The bytes are copied out before the buffer that owns them is freed.
  std::vector<uint8_t> bytes(buffer.data, buffer.data + buffer.length);
  BufferFree(&buffer);
  return bytes;
}

// Reads a reference with "A" from the bytes; returns the error flag.
uint8_t LoadReference(SynthInstance *instance, const std::vector<uint8_t> &bytes, bool wait = false) {
  // The stream only points into `bytes`, reading from position 0, so the vector has to outlive the
  // dispatch; it does, as the caller holds it.
  MemoryStream source = {bytes.data(), 0, bytes.size()};
  SynthStream stream = {};
  stream.read = ReadFromStream;
  stream.user = &source;
  SynthDispatchMessage(instance, SYNTH_MESSAGE_SAMPLE_READ, wait, &stream);
  return stream.error;
}

std::vector<uint8_t> PatchImage(uint64_t magic, uint64_t version, float fill) {
  // The magic is at 0, the version at 8, the name at 16 and 4000 floats at 116. They end at 16116,
  // and the last four bytes stay zero. The zero fill also ends the name, which is copied without a
  // terminator.
  std::vector<uint8_t> image(16120, 0);
  memcpy(&image[0], &magic, 8);
  memcpy(&image[8], &version, 8);
  memcpy(&image[16], "bass", 4);
  for (int i = 0; i < 4000; i++) memcpy(&image[116 + 4 * i], &fill, 4);
  return image;
}

}  // namespace

TEST(EngineMessages, ASampleReferenceRoundTripsThroughABuffer) {
  TestSynth synth;
  uint8_t error = 9;
  std::vector<uint8_t> saved = SaveReference(&synth.synth(), &error);
  EXPECT_EQ(error, 0);
  // A leading 1 says that a reference follows, then come its eight bytes, lowest first: d6 is the
  // low end of the value checked below and 93 the high end.
  const std::vector<uint8_t> expected = {1, 0xd6, 0x0b, 0xf8, 0x9a, 0x39, 0xee, 0xbd, 0x93};
  EXPECT_EQ(saved, expected);

  SynthDispatchMessage(&synth.synth(), SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  EXPECT_EQ(synth.synth().sampleReference, nullptr);
  // Without a reference the saved form is a single 0 byte, and writing it is no error.
  EXPECT_EQ(SaveReference(&synth.synth(), &error), std::vector<uint8_t>{0});

  EXPECT_EQ(LoadReference(&synth.synth(), saved, true), 0);
  ASSERT_NE(synth.synth().sampleReference, nullptr);
  EXPECT_EQ(*synth.synth().sampleReference, 0x93BDEE399AF80BD6ull);
}

TEST(EngineMessages, ReadingAReferenceFailsOnAZeroByteOrShortInput) {
  // The last case is long enough but begins with 2: only a leading 1 announces a reference.
  const std::vector<uint8_t> cases[] = {{0}, {}, {1, 2, 3}, {2, 1, 2, 3, 4, 5, 6, 7, 8}};
  for (const std::vector<uint8_t> &bytes : cases) {
    TestSynth synth;
    EXPECT_EQ(LoadReference(&synth.synth(), bytes), 1) << bytes.size();
    // A new synth starts with a reference, as the round trip shows, so null here means that a
    // failed read does not leave the old one in place.
    EXPECT_EQ(synth.synth().sampleReference, nullptr);
  }
}

TEST(EngineMessages, AFailedWriteIsReported) {
  TestSynth synth;
  SynthStream stream = {};
  stream.write = FailingWrite;
  SynthDispatchMessage(&synth.synth(), SYNTH_MESSAGE_SAMPLE_WRITE, false, &stream);
  EXPECT_EQ(stream.error, 1);
}

TEST(EngineMessages, AnUnknownOpcodeSetsTheErrorFlag) {
  TestSynth synth;
  for (char opcode : {'=', 'H', 'z', '\0'}) {
    // A new stream for each opcode, so that an error flag cannot carry over from the one before.
    SynthStream stream = {};
    SynthDispatchMessage(&synth.synth(), opcode, false, &stream);
    EXPECT_EQ(stream.error, 1) << opcode;
  }
  SynthStream stream = {};
  // The "none" opcode is a known one: it leaves the flag clear even though the stream has no
  // callbacks.
  SynthDispatchMessage(&synth.synth(), SYNTH_MESSAGE_NONE, false, &stream);
  EXPECT_EQ(stream.error, 0);
}

TEST(EngineMessages, TheRenderStateImageHoldsNoAddresses) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  // The note has to be rendered before the image is taken, so that the state exists and holds a
  // voice for the count below.
  synth.Render(64);
  ByteBuffer buffer = {};
  SynthStream stream = {};
  stream.write = WriteToBuffer;
  stream.user = &buffer;
  SynthDispatchMessage(&synth.synth(), SYNTH_MESSAGE_RENDER_STATE_WRITE, false, &stream);
  EXPECT_EQ(stream.error, 0);
  ASSERT_EQ(buffer.length, sizeof(SynthVoiceState));
  SynthVoiceState image;
  // Copied into a real object, since the buffer is plain bytes with no promise of the struct's
  // alignment.
  memcpy(&image, buffer.data, sizeof image);
  BufferFree(&buffer);
  EXPECT_EQ(image.voiceCount, 1u);
  // Pointers are written as null because an address means nothing to whoever reads the image
  // later; plain values such as the voice count are kept.
  EXPECT_EQ(image.voices[0].note, nullptr);
  EXPECT_EQ(image.delay.lines[0].data, nullptr);
  EXPECT_EQ(image.sample.zones, nullptr);
}

TEST(EngineMessages, FreeingTheRenderStateLetsTheNextRenderMakeANewOne) {
  TestSynth synth;
  // The first render makes the state, so there is something to free.
  synth.Render(32);
  ASSERT_NE(synth.synth().renderState, nullptr);
  SynthDispatchMessage(&synth.synth(), SYNTH_MESSAGE_RENDER_STATE_FREE, false, nullptr);
  EXPECT_EQ(synth.synth().renderState, nullptr);
  synth.Render(32);
  EXPECT_NE(synth.synth().renderState, nullptr);
}

TEST(EngineMessages, AStandaloneInstanceComesFromACheckedPatchImage) {
  // Each row is one image with the reference that follows it. Versions 3 and 23 are accepted, 24
  // is not; a wrong magic or a missing reference also yields no instance. Values are brought into
  // 0 to 1, with infinity becoming 0 and 1.5 becoming 1. At version 3 the step pitch comes out as
  // 0.5 whatever was stored, while parameter 0 keeps its 0.9.
  struct Case {
    uint64_t magic, version;
    float fill;
    std::vector<uint8_t> reference;
    bool created;
    float expected;  // parameter 0 and a sequence step pitch after the checks
    float stepPitch;
  } cases[] = {
      {0xcd4e45aee0664b82ull, 23, 0.25f, {1, 1, 0, 0, 0, 0, 0, 0, 0}, true, 0.25f, 0.25f},
      {0xcd4e45aee0664b82ull, 3, 0.9f, {1, 1, 0, 0, 0, 0, 0, 0, 0}, true, 0.9f, 0.5f},
      {0xcd4e45aee0664b82ull, 23, 1.0f / 0.0f, {1, 1, 0, 0, 0, 0, 0, 0, 0}, true, 0.0f, 0.0f},
      {0xcd4e45aee0664b82ull, 23, 1.5f, {1, 1, 0, 0, 0, 0, 0, 0, 0}, true, 1.0f, 1.0f},
      {0xcd4e45aee0664b82ull, 24, 0.5f, {1, 1, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0},
      {0x1234ull, 23, 0.5f, {1, 1, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0},
      {0xcd4e45aee0664b82ull, 23, 0.5f, {0}, false, 0, 0},
      {0xcd4e45aee0664b82ull, 23, 0.5f, {}, false, 0, 0},
  };
  TestSynth host;
  for (const Case &row : cases) {
    std::vector<uint8_t> bytes = PatchImage(row.magic, row.version, row.fill);
    // The reference follows the image directly, so one source serves both reads.
    bytes.insert(bytes.end(), row.reference.begin(), row.reference.end());
    MemoryStream source = {bytes.data(), 0, bytes.size()};
    SynthStream stream = {};
    // This message takes its input from `source`, not from a read callback.
    stream.source = &source;
    SynthDispatchMessage(&host.synth(), SYNTH_MESSAGE_STANDALONE_CREATE, false, &stream);
    SynthInstance *created = stream.created;
    ASSERT_EQ(created != nullptr, row.created) << row.version << " " << row.fill;
    if (!created) continue;
    EXPECT_EQ(created->renderParameters[0], row.expected);
    EXPECT_EQ(created->renderParameters[P_Seq3Pit], row.stepPitch);
    ASSERT_NE(created->sampleReference, nullptr);
    EXPECT_EQ(*created->sampleReference, 1u);
    // Rate and tempo are filled in by hand before rendering; 120 beats a minute at 44100 Hz is
    // 22050 samples a beat.
    created->sampleRate = 44100;
    created->samplesPerBeat = 44100 * 60 / 120.0f;
    // Room for two floats in each of the 32 frames.
    float out[64];
    SynthDispatchRender(created, out, 32);
    // The message goes to the created instance, not to the host, and the pointer is dead
    // afterwards.
    SynthDispatchMessage(created, SYNTH_MESSAGE_STANDALONE_DESTROY, false, nullptr);
  }
}

TEST(DisplayCurves, EnvelopeAndEqualiserPictures) {
  TestSynth synth;
  SynthInstance &instance = synth.synth();
  // An instant attack with full sustain holds at the top until the release.
  instance.liveParameters[P_AmpAtt] = 0.0f;
  instance.liveParameters[P_AmpDec] = 0.0f;
  instance.liveParameters[P_AmpSus] = 1.0f;
  instance.liveParameters[P_AmpRel] = 0.0f;
  SynthDispatchDisplayCurve(&instance, 2);
  // The pointer stays good for the later pictures, as each dispatch draws into the same array.
  const float *curve = synth.plugin->status.displayCurve;
  EXPECT_FLOAT_EQ(curve[0], 1.0f);
  EXPECT_FLOAT_EQ(curve[100], 1.0f);
  // Held for 1 s of 1.2 s: the release starts at point trunc(1 x 0.25 x 512 / 1.2) = 106.
  EXPECT_FLOAT_EQ(curve[105], 1.0f);
  // The picture runs from −1 to 1, so a level of 0 lies at the bottom. Points 105 and 107 leave
  // out 106 itself, where the drop happens.
  EXPECT_FLOAT_EQ(curve[107], -1.0f);

  // Flat gains draw a flat line; a raised low shelf rises at the left only.
  SynthDispatchDisplayCurve(&instance, 3);
  for (int i = 0; i < 128; i++) EXPECT_FLOAT_EQ(curve[i], 0.0f);
  instance.liveParameters[P_EQLowGn] = 1.0f;
  // The lowest frequency setting keeps the shelf at the left edge, so that the curve is back at 0
  // by the last point.
  instance.liveParameters[P_EQLowFrq] = 0.0f;
  SynthDispatchDisplayCurve(&instance, 3);
  EXPECT_FLOAT_EQ(curve[0], 0.3f);  // 0.6 x S(0.5)
  EXPECT_FLOAT_EQ(curve[127], 0.0f);
}
