// Fuzzes tamsine-dev's Standard MIDI File reader (render plays these files): any bytes must parse or
// be refused, never read out of bounds, and the events come out in time order. The reader is part of
// the tamsine-dev program, not of a library, so its one source file is compiled in here.
#include <cstdint>
#include <cstdlib>

#include "tools/dev/midi_file.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MidiFile file;
  const char *reason;
  if (MidiFileParse(data, size, &file, &reason)) {
    for (size_t i = 1; i < file.count; i++) {
      if (file.events[i].seconds < file.events[i - 1].seconds) abort();
    }
    MidiFileFree(&file);
  }
  return 0;
}
