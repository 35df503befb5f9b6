// The MTS-ESP client. The library is bound lazily by function name; without it nothing is retuned.
#include "engine/tuning.h"

#include <dlfcn.h>

#include <cmath>

#include "engine/instance.h"

namespace {

const char *const fixedLibraryPaths[] = {
    "/Library/Application Support/MTS-ESP/libMTS.dylib",
    "/usr/local/lib/libMTS.so",
    nullptr,
};

// The tables belong to the library and are read through the kept pointers, so they must not be
// used once it is closed.
struct MTSClient {
  void (*registerClient)();
  void (*deregisterClient)();
  bool (*hasMaster)();
  const double *(*getTuningTable)();
  const double *(*getMultiChannelTuningTable)(char channel);
  bool (*useMultiChannelTuning)(char channel);
  double reciprocals[128];  // 1 / equal-tempered frequency of each key
  const double *globalTable;
  const double *channelTables[16];
  int32_t count;
  void *library;
};

MTSClient client;
const char *const *libraryPaths = fixedLibraryPaths;

// dlsym gives null for a name the library lacks, which is why each of these pointers is tested
// before it is called.
template <typename Function>
void Bind(Function *function, const char *name) {
  *function = (Function)dlsym(client.library, name);
}

}  // namespace

// Only the pointer is kept, so the caller's list must outlive every registration that may read it.
void MTSClientSetLibraryPaths(const char *const *paths) { libraryPaths = paths ? paths : fixedLibraryPaths; }

bool MTSClientLibraryLoaded() { return client.library != nullptr; }

void MTSClientRegister() {
  // Later callers only raise the count; the first one does the work below.
  if (client.count++ != 0) return;
  // Key 69 gives 1/440 and key 81 gives 1/880.
  for (int n = 0; n < 128; n++) client.reciprocals[n] = 1.0 / (440.0 * pow(2.0, (n - 69) / 12.0));
  client.globalTable = nullptr;
  // Paths are tried in order until one opens; when none does, every function pointer stays null
  // and notes get an offset of 0.
  for (const char *const *path = libraryPaths; *path && !client.library; path++) {
    client.library = dlopen(*path, RTLD_LAZY);
  }
  if (client.library) {
    Bind(&client.registerClient, "MTS_RegisterClient");
    Bind(&client.deregisterClient, "MTS_DeregisterClient");
    Bind(&client.hasMaster, "MTS_HasMaster");
    Bind(&client.getTuningTable, "MTS_GetTuningTable");
    Bind(&client.getMultiChannelTuningTable, "MTS_GetMultiChannelTuningTable");
    Bind(&client.useMultiChannelTuning, "MTS_UseMultiChannelTuning");
  }
  if (client.getTuningTable) client.globalTable = client.getTuningTable();
  for (int c = 0; c < 16; c++) {
    client.channelTables[c] = client.getMultiChannelTuningTable ? client.getMultiChannelTuningTable((char)c) : nullptr;
  }
  if (client.registerClient) client.registerClient();
}

void MTSClientDeregister() {
  // A surplus call is ignored, so the count cannot fall below zero and spoil the next first
  // registration.
  if (client.count <= 0) return;
  if (--client.count != 0) return;
  // The library is told before it is closed, and the record is cleared afterwards because its
  // function and table pointers lead into the closed library.
  if (client.deregisterClient) client.deregisterClient();
  if (client.library) dlclose(client.library);
  const char *const *paths = libraryPaths;
  client = MTSClient{};
  libraryPaths = paths;
}

float MTSClientTuningOffset(SynthInstance *instance, const SynthNote *note) {
  bool connected = client.globalTable && client.hasMaster && client.hasMaster();
  // The flag is stored before the early return, so that losing the master shows as well.
  if (instance->status) StatusSet(instance->status->tuningConnected, connected);
  if (!connected) return 0.0f;
  // There are 16 channel tables, so a channel number of 16 or more reads as channel 0.
  int channel = note->channel < 16 ? (int)note->channel : 0;
  if (!client.hasMaster()) return 0.0f;
  // Pitch is in cents from key 60: 930 gives 9.3 + 60.5 = 69.8, hence key 69. The mask keeps the
  // index inside the 128 entries by wrapping, so key 128 reads entry 0.
  int key = (int)(note->pitch / 100.0f + 60.0f + 0.5f) & 127;
  const double *table = client.globalTable;
  if (client.useMultiChannelTuning && client.useMultiChannelTuning((char)channel) &&
      client.channelTables[channel]) {
    table = client.channelTables[channel];
  }
  double frequency = table[key];
  // A zero, negative or non-finite frequency has no pitch to tune to.
  if (!(frequency > 0.0) || !std::isfinite(frequency)) return 0.0f;
  // The logarithm of the ratio to equal temperament is scaled to semitones, then cents: a ratio of
  // 2 gives 0.6931 * 17.3123 = 12 semitones, or 1200 cents.
  double cents = log(frequency * client.reciprocals[key]) * 17.31234049 * 100.0;
  return std::isfinite(cents) ? (float)cents : 0.0f;
}
