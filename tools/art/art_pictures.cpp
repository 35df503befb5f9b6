/*
 * Turns the text of picture descriptions into lists of words and runs those words as drawing calls
 * on an image. ArtPicturesRead splits the text, groups drawing lines under the latest picture line
 * and tries each one once; ArtPictureRender later replays the stored words at the wanted scale.
 * Both go through ArtDrawWords, so the syntax is judged in one place and a line that passed the
 * reader parses again when rendered. Shapes end in ArtShapeDraw, text in ArtDrawText, and open
 * lines, waveforms and LFO shapes become x, y point lists for ArtDrawLine.
 */
#include "tools/art/art_pictures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;

// A '#' starts a comment only where a word would begin; inside a word or quotes it is kept. Quotes
// are likewise special only at the start of a word, and there is no escape for a quote within
// them.
std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      i++;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      // The quotes are dropped, so a path or text with spaces arrives as one word, and "" gives an
      // empty word. Without a closing quote the word runs to the end of the line.
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// The whole text must be a number: "12x" and "" fail. *value is written even then, so callers must
// look at the result first.
bool Number(const std::string &text, float *value) {
  char *end;
  *value = strtof(text.c_str(), &end);
  return !text.empty() && *end == 0;
}

// Reads the words from index `first` on as KEY=VALUE options into the shape. Options before a
// failing one have already been applied, and a repeated key overwrites the earlier value.
bool Options(const std::vector<std::string> &words, size_t first, ArtShape *shape, std::string *error) {
  for (size_t i = first; i < words.size(); i++) {
    const std::string &word = words[i];
    size_t equals = word.find('=');
    std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
    std::vector<std::string> parts;
    // The <= lets an empty value give one empty part and a trailing slash an empty last part, so
    // the counts checked below follow the slashes: "A/B" has 2 parts, "A/" also 2.
    for (size_t start = 0; start <= value.size();) {
      size_t slash = value.find('/', start);
      if (slash == std::string::npos) slash = value.size();
      parts.push_back(value.substr(start, slash - start));
      start = slash + 1;
    }
    float number = 0;
    if (key == "fill" && (parts.size() == 1 || parts.size() == 2)) {
      shape->fill = ArtColour(parts[0]);
      // A fully transparent bottom colour gets alpha 1 of 255. Otherwise 00000000 would become 0,
      // which ArtShapeDocument takes as "no gradient", and the fade would turn into a solid fill.
      if (parts.size() == 2) shape->fillBottom = ArtColour(parts[1]) | (ArtColour(parts[1]) >> 24 ? 0 : 0x01000000);
    } else if (key == "radial" && value.empty()) {
      shape->radialFill = true;
    } else if (key == "stroke") {
      shape->stroke = ArtColour(value);
    } else if (key == "weight" && Number(value, &number)) {
      shape->strokeWeight = number;
    } else if (key == "r" && Number(value, &number)) {
      shape->radius = number;
    } else if (key == "opacity" && Number(value, &number)) {
      shape->opacity = number;
    } else if ((key == "drop" || key == "inner") && parts.size() == 4) {
      ArtShadow &shadow = key == "drop" ? shape->drop : shape->inner;
      shadow.colour = ArtColour(parts[0]);
      // Offsets are whole units, so 1.5 is read as 1; the radius keeps its fraction.
      shadow.dx = atoi(parts[1].c_str());
      shadow.dy = atoi(parts[2].c_str());
      shadow.radius = strtof(parts[3].c_str(), nullptr);
    } else {
      *error = "unknown option '" + word + "'";
      return false;
    }
  }
  return true;
}

// Each word gives two floats, x then y; strtof stops at the comma by itself. One word without a
// comma empties the whole result, which the caller reports as an error.
std::vector<float> Points(const std::vector<std::string> &words, size_t first) {
  std::vector<float> points;
  for (size_t i = first; i < words.size(); i++) {
    size_t comma = words[i].find(',');
    if (comma == std::string::npos) return {};
    points.push_back(strtof(words[i].c_str(), nullptr));
    points.push_back(strtof(words[i].c_str() + comma + 1, nullptr));
  }
  return points;
}

// Ten corners 36 degrees apart, alternating between the outer radius (half the size) and the inner
// one (a fifth), clockwise from the top. The centre sits at 0.55 of the height because the lower
// tips reach less far than the top one. For size 20 the path starts "M10.000 1.000 L12.351 7.764".
std::string StarOutline(float size) {
  std::string outline;
  char step[64];
  for (int i = 0; i < 10; i++) {
    float radius = (i % 2 ? 0.2f : 0.5f) * size, angle = kPi * (float)i / 5.0f;
    snprintf(step, sizeof step, "%s%.3f %.3f ", i ? "L" : "M", size / 2 + radius * std::sin(angle),
             size * 0.55f - radius * std::cos(angle));
    outline += step;
  }
  return outline + "Z";
}

// Any other word, "centre" included, gives 0.
int32_t Alignment(const std::string &word) {
  return word == "left" ? 1 : word == "right" ? 2 : word == "wrap" ? 3 : 0;
}

}  // namespace

// Moves the alpha from the last byte to the first: "FF804080" becomes 0x80FF8040. Six digits have
// no alpha and are made opaque.
uint32_t ArtColour(const std::string &rrggbbaa) {
  uint32_t value = (uint32_t)strtoul(rrggbbaa.c_str(), nullptr, 16);
  if (rrggbbaa.size() == 6) return 0xFF000000u | value;
  return (value & 0xFF) << 24 | value >> 8;
}

// One cycle, with u from 0 to 1 across the box and v from -1 to 1 upwards. Since y grows
// downwards, v is subtracted: with y 10 and height 20, v = 1 lands on 10, the top edge.
std::vector<float> ArtWaveformPoints(int32_t waveform, float x, float y, float width, float height) {
  std::vector<float> points;
  float middle = y + height / 2, half = height / 2;
  auto add = [&](float u, float v) { points.push_back(x + u * width), points.push_back(middle - v * half); };
  if (waveform == 0) {
    for (int i = 0; i <= 32; i++) add((float)i / 32, std::sin(2 * kPi * (float)i / 32));
  } else if (waveform == 1) {
    add(0, 0), add(0.25f, 1), add(0.75f, -1), add(1, 0);
  } else if (waveform == 2) {
    add(0, -1), add(0.5f, 1), add(0.5f, -1), add(1, 1), add(1, 0);
  } else {
    // Numbers outside 0 to 4 also end here, with the 12.5 % pulse.
    float duty = waveform == 3 ? 0.5f : waveform == 4 ? 0.25f : 0.125f;
    add(0, -1), add(0, 1), add(duty, 1), add(duty, -1), add(1, -1), add(1, 0);
  }
  return points;
}

// Shapes 0 to 6 show two cycles in the box; other numbers give eight held levels. Coordinates work
// as in ArtWaveformPoints.
std::vector<float> ArtLFOShapePoints(int32_t shape, float x, float y, float width, float height) {
  std::vector<float> points;
  float middle = y + height / 2, half = height / 2;
  auto add = [&](float u, float v) { points.push_back(x + u * width), points.push_back(middle - v * half); };
  switch (shape) {
    case 0: add(0, -1), add(0.25f, 1), add(0.5f, -1), add(0.75f, 1), add(1, -1); break;
    case 1: add(0, -1), add(0.5f, 1), add(0.5f, -1), add(1, 1); break;
    case 2: add(0, 1), add(0.5f, -1), add(0.5f, 1), add(1, -1); break;
    case 3:
      for (int i = 0; i <= 40; i++) add((float)i / 40, std::sin(4 * kPi * (float)i / 40));
      break;
    case 4: case 5: case 6: {
      float duty = shape == 4 ? 0.25f : shape == 5 ? 0.5f : 0.75f;
      for (int cycle = 0; cycle < 2; cycle++) {
        float start = 0.5f * (float)cycle;
        // Each cycle takes half the box, so the duty is halved too: at 0.25 the line is high from
        // 0 to 0.125 and from 0.5 to 0.625.
        add(start, -1), add(start, 1), add(start + duty / 2, 1), add(start + duty / 2, -1);
      }
      add(1, -1);
      break;
    }
    default: {
      const float levels[8] = {0.2f, -0.7f, 0.9f, -0.1f, 0.5f, -1.0f, 0.7f, -0.4f};
      // Both ends of a step share its level, so the jump to the next one is vertical.
      for (int step = 0; step < 8; step++) add((float)step / 8, levels[step]), add((float)(step + 1) / 8, levels[step]);
    }
  }
  return points;
}

// Appends to *pictures without clearing it; after a failure the pictures and lines read so far
// stay there. Blank and comment lines still count towards the line number.
bool ArtPicturesRead(const std::string &text, std::vector<ArtPicture> *pictures, std::string *error) {
  size_t start = 0;
  for (int number = 1; start < text.size(); number++) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> words = Words(text.substr(start, end - start));
    start = end + 1;
    if (words.empty()) continue;
    float width, height;
    if (words[0] == "picture") {
      if (words.size() != 4 || !Number(words[2], &width) || !Number(words[3], &height)) {
        *error = "line " + std::to_string(number) + ": 'picture NAME WIDTH HEIGHT'";
        return false;
      }
      pictures->push_back({words[1], (int32_t)width, (int32_t)height, {}, number});
    } else if (pictures->empty()) {
      *error = "line " + std::to_string(number) + ": a drawing line before the first picture";
      return false;
    } else {
      // Each line is checked by drawing it once on a scratch image.
      ArtImage scratch = ArtImageMake(4, 4);
      std::string problem;
      if (!ArtDrawWords(&scratch, 100, words, &problem)) {
        *error = "line " + std::to_string(number) + ": " + problem;
        return false;
      }
      // Stored as words, not pixels, because each resolution is drawn afresh.
      pictures->back().lines.push_back(words);
    }
  }
  return true;
}

// Needs at least one word. The parsing does not depend on the image or scale, which is what makes
// the reader's trial run valid. A shape the renderer refuses does not fail the line; it is only
// counted in artShapesRefused.
bool ArtDrawWords(ArtImage *image, int32_t scale, const std::vector<std::string> &words, std::string *error) {
  const std::string &kind = words[0];
  float v[5] = {};
  // Reads words 1 to `count` into v, which holds five values, so count must not exceed 5.
  auto numbers = [&](size_t count) {
    if (words.size() < count + 1) return false;
    for (size_t i = 0; i < count; i++) {
      if (!Number(words[i + 1], &v[i])) return false;
    }
    return true;
  };
  if (kind == "rect" || kind == "ellipse" || kind == "outline" || kind == "star") {
    ArtShape shape;
    size_t first;
    if (kind == "star") {
      // The comma operator sets the message and then returns false; the same form is used for the
      // errors below.
      if (!numbers(3)) return *error = "'star X Y SIZE'", false;
      shape.type = ART_OUTLINE;
      shape.x = v[0], shape.y = v[1], shape.width = shape.height = v[2];
      shape.outline = StarOutline(v[2]);
      first = 4;
    } else {
      if (!numbers(4)) return *error = "'" + kind + " X Y W H'", false;
      shape.type = kind == "rect" ? ART_RECT : kind == "ellipse" ? ART_ELLIPSE : ART_OUTLINE;
      shape.x = v[0], shape.y = v[1], shape.width = v[2], shape.height = v[3];
      first = 5;
      if (kind == "outline") {
        if (words.size() < 6) return *error = "'outline X Y W H PATH'", false;
        shape.outline = words[5];
        first = 6;
      }
    }
    if (!Options(words, first, &shape, error)) return false;
    ArtShapeDraw(image, scale, shape);
  } else if (kind == "line") {
    float width;
    std::vector<float> points;
    // Five words means at least two points, the least that makes a line.
    if (words.size() < 5 || !Number(words[2], &width) || (points = Points(words, 3)).empty()) {
      return *error = "'line COLOUR WIDTH X,Y X,Y...'", false;
    }
    ArtDrawLine(image, scale, points, width, ArtColour(words[1]));
  } else if (kind == "text") {
    if (words.size() != 9 || !numbers(4)) return *error = "'text X Y W H ALIGN STYLE COLOUR \"TEXT\"'", false;
    // The text box takes whole units, so fractions are cut off here, unlike for shapes.
    ArtDrawText(image, scale, words[8].c_str(), (int32_t)v[0], (int32_t)v[1], (int32_t)v[2], (int32_t)v[3],
                Alignment(words[5]), atoi(words[6].c_str()), ArtColour(words[7]));
  } else if (kind == "wave" || kind == "lfo") {
    float width;
    if (words.size() != 8 || !numbers(5) || !Number(words[7], &width)) {
      return *error = "'" + kind + " N X Y W H COLOUR WIDTH'", false;
    }
    std::vector<float> points = kind == "wave" ? ArtWaveformPoints((int32_t)v[0], v[1], v[2], v[3], v[4])
                                               : ArtLFOShapePoints((int32_t)v[0], v[1], v[2], v[3], v[4]);
    ArtDrawLine(image, scale, points, width, ArtColour(words[6]));
  } else {
    return *error = "unknown drawing '" + kind + "'", false;
  }
  return true;
}

// Lines are drawn in order, so later ones lie over earlier ones. On failure *out holds what was
// drawn up to then.
bool ArtPictureRender(const ArtPicture &picture, int32_t scale, ArtImage *out, std::string *error) {
  *out = ArtImageMake((uint32_t)(picture.width * scale / 100), (uint32_t)(picture.height * scale / 100));
  for (const std::vector<std::string> &words : picture.lines) {
    if (!ArtDrawWords(out, scale, words, error)) return false;
  }
  return true;
}
