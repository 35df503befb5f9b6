#include "tools/art/art_strips.h"

#include <cstdio>

namespace {

constexpr const char *kDialNormal = "res/100_tsn/TamsineSynthDialNormal.ini";
constexpr const char *kDialSmall = "res/100_tsn/TamsineSynthDialSmall.ini";
constexpr const char *kSlider = "res/100_tsn/TamsineSynthSlider.ini";
// The value arc in the accent colour, the modulation ring in a cool blue.
constexpr const char *kMainColour = "0.898,0.627,0.376";
constexpr const char *kModColour = "0.345,0.769,0.863";

// Stops that are transparent outside [from, to] and opaque inside, with hard edges.
std::string Stops(const char *colour, float from, float to) {
  char text[512];
  snprintf(text, sizeof text, "%s,0,0;%s,0,%.4f;%s,1,%.4f;%s,1,%.4f;%s,0,%.4f;%s,0,1;", colour, colour, from, colour,
           from + 0.0001f, colour, to, colour, to + 0.0001f, colour);
  return text;
}

}  // namespace

// Sizes: the dial documents are 56 and 40 units square and the slider's frame 30 x 115; every frame is
// rendered one pixel taller (RENDER_HEIGHT_EXTRA) so the pointer's antialiasing is not cut.
const ArtStrip kArtStrips[10] = {
    {"DialNormalBiMainLayer", kDialNormal, "AutoExportGroup", 10, 81, 56, 57, false, true, false},
    {"DialNormalBiModLayer", kDialNormal, "AutoExportGroup", 10, 81, 56, 57, false, true, true},
    {"DialNormalUniMainLayer", kDialNormal, "AutoExportGroup", 10, 81, 56, 57, false, false, false},
    {"DialNormalUniModLayer", kDialNormal, "AutoExportGroup", 10, 81, 56, 57, false, false, true},
    {"DialSmallBiMainLayer", kDialSmall, "AutoExportGroup", 10, 81, 40, 41, false, true, false},
    {"DialSmallBiModLayer", kDialSmall, "AutoExportGroup", 10, 81, 40, 41, false, true, true},
    {"DialSmallUniMainLayer", kDialSmall, "AutoExportGroup", 10, 81, 40, 41, false, false, false},
    {"DialSmallUniModLayer", kDialSmall, "AutoExportGroup", 10, 81, 40, 41, false, false, true},
    {"Slider", kSlider, "AutoSlider", 0, 101, 30, 116, true, false, false},
    {"SliderModLayer", kSlider, "AutoSlider", 0, 101, 30, 116, true, false, true},
};

std::string ArtStripCommand(const ArtStrip &strip, int32_t frame, int32_t resolution) {
  const char *colour = strip.modulation ? kModColour : kMainColour;
  std::string command = std::string(strip.document) + " " + strip.node + " AUTO_MAIN_LAYER " +
                        (strip.modulation ? "false" : "true") + " AUTO_MOD_LAYER " + (strip.modulation ? "true" : "false");
  char text[160];
  if (strip.slider) {
    // The handle's top runs from -21 (value 0) up to -92 (value 1); the bar fills the track from
    // its bottom to the handle's middle.
    float handle = -21.0f - 0.71f * (float)frame;
    float level = 1.0f - (handle + 110.0f) / 100.0f;
    command += " AUTO_GRADIENT " + Stops(colour, -0.0001f, level);
    snprintf(text, sizeof text, " AUTO_HANDLE_Y %.2f AUTO_MARK_Y %.2f", handle, handle + 4.2f);
  } else {
    // The pointer turns from 0.10 to 0.90; the arc starts at the dial's minimum, or at its middle
    // for bipolar dials.
    float rotation = 0.10f + 0.01f * (float)frame;
    float start = strip.bipolar ? 0.5f : 0.1f;
    command += " AUTO_GRADIENT " + Stops(colour, rotation < start ? rotation : start, rotation < start ? start : rotation);
    snprintf(text, sizeof text, " AUTO_ROTATION %.2f", rotation);
  }
  command += text;
  snprintf(text, sizeof text, " RENDER_SCALE %d RENDER_HEIGHT_EXTRA 1 RENDER_Y_OFFSET 0.9", resolution / 100);
  return command + text;
}
