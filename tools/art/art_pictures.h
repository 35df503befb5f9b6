// The picture descriptions of resources/skins/pictures.art: each named picture is a size in units
// and a list of drawing lines, rendered at each resolution with the vector renderer, the editor's
// font and its polyline drawing. The language, one line each ('#' starts a comment):
//
//   picture NAME WIDTH HEIGHT
//   rect X Y W H [OPTION]...              a rectangle (r=RADIUS for rounded corners)
//   ellipse X Y W H [OPTION]...
//   outline X Y W H "M x y L x y Z ..." [OPTION]...   a closed outline in units from (X, Y)
//   star X Y SIZE [OPTION]...              a five-pointed star in a SIZE x SIZE box
//   line COLOUR WIDTH X,Y X,Y ...          an open line
//   text X Y W H ALIGN STYLE COLOUR "TEXT" (ALIGN: centre, left, right, wrap; STYLE 0, 1 or 2)
//   wave N X Y W H COLOUR WIDTH            oscillator waveform N (0 sine ... 5 12.5 % pulse) as a line
//   lfo N X Y W H COLOUR WIDTH             LFO shape N (0 triangle ... 7 sample and hold) as a line
//
// Options: fill=COLOUR or fill=TOP/BOTTOM (a vertical gradient), radial (the gradient runs from the
// centre out), stroke=COLOUR, weight=N, drop=COLOUR/DX/DY/RADIUS, inner=COLOUR/DX/DY/RADIUS,
// opacity=N, r=N. Colours are RRGGBBAA in hexadecimal. Numbers may have fractions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/art_image.h"
#include "tools/art/art_shape.h"

struct ArtPicture {
  std::string name;
  int32_t width = 0, height = 0;
  std::vector<std::vector<std::string>> lines;  // the drawing lines as words
  int32_t source = 0;                           // line number of the "picture" line
};

// Reads the descriptions; false with a message naming the line for anything it cannot read.
bool ArtPicturesRead(const std::string &text, std::vector<ArtPicture> *pictures, std::string *error);
// Renders the picture at `scale` percent: width x scale / 100 by height x scale / 100 pixels.
bool ArtPictureRender(const ArtPicture &picture, int32_t scale, ArtImage *out, std::string *error);
// Runs one drawing line (as words) onto an image at `scale`.
bool ArtDrawWords(ArtImage *image, int32_t scale, const std::vector<std::string> &words, std::string *error);

// The line of a waveform or LFO shape drawn in the box (units).
std::vector<float> ArtWaveformPoints(int32_t waveform, float x, float y, float width, float height);
std::vector<float> ArtLFOShapePoints(int32_t shape, float x, float y, float width, float height);
uint32_t ArtColour(const std::string &rrggbbaa);
