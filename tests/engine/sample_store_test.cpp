/*
 * Checks the sample store from the file format up to the engine. Small sample files are built in
 * memory and parsed directly, to pin down rate, loop, guard frames, normalisation and what is
 * refused. The store tests then write such files into a sample library and poll the update call
 * while a loader thread does the loading, reading the outcome from the status and the zone set.
 * The last test goes through a whole synth instance, where messages, the import marker and renders
 * drive the same loading. Each parsed or loaded set is released with SampleDataFree, after a
 * refusal too.
 */
#include "engine/sample_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dispatch.h"
#include "engine/instance.h"
#include "runtime/buffer.h"
#include "runtime/wav_decode.h"
#include "tests/engine/synth_fixture.h"
#include "tests/support/sample_library.h"

namespace {

// Identifier of a factory sample; as sixteen hexadecimal digits it is also the name of the library
// file that shadows it.
constexpr uint64_t kDefaultSample = 0x93BDEE399AF80BD6ull;

std::string Bytes(const void *data, size_t size) { return std::string((const char *)data, size); }

// A zone body: header and interleaved samples (frames = samples / channels).
std::string Body(uint32_t rate, uint32_t loopStart, uint32_t loopEnd, uint8_t channels, uint8_t root,
                 const std::vector<float> &samples) {
  uint64_t magic = kSampleZoneBodyMagic;
  uint16_t wavetable = 0;
  // The fields are joined one by one, so no struct padding gets in: 8 + 4 + 4 + 4 + 2 + 1 + 1 = 24
  // header bytes, then four bytes per sample, all in the byte order of the machine.
  return Bytes(&magic, 8) + Bytes(&rate, 4) + Bytes(&loopStart, 4) + Bytes(&loopEnd, 4) + Bytes(&wavetable, 2) +
         Bytes(&channels, 1) + Bytes(&root, 1) + Bytes(samples.data(), samples.size() * 4);
}

// A 64-byte zone record, zero but for the magic at 0, four range floats at 16 and the root pitch
// at 52. Another magic can be passed to make a record that must be refused.
std::string Record(float rootPitch, uint64_t magic = kSampleZoneRecordMagic) {
  std::string record(64, '\0');
  memcpy(&record[0], &magic, 8);
  float ranges[4] = {-6000, 6000, 0, 1};
  memcpy(&record[16], ranges, 16);
  memcpy(&record[52], &rootPitch, 4);
  return record;
}

// Starts at one step rather than at zero, so the first sample shows the gain: 20 values peak at 20
// steps, and normalising turns the first into 1/20 = 0.05.
std::vector<float> Ramp(size_t count, float step = 0.01f) {
  std::vector<float> values(count);
  for (size_t i = 0; i < count; i++) values[i] = step * (float)(i + 1);
  return values;
}

// The set needs freeing whatever ok says, since a refused file can leave zones in it.
struct Parsed {
  bool ok;
  SampleZoneSet set;
};

// Callers may pass a temporary string and read the zones after it is gone, so the set must hold
// its own copy of the samples.
Parsed Parse(const std::string &file) {
  Parsed parsed = {false, {}};
  parsed.ok = SampleFileParse(&parsed.set, (const uint8_t *)file.data(), file.size());
  return parsed;
}

// Copies the whole stored length, guard frames included.
std::vector<float> Channel(const SampleZone &zone, int c) {
  return std::vector<float>(zone.channels[c].data, zone.channels[c].data + zone.channels[c].length);
}

}  // namespace

TEST(SampleFileParse, RawZoneKeepsTheLoopWithGuardFramesAndNormalises) {
  // Stereo, 12 frames, loop 4..10: frames after the loop end are not kept.
  std::vector<float> samples;
  // Both channels grow to the last frame, so the frames past the loop end are the loudest: a peak
  // taken over all 12 would be 1.1 and not 0.9.
  for (int j = 0; j < 12; j++) {
    samples.push_back(0.1f * (float)j);
    samples.push_back(-0.05f * (float)j);
  }
  Parsed p = Parse(Body(44100, 4, 10, 2, 60, samples));
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.set.count, 1u);
  const SampleZone &zone = p.set.zones[0];
  EXPECT_TRUE(zone.stereo);
  EXPECT_EQ(zone.loopStart, 4);
  EXPECT_EQ(zone.loopEnd, 10);
  EXPECT_FLOAT_EQ(zone.rate, 44100);
  // Ten frames up to the loop end and five guard frames, which repeat frames 4 to 8.
  ASSERT_EQ(zone.channels[0].length, 15);
  std::vector<float> left = Channel(zone, 0);
  // The peak over the kept frames is 0.9 (frame 9); frames 10 and 11 are dropped.
  for (int j = 0; j < 10; j++) EXPECT_FLOAT_EQ(left[j], 0.1f * (float)j / 0.9f) << j;
  for (int g = 0; g < 5; g++) EXPECT_EQ(left[10 + g], left[4 + g]) << "guard frame " << g;
  // Frame 9 on the right is -0.45, and -0.45 / 0.9 = -0.5: both channels share one gain, taken
  // from the louder.
  EXPECT_FLOAT_EQ(Channel(zone, 1)[9], -0.5f);
  SampleDataFree(&p.set);
  EXPECT_EQ(p.set.zones, nullptr);
  EXPECT_EQ(p.set.count, 0u);
}

TEST(SampleFileParse, ZoneDetails) {
  struct Case {
    const char *name;
    std::string file;
    float rate, loopStart;
    float firstSample;
  } cases[] = {
      {"root key 72 plays an octave down", Body(48000, 0, 20, 1, 72, Ramp(20)), 24000, 0, 0.05f},
      {"root key 48 an octave up", Body(48000, 0, 20, 1, 48, Ramp(20)), 96000, 0, 0.05f},
      {"root key outside 15..150 is not used", Body(48000, 0, 20, 1, 10, Ramp(20)), 48000, 0, 0.05f},
      {"loop shorter than 5 frames loops from 0", Body(48000, 16, 20, 1, 60, Ramp(20)), 48000, 0, 0.05f},
      {"peak below 1e-4 is not normalised", Body(8000, 2, 10, 1, 60, Ramp(10, 1e-6f)), 8000, 2, 1e-6f},
      {"zone record's root pitch", Record(1200) + Body(48000, 0, 20, 1, 60, Ramp(20)), 24000, 0, 0.01f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.file);
    ASSERT_TRUE(p.ok);
    // The pitch is folded into the rate: root key 72 is 12 semitones above 60, which halves 48000,
    // and a record's root pitch of 1200 does the same.
    EXPECT_FLOAT_EQ(p.set.zones[0].rate, c.rate);
    EXPECT_EQ(p.set.zones[0].loopStart, c.loopStart);
    EXPECT_FLOAT_EQ(p.set.zones[0].channels[0].data[0], c.firstSample);
    SampleDataFree(&p.set);
  }
}

TEST(SampleFileParse, RefusesBrokenFiles) {
  std::string good = Body(48000, 0, 20, 1, 60, Ramp(20));
  std::string badMagic = good;
  // Flips a single bit, so nothing but the magic can be the reason for the refusal.
  badMagic[0] ^= 1;
  struct Case {
    const char *name;
    std::string file;
    // Zones counted in the set after the refusal. A zone whose record or body is refused is
    // counted as well; only a file too short for a header leaves none.
    uint64_t zonesKept;
  } cases[] = {
      {"shorter than a header", good.substr(0, 23), 0},
      {"body magic", badMagic, 1},
      {"rate 999", Body(999, 0, 20, 1, 60, Ramp(20)), 1},
      {"rate 1000001", Body(1000001, 0, 20, 1, 60, Ramp(20)), 1},
      {"three channels", Body(48000, 0, 6, 3, 60, Ramp(18)), 1},
      {"loop start after the loop end", Body(48000, 12, 10, 1, 60, Ramp(20)), 1},
      {"loop end past the frames", Body(48000, 0, 21, 1, 60, Ramp(20)), 1},
      {"four frames", Body(48000, 0, 4, 1, 60, Ramp(4)), 1},
      {"loop end below 5 frames", Body(48000, 0, 3, 1, 60, Ramp(20)), 1},
      {"multi-zone with 10 spare bytes", Record(0) + good + Record(0) + good + std::string(10, '\0'), 2},
      {"second record without its magic", Record(0) + good + Record(0, 1) + good, 2},
      {"second body broken", Record(0) + good + Record(0) + badMagic, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.file);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.set.count, c.zonesKept);
    SampleDataFree(&p.set);
  }
}

TEST(SampleFileParse, MultiZoneFileGivesEveryZoneWithItsRecord) {
  std::string file = Record(0) + Body(48000, 0, 20, 1, 60, Ramp(20)) + Record(-1200) +
                     Body(22050, 5, 30, 2, 60, Ramp(60, 0.5f));
  Parsed p = Parse(file);
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.set.count, 2u);
  // A root pitch of -1200 doubles the rate of 22050.
  EXPECT_FLOAT_EQ(p.set.zones[1].rate, 44100);
  EXPECT_TRUE(p.set.zones[1].stereo);
  // Bodies of a multi-zone file are not normalised.
  EXPECT_FLOAT_EQ(p.set.zones[1].channels[0].data[0], 0.5f);
  // The second record starts after the first record (64), body header (24) and 20 mono samples
  // (80), at byte 168, and is kept byte for byte.
  EXPECT_EQ(memcmp(&p.set.zones[1].record, file.data() + 64 + 24 + 80, 64), 0);
  SampleDataFree(&p.set);
}

// A sample file cut anywhere but at the end of a zone is refused.
TEST(SampleFileParse, CutsAreRefusedExceptAtAZoneEnd) {
  const std::string first = Record(0) + Body(48000, 0, 20, 1, 60, Ramp(20));
  const std::string file = first + Record(-1200) + Body(22050, 5, 30, 2, 60, Ramp(60, 0.5f));
  for (size_t length = 0; length < file.size(); length++) {
    Parsed p = Parse(file.substr(0, length));
    // The one cut accepted is at 168 bytes, where the file is a complete one-zone file. The full
    // length is not tried here.
    EXPECT_EQ(p.ok, length == first.size()) << "cut to " << length;
    SampleDataFree(&p.set);
  }
}

TEST(SampleFileParse, SamplesThatAreNotFiniteReadAsZero) {
  Parsed p = Parse(Body(48000, 0, 6, 1, 60, {0.5f, NAN, INFINITY, -0.25f, -INFINITY, 0.125f}));
  ASSERT_TRUE(p.ok);
  // The peak is 0.5 once the values that are not finite have become zero, so the gain is 2. The
  // last five values are the guard frames, repeated from the loop start at 0.
  EXPECT_EQ(Channel(p.set.zones[0], 0), (std::vector<float>{1, 0, 0, -0.5f, 0, 0.25f, 1, 0, 0, -0.5f, 0}));
  SampleDataFree(&p.set);
}

// Gives each test a sample library, a running loader and an empty zone set, which the test updates
// in the role of the audio thread.
class SampleStoreTest : public SampleLibraryTest {
 protected:
  void SetUp() override {
    SampleLibraryTest::SetUp();
    ASSERT_TRUE(SampleLoaderStart(&loader));
  }
  void TearDown() override {
    // The loader stops first, so its thread is no longer at work when the set is freed and the
    // library is torn down.
    SampleLoaderStop(&loader);
    SampleDataFree(&loaded);
    SampleLibraryTest::TearDown();
  }

  // Updates until the wanted sample is in place; each update is what one render does.
  void UpdateUntilInPlace(uint64_t wanted) {
    bool changed;
    // The update returns true once the request is settled, which includes a failed load and the
    // wish for no sample, so callers check the status. The bound keeps a load that never settles
    // from hanging the test.
    for (int i = 0; i < 100000 && !SampleStoreUpdateZones(&loader, &loaded, wanted, &status, &changed); i++) {
      SampleLoaderWait(&loader);
    }
  }

  SampleLoader loader = {};
  SampleZoneSet loaded = {};
  int32_t status = SAMPLE_STATUS_NONE;
};

TEST_F(SampleStoreTest, LoadsFactorySamplesAndLetsTheLibraryShadowThem) {
  UpdateUntilInPlace(kDefaultSample);
  EXPECT_EQ(status, SAMPLE_STATUS_READY);
  ASSERT_EQ(loaded.count, 1u);
  EXPECT_EQ(loaded.identifier, kDefaultSample);
  float factoryRate = loaded.zones[0].rate;

  // The odd rate marks the library's file; root key 60 leaves it unchanged.
  library.Write("93BDEE399AF80BD6.dat", Body(12345, 0, 40, 1, 60, Ramp(40)));
  // Wanting 0 empties the set, so the next request for the same identifier has to load again and
  // can find the new file.
  UpdateUntilInPlace(0);
  EXPECT_EQ(status, SAMPLE_STATUS_NONE);
  EXPECT_EQ(loaded.count, 0u);
  UpdateUntilInPlace(kDefaultSample);
  EXPECT_EQ(status, SAMPLE_STATUS_READY);
  EXPECT_FLOAT_EQ(loaded.zones[0].rate, 12345);
  EXPECT_NE(factoryRate, 12345);
}

TEST_F(SampleStoreTest, MissingOrDamagedSamplesEndInError) {
  UpdateUntilInPlace(0x1234);
  EXPECT_EQ(status, SAMPLE_STATUS_ERROR);
  EXPECT_EQ(loaded.count, 0u);
  // The loop end of 40 lies one frame past the 39 in the file.
  library.Write("0000000000005678.dat", Body(48000, 0, 40, 1, 60, Ramp(39)));
  UpdateUntilInPlace(0x5678);
  EXPECT_EQ(status, SAMPLE_STATUS_ERROR);
  bool changed;
  EXPECT_TRUE(SampleStoreUpdateZones(&loader, &loaded, 0x5678, &status, &changed)) << "a failed load stays failed";
  EXPECT_FALSE(changed);
}

// The loader thread runs while the audio thread keeps updating; under ThreadSanitizer this shows that
// the two share nothing but the joined job.
TEST_F(SampleStoreTest, ChangingTheSampleWhileItLoadsEndsWithTheLastWanted) {
  // Stereo, unlike the default sample, so the stereo flag shows whose data is in the set whatever
  // identifier it carries.
  library.Write("00000000000000BB.dat", Body(22050, 0, 4000, 2, 60, Ramp(8000, 1e-4f)));
  bool changed;
  for (int round = 0; round < 20; round++) {
    EXPECT_FALSE(SampleStoreUpdateZones(&loader, &loaded, kDefaultSample, &status, &changed));
    EXPECT_EQ(status, SAMPLE_STATUS_LOADING);
    // The result is ignored: whether the first load has finished by now depends on the threads.
    SampleStoreUpdateZones(&loader, &loaded, 0xBB, &status, &changed);
    // Updates spin without waiting, as renders do, until the default sample is back in place.
    while (!SampleStoreUpdateZones(&loader, &loaded, kDefaultSample, &status, &changed)) {
    }
    EXPECT_EQ(status, SAMPLE_STATUS_READY);
    EXPECT_EQ(loaded.identifier, kDefaultSample);
    ASSERT_EQ(loaded.count, 1u);
    EXPECT_FALSE(loaded.zones[0].stereo);
    UpdateUntilInPlace(0xBB);
    EXPECT_EQ(loaded.identifier, 0xBBu);
    EXPECT_TRUE(loaded.zones[0].stereo);
  }
}

TEST_F(SampleStoreTest, LoaderReportsEachFinishedLoad) {
  testing::internal::CaptureStdout();
  UpdateUntilInPlace(kDefaultSample);
  UpdateUntilInPlace(0x99);
  // One line for each load, and it must be out by the time the update reports the load settled, as
  // the capture ends right after.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "sample ready\nsample error\n");
}

// Through the engine: the patch's sample reference, the import marker and the waiting message.
TEST_F(SampleStoreTest, InstancePlaysThePatchSampleOrTheImportedOne) {
  TestSynth synth;
  SynthInstance &instance = synth.synth();
  // Drops the sample the instance refers to, so that the READY further down can only come from the
  // message.
  SynthDispatchMessage(&instance, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  synth.Render(64);
  EXPECT_EQ(StatusGet(synth.plugin->status.sampleStatus), SAMPLE_STATUS_NONE);

  // Message "A" with waiting returns with the sample in place.
  uint8_t reference[9] = {1};
  memcpy(reference + 1, &kDefaultSample, 8);
  MemoryStream stream = {reference, 0, sizeof reference};
  // Captures nothing; the stream reaches it through the user pointer.
  auto read = [](void *user, void *buffer, size_t length) {
    return MemoryStreamRead((MemoryStream *)user, buffer, length);
  };
  SynthStream synthStream = {};
  synthStream.read = read;
  synthStream.user = &stream;
  SynthDispatchMessage(&instance, SYNTH_MESSAGE_SAMPLE_READ, true, &synthStream);
  EXPECT_EQ(synthStream.error, 0);
  EXPECT_EQ(StatusGet(synth.plugin->status.sampleStatus), SAMPLE_STATUS_READY);
  EXPECT_EQ(instance.renderState->sample.identifier, kDefaultSample);

  library.Write("0000000000000001.dat", Body(30000, 0, 100, 1, 60, Ramp(100)));
  // The marker takes precedence over the patch's reference, which still names the default sample;
  // marker 1 loads the library file with identifier 1.
  StatusSet(synth.plugin->status.importMarker, 1);
  synth.Render(64);
  EXPECT_EQ(StatusGet(synth.plugin->status.sampleStatus), SAMPLE_STATUS_LOADING);
  for (int i = 0; i < 1000 && instance.renderState->sample.identifier != 1; i++) {
    // Joining the load lets the next render put its result in place.
    SampleLoaderJoin(&instance);
    synth.Render(64);
  }
  EXPECT_EQ(StatusGet(synth.plugin->status.sampleStatus), SAMPLE_STATUS_READY);
  ASSERT_EQ(instance.renderState->sample.identifier, 1u);
  EXPECT_FLOAT_EQ(instance.renderState->sample.zones[0].rate, 30000);

  // Freeing the render state stops a running loader.
  StatusSet(synth.plugin->status.importMarker, 0);
  // With the marker cleared this render wants the patch's sample again, which gives the loader new
  // work just before the render state is freed.
  synth.Render(64);
  SynthDispatchMessage(&instance, SYNTH_MESSAGE_RENDER_STATE_FREE, false, nullptr);
  EXPECT_EQ(instance.renderState, nullptr);
  EXPECT_EQ(instance.sampleLoader, nullptr);
}
