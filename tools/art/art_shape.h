// Shapes of the artwork, drawn with the vector renderer: each shape becomes a small design document
// (a frame holding one rectangle, ellipse or outline with its paints and shadows) rendered at the
// picture's scale and composited over the picture. Large shapes are rendered in tiles, since one
// render is limited in size.
#pragma once

#include <cstdint>
#include <string>

#include "tools/art/art_image.h"

enum ArtShapeType { ART_RECT, ART_ELLIPSE, ART_OUTLINE };

struct ArtShadow {
  uint32_t colour = 0;  // 0xAARRGGBB; alpha 0: no shadow
  int32_t dx = 0, dy = 0;
  float radius = 0;
};

struct ArtShape {
  ArtShapeType type = ART_RECT;
  float x = 0, y = 0, width = 0, height = 0;  // units
  float radius = 0;                           // rectangle corners
  std::string outline;                        // ART_OUTLINE: "M x y L x y ... Z" in units, relative to (x, y)
  uint32_t fill = 0, fillBottom = 0;          // a vertical gradient when fillBottom is not 0
  bool radialFill = false;                    // fill at the centre, fillBottom at the edge
  uint32_t stroke = 0;                        // inside stroke; alpha 0: none
  float strokeWeight = 1;
  ArtShadow drop, inner;
  float opacity = 1;
};

void ArtShapeDraw(ArtImage *image, int32_t scale, const ArtShape &shape);
// How many shape renders the renderer refused (over its limits) since the start: a picture with a
// refused shape is incomplete, so the generator fails when this is not 0.
extern uint32_t artShapesRefused;
// The design document that draws the shape within the tile (x, y, width, height units) as node "Tile".
std::string ArtShapeDocument(const ArtShape &shape, float x, float y, float width, float height);
