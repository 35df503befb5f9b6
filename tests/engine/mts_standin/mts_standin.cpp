// A stand-in for the MTS-ESP client library, loaded by the tuning tests from a test-only path: it
// exports the six client functions and lets the test play the tuning master.
#include <cmath>

namespace {

double globalTable[128];
double channelTables[16][128];
bool master = true;
bool multiChannel[16];
int registrations;
int deregistrations;

}  // namespace

extern "C" {

void MTS_RegisterClient() { registrations++; }
void MTS_DeregisterClient() { deregistrations++; }
bool MTS_HasMaster() { return master; }
const double *MTS_GetTuningTable() { return globalTable; }
const double *MTS_GetMultiChannelTuningTable(char channel) {
  return channel >= 0 && channel < 16 ? channelTables[(int)channel] : nullptr;
}
bool MTS_UseMultiChannelTuning(char channel) { return channel >= 0 && channel < 16 && multiChannel[(int)channel]; }

// Test controls.
void StandinReset() {
  for (int n = 0; n < 128; n++) {
    globalTable[n] = 440.0 * pow(2.0, (n - 69) / 12.0);
    for (auto &table : channelTables) table[n] = globalTable[n];
  }
  master = true;
  for (bool &flag : multiChannel) flag = false;
}
void StandinSetMaster(bool present) { master = present; }
void StandinSetFrequency(int channel, int key, double hertz) {
  if (channel < 0) {
    globalTable[key] = hertz;
  } else {
    channelTables[channel][key] = hertz;
  }
}
void StandinUseMultiChannel(int channel, bool use) { multiChannel[channel] = use; }
int StandinRegistrations() { return registrations; }
int StandinDeregistrations() { return deregistrations; }
}
