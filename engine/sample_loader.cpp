/*
 * Turns sample files into playable zones on a worker thread, so that the audio thread neither
 * reads files nor frees zone memory. A post wakes the worker, which frees the retired sets, then
 * looks for the file named after the job's identifier in the user's library and after that among
 * the factory files. The parser splits the bytes into zones and the decoder unpacks each into one
 * float buffer per channel. The busy flag guards the job: it is set before the worker is woken and
 * cleared when the result is complete, so the job may be touched only while the loader is idle.
 */
#include "engine/sample_loader.h"

#include <cinttypes>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/factory_files.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "runtime/wav_decode.h"

namespace {

constexpr uint64_t kSampleFileMinimum = 24;
constexpr uint64_t kSampleFileMaximum = 0x40000000;
constexpr uint64_t kZoneMaximumFrames = 100000000;
constexpr int kGuardFrames = 5;

uint32_t ReadU32(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

uint64_t ReadU64(const uint8_t *p) { return ReadU32(p) | (uint64_t)ReadU32(p + 4) << 32; }

// The record of a raw zone: it matches every key and velocity.
// The zone record (64 bytes ahead of each body of a multi-zone file) is kept as read; these are the
// offsets of the fields the loader writes or reads.
constexpr size_t kRecordSize = 64;
constexpr size_t kRecordMinimumPitch = 16;  // f32 cents relative to note 60, then maximum pitch,
                                            // minimum velocity and maximum velocity
constexpr size_t kRecordRootPitch = 52;     // f32 cents
static_assert(sizeof(SampleZone::record) == kRecordSize, "the zone record is 64 bytes in the file");

// The record of a raw zone: it matches every key and velocity.
void SetRawZoneRecord(SampleZone *zone) {
  uint8_t record[kRecordSize] = {};
  // Pitch spans 120000 cents, or 100 octaves, each way. The other fields stay zero, so the root
  // pitch is 0 and leaves the playback rate unchanged.
  const float ranges[4] = {-120000, 120000, -2, 2};
  memcpy(record + kRecordMinimumPitch, ranges, sizeof ranges);
  memcpy(&zone->record, record, kRecordSize);
}

float RecordRootPitch(const SampleZone *zone) {
  float rootPitch;
  memcpy(&rootPitch, (const uint8_t *)&zone->record + kRecordRootPitch, sizeof rootPitch);
  return rootPitch;
}

// Growing the array may move it, so pointers to earlier zones are stale after this call. The new
// zone is counted at once and zeroed, so SampleDataFree can release it even if its decoding fails
// halfway.
SampleZone *AppendZone(SampleZoneSet *job) {
  SampleZone *zones = (SampleZone *)realloc(job->zones, (job->count + 1) * sizeof(SampleZone));
  if (!zones) return nullptr;
  job->zones = zones;
  SampleZone *zone = &zones[job->count++];
  memset(zone, 0, sizeof *zone);
  return zone;
}

// The result says whether a file was read, and *parsed whether it was valid. A library file that
// is read but malformed therefore does not fall back to the factory file.
bool LoadFromLibrary(SampleZoneSet *job, const char *fileName, bool *parsed) {
  WideChar *path = SettingsGetString(kSettingUserContentStore, 200);
  if (!path) return false;
  size_t end = WideStringLength(path);
  // The name is appended in place: the string needs room for the slash, 20 characters and the
  // terminator.
  path[end++] = '/';
  for (size_t i = 0; fileName[i]; i++) path[end++] = WideCharFromByte(fileName[i]);
  path[end] = 0;
  uint64_t size;
  uint8_t *bytes = FileReadAll(nullptr, path, kSampleFileMaximumRead, nullptr, &size);
  free(path);
  if (!bytes) return false;
  *parsed = SampleFileParse(job, bytes, size);
  free(bytes);
  return true;
}

}  // namespace

// Channels that were never allocated are null, which free accepts. The set is left empty, so
// freeing it again does nothing; its identifier is cleared too.
void SampleDataFree(SampleZoneSet *set) {
  for (uint64_t i = 0; i < set->count; i++) {
    free(set->zones[i].channels[0].data);
    free(set->zones[i].channels[1].data);
  }
  free(set->zones);
  *set = {};
}

// The zone's record must be filled in first, since its root pitch enters the rate. On failure
// *consumed is not set, and buffers already allocated stay with the zone for SampleDataFree.
bool SampleZoneDecode(SampleZoneSet *, SampleZone *zone, const uint8_t *body, uint64_t size, uint64_t *consumed,
                      bool normalise) {
  if (size < kSampleZoneBodyHeaderSize || size - kSampleZoneBodyHeaderSize > 0x3fffffe8) return false;
  if (ReadU64(body) != kSampleZoneBodyMagic) return false;
  uint32_t rate = ReadU32(body + 8), loopStart = ReadU32(body + 12), loopEnd = ReadU32(body + 16);
  uint32_t channels = body[22], rootKey = body[23];
  if (rate < 1000 || rate > 1000000 || (channels != 1 && channels != 2) || loopStart > loopEnd) return false;
  // In a multi-zone file the size covers all remaining bytes, so this is an upper bound; the loop
  // end decides how many frames belong to the zone.
  uint64_t frames = (size - kSampleZoneBodyHeaderSize) / (channels * 4);
  if (frames < loopEnd || loopStart >= frames || frames < 5 || frames > kZoneMaximumFrames) return false;
  // The buffers repeat the loop after its end; an empty range has nothing to repeat.
  if (loopEnd < (uint32_t)kGuardFrames) return false;

  // A loop shorter than the guard is widened to start at frame 0: 98 to 100 becomes 0 to 100. The
  // guard copy below then reads only decoded frames.
  if (loopEnd < (uint64_t)loopStart + kGuardFrames) loopStart = 0;
  zone->stereo = channels == 2;
  zone->loopStart = (float)loopStart;
  zone->loopEnd = (float)loopEnd;
  float playbackRate = (float)rate / exp2f(RecordRootPitch(zone) / 1200.0f);
  // Key 60 changes nothing; key 72 gives 2^(72/12 - 5) = 2, so 48000 becomes 24000. Keys outside
  // 15 to 150 are ignored.
  if (rootKey >= 15 && rootKey <= 150) playbackRate /= exp2f((float)rootKey / 12.0f - 5.0f);
  zone->rate = playbackRate;

  uint64_t length = (uint64_t)loopEnd + kGuardFrames;
  const uint8_t *samples = body + kSampleZoneBodyHeaderSize;
  float peak = 0;
  for (uint32_t c = 0; c < channels; c++) {
    float *data = (float *)malloc(length * sizeof(float));
    if (!data) return false;
    // Stored before anything else can fail, so the first channel is still freed if the second
    // allocation fails.
    zone->channels[c] = {data, 0, (int32_t)length};
    for (uint64_t j = 0; j < loopEnd; j++) {
      float value;
      memcpy(&value, samples + (j * channels + c) * 4, 4);
      // Files also come from banks; a sample that is not finite would poison the voice.
      data[j] = std::isfinite(value) ? value : 0;
    }
    for (uint64_t g = 0; g < (uint64_t)kGuardFrames; g++) data[loopEnd + g] = data[loopStart + g];
    for (uint64_t j = 0; j < length; j++) peak = fmaxf(peak, fabsf(data[j]));
  }
  // One peak serves both channels, which keeps their balance: a peak of 0.25 scales both by 4.
  // Near silence is left alone, which also avoids dividing by zero. The guard frames are scaled
  // too, to stay equal to the loop start.
  if (normalise && peak >= 1e-4f) {
    float scale = 1.0f / peak;
    for (uint32_t c = 0; c < channels; c++) {
      for (uint64_t j = 0; j < length; j++) zone->channels[c].data[j] *= scale;
    }
  }
  *consumed = (uint64_t)loopEnd * channels * 4 + kSampleZoneBodyHeaderSize;
  return true;
}

bool SampleFileParse(SampleZoneSet *job, const uint8_t *bytes, uint64_t size) {
  if (size < kSampleFileMinimum || size > kSampleFileMaximum) return false;
  uint64_t consumed;
  if (ReadU64(bytes) != kSampleZoneRecordMagic) {
    SampleZone *zone = AppendZone(job);
    if (!zone) return false;
    SetRawZoneRecord(zone);
    // A raw file may have bytes after its loop end, since the consumed count is not looked at
    // here.
    return SampleZoneDecode(job, zone, bytes, size, &consumed, true);
  }
  uint64_t position = 0;
  // Each record must start exactly where the last zone's loop end left off; stray bytes in between
  // fail the magic test. Zones already added stay in the job when this returns false.
  while (position < size) {
    if (size - position < kRecordSize) return false;
    SampleZone *zone = AppendZone(job);
    if (!zone) return false;
    memcpy(&zone->record, bytes + position, kRecordSize);
    if (ReadU64(bytes + position) != kSampleZoneRecordMagic) return false;
    position += kRecordSize;
    if (!SampleZoneDecode(job, zone, bytes + position, size - position, &consumed, false)) return false;
    position += consumed;
  }
  return position == size;
}

// Handles one job and returns; the worker calls it once per post.
void SampleLoaderThread(void *user) {
  SampleLoader *loader = (SampleLoader *)user;
  SampleZoneSet *job = &loader->job;
  // Zones that the audio thread let go of are freed here, never during a render.
  for (SampleZoneSet &set : loader->retired) SampleDataFree(&set);
  // Saved because SampleDataFree clears the identifier along with the old zones.
  uint64_t identifier = job->identifier;
  SampleDataFree(job);
  job->identifier = identifier;

  char fileName[32];
  // Identifier 0x1A gives "000000000000001A.dat".
  snprintf(fileName, sizeof fileName, "%.16" PRIX64 ".dat", identifier);
  bool parsed = false;
  if (!LoadFromLibrary(job, fileName, &parsed)) {
    char factoryPath[40];
    snprintf(factoryPath, sizeof factoryPath, "store/%s", fileName);
    const uint8_t *data;
    uint64_t size;
    if (FactoryFileFind(factoryPath, &data, &size)) parsed = SampleFileParse(job, data, size);
  }
  job->loaded = parsed;
  // Reported here rather than at the take-over, so that the audio thread never prints.
  fputs(parsed ? "sample ready\n" : "sample error\n", stdout);
  fflush(stdout);
}

namespace {

// The loader's thread: one job per post until the stopping post.
void SampleLoaderWorker(void *user) {
  SampleLoader *loader = (SampleLoader *)user;
  for (;;) {
    // A signal can interrupt the wait, so it is repeated until a post is really taken.
    while (sem_wait(&loader->wake) != 0) {
    }
    if (loader->stopping) return;
    SampleLoaderThread(loader);
    pthread_mutex_lock(&loader->finishedMutex);
    // Cleared under the mutex, so a waiter cannot miss the broadcast between testing the flag and
    // going to sleep. The release order makes the finished job visible to whoever reads the flag
    // as 0.
    loader->busy.store(0, std::memory_order_release);
    pthread_cond_broadcast(&loader->finished);
    pthread_mutex_unlock(&loader->finishedMutex);
  }
}

}  // namespace

bool SampleLoaderStart(SampleLoader *loader) {
  if (loader->running) return true;
  if (sem_init(&loader->wake, 0, 0) != 0) return false;
  pthread_mutex_init(&loader->finishedMutex, nullptr);
  pthread_cond_init(&loader->finished, nullptr);
  loader->stopping = 0;
  loader->busy.store(0);
  loader->posted = 0;
  // The semaphore, mutex, condition and flags must all be ready before this, as the worker may use
  // them at once. On failure they are taken down again and running stays 0.
  if (!ThreadStart(&loader->thread, SampleLoaderWorker, loader)) {
    pthread_cond_destroy(&loader->finished);
    pthread_mutex_destroy(&loader->finishedMutex);
    sem_destroy(&loader->wake);
    return false;
  }
  loader->running = 1;
  return true;
}

bool SampleLoaderPost(SampleLoader *loader) {
  if (!loader->running) return false;
  // Set before the wake-up; afterwards, a quick worker could clear the flag first and leave it
  // stuck at 1. It is a flag and not a count, so post only when idle.
  loader->busy.store(1, std::memory_order_release);
  loader->posted = 1;
  sem_post(&loader->wake);
  return true;
}

bool SampleLoaderIdle(SampleLoader *loader) { return loader->busy.load(std::memory_order_acquire) == 0; }

void SampleLoaderWait(SampleLoader *loader) {
  if (!loader->running) return;
  pthread_mutex_lock(&loader->finishedMutex);
  while (loader->busy.load(std::memory_order_acquire)) pthread_cond_wait(&loader->finished, &loader->finishedMutex);
  pthread_mutex_unlock(&loader->finishedMutex);
}

void SampleLoaderStop(SampleLoader *loader) {
  if (loader->running) {
    // The current job is finished first; then the extra post wakes the worker to see the stopping
    // flag.
    SampleLoaderWait(loader);
    loader->stopping = 1;
    sem_post(&loader->wake);
    ThreadJoin(&loader->thread);
    ThreadFree(&loader->thread);
    pthread_cond_destroy(&loader->finished);
    pthread_mutex_destroy(&loader->finishedMutex);
    sem_destroy(&loader->wake);
    loader->running = 0;
  }
  loader->posted = 0;
  // With the worker joined or never started, it cannot be using these sets.
  SampleDataFree(&loader->job);
  for (SampleZoneSet &set : loader->retired) SampleDataFree(&set);
  SampleDataFree(&loader->pending);
}
