// The node renderer and the paint reader of vector design documents (used by vector_document.cpp).
#pragma once

#include "ui/raster.h"
#include "ui/vector_document.h"

// Renders node `section` and its subtree into `canvas`: ox, oy move document positions into the
// canvas, `scale` is the render scale and `parent` the parent's matrix. A "rotation" of the node
// rewrites `parent`, so that the node's children inherit it; each child gets its own copy.
void VectorNodeRender(VectorDocument *document, uint32_t section, VectorCanvas *canvas, float ox, float oy,
                      float scale, float parent[6]);
// The paint of section `section` for a node of width x height units drawn with `matrix` (node units to
// canvas pixels). Unknown types, and lists too short for their type, give kind 0: nothing is painted.
RasterPaint VectorPaintParse(const VectorDocument &document, uint32_t section, float width, float height,
                             const float matrix[6]);
// Appends a, the arc from a to b about c (towards smaller angles), then b.
void VectorPathRoundedCorner(RasterPath *path, RasterPoint a, RasterPoint b, RasterPoint c);
// The colour of a "color" value: three numbers, or four with alpha when `withAlpha`; false when the
// list is short.
bool VectorColourParse(const VectorDocument &document, uint32_t section, float rgba[4], bool withAlpha);
