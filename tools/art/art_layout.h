// The elements of a UI definition as the artwork and its checks need them: every element line of
// every section (also the kinds that only the editor knows), with its rectangle, page and the
// attributes written for it, in text order after macro expansion.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ArtElement {
  std::string section, kind;
  int32_t depth = 0;  // block nesting
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t page = 255;  // 255: every page
  std::map<std::string, std::string> values;  // key=value pairs, the last one written winning
  std::vector<std::string> flags;             // keys written without a value
  bool Has(const char *flag) const;
  std::string Value(const char *key) const;  // "" when absent
  std::string Label() const { return Value("hc_label"); }
};

struct ArtLayout {
  std::vector<ArtElement> elements;
  std::string diagnostics;  // what the parser reported; empty for a sound file
};

// Parses the whole text; the parser's messages are collected instead of printed.
ArtLayout ArtLayoutRead(const char *text, size_t length);
bool ArtLayoutReadFile(const char *path, ArtLayout *layout, std::string *text);

// The elements of one section that show on `page` (page 255 elements show on every page).
std::vector<const ArtElement *> ArtLayoutPage(const ArtLayout &layout, const char *section, int32_t page);

// Boxes the editor paints itself on the main page: the oscillator source pictures and the scopes; the
// tuning badge on every page. Units.
struct ArtBox {
  int32_t x, y, width, height;
};
extern const ArtBox kArtFixedBoxesMain[4];
extern const ArtBox kArtTuningBadge;
