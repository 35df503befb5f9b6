// The film strips of the dials and the slider: one render command per frame, naming a node of one of
// the three design documents with the variables that place the pointer or handle and the value arc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtStrip {
  const char *stem;      // picture name before "/N"
  const char *document;  // the document path the command names
  const char *node;
  int32_t firstFrame, frameCount;
  int32_t width, height;  // of a frame at 100 %, units
  bool slider, bipolar, modulation;
};

extern const ArtStrip kArtStrips[10];

// The command of frame k (0 = the first) at `resolution` percent.
std::string ArtStripCommand(const ArtStrip &strip, int32_t frame, int32_t resolution);
