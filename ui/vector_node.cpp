// One node of a design tree: its layer and coverage mask, geometry, fills, strokes, children,
// shadows, blurs and the final composite onto the parent's canvas.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ui/vector_render.h"

namespace {

constexpr float kVectorTwoPi = 6.2831855f;

RasterPoint Map(const float m[6], float x, float y) {
  VectorPoint p = VectorMatrixApply(m, {x, y});
  return {p.x, p.y};
}

// Needs a vector of non-zero length, as it divides by it.
RasterPoint Unit(RasterPoint v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y);
  return {v.x / length, v.y / length};
}

// Walks the corners bottom left, bottom right, top right, top left, which is counterclockwise on
// screen with y pointing down. VectorPathRoundedCorner sweeps its arcs in that same direction, so
// the order of the corners and of each pair of points matters.
void VectorRectanglePath(const VectorDocument &document, uint32_t section, float w, float h, const float m[6],
                         RasterPath *path) {
  // No radius may exceed half the shorter side, or neighbouring arcs would overlap: on 100 x 40 a
  // radius of 30 becomes 20. Radii are in node units here, because the matrix scales the points
  // afterwards.
  float limit = std::fmin(w * 0.5f, h * 0.5f);
  auto radius = [&](const char *key) { return std::fmin(limit, VectorNumber(document, section, key, 0.0f)); };
  float bl = radius("bottomLeftRadius"), br = radius("bottomRightRadius");
  float tr = radius("topRightRadius"), tl = radius("topLeftRadius");
  VectorPathRoundedCorner(path, Map(m, 0, h - bl), Map(m, bl, h), Map(m, bl, h - bl));
  VectorPathRoundedCorner(path, Map(m, w - br, h), Map(m, w, h - br), Map(m, w - br, h - br));
  VectorPathRoundedCorner(path, Map(m, w, tr), Map(m, w - tr, 0), Map(m, w - tr, tr));
  VectorPathRoundedCorner(path, Map(m, tl, 0), Map(m, 0, tl), Map(m, tl, tl));
}

void VectorPolygonPath(const VectorDocument &document, uint32_t section, float w, float h, float scale,
                       const float m[6], RasterPath *path) {
  int32_t n = VectorInteger(document, section, "pointCount");
  if (n <= 0) return;
  // Bounds both the allocation and the loops, whatever count the document asks for.
  if (n > kVectorMaxPolygonCorners) n = kVectorMaxPolygonCorners;
  RasterPoint *vertices = static_cast<RasterPoint *>(malloc(static_cast<size_t>(n) * sizeof(RasterPoint)));
  if (!vertices) return;
  for (int32_t j = 0; j < n; j++) {
    float phi = kVectorTwoPi * static_cast<float>(j) / static_cast<float>(n);
    // Corner 0 is the top middle and the others follow counterclockwise. With four corners, the
    // second has sine 1 and cosine 0 and lands at (0, h / 2), the middle of the left side.
    vertices[j] = Map(m, (0.5f - 0.5f * std::sin(phi)) * w, (0.5f - 0.5f * std::cos(phi)) * h);
  }
  // Unlike a rectangle's radii this one is scaled at once, since the vertices it is used with are
  // already mapped.
  float r = VectorNumber(document, section, "cornerRadius", 0.0f) * scale;
  for (int32_t j = 0; j < n; j++) {
    RasterPoint v = vertices[j];
    // Below one pixel the corner stays sharp, and the division by tangent and sine is not reached.
    if (!(r >= 1.0f)) {
      RasterPathLineTo(path, v);
      continue;
    }
    // Adding n before the remainder keeps the index of corner 0's predecessor from going negative.
    RasterPoint previous = vertices[(j + n - 1) % n], next = vertices[(j + 1) % n];
    RasterPoint a = Unit({previous.x - v.x, previous.y - v.y}), b = Unit({next.x - v.x, next.y - v.y});
    RasterPoint middle = Unit({a.x + b.x, a.y + b.y});
    // Half the angle between the two edges, measured from their bisector. The arc touches each
    // edge at r / tan(half) from the corner, and its centre lies r / sin(half) along the bisector.
    // A right angle with r = 10 gives 10 and about 14.14. A difference that is off by a full turn
    // does no harm, since both functions repeat.
    float half = std::atan2(b.y, b.x) - std::atan2(middle.y, middle.x);
    float d = r / std::tan(half), centre = r / std::sin(half);
    VectorPathRoundedCorner(path, {v.x + a.x * d, v.y + a.y * d}, {v.x + b.x * d, v.y + b.y * d},
                            {v.x + middle.x * centre, v.y + middle.y * centre});
  }
  free(vertices);
}

void VectorEllipsePath(float w, float h, const float m[6], RasterPath *path) {
  float rx = w * 0.5f, ry = h * 0.5f, rho = std::fmax(rx, ry);
  // The larger half axis sets the step count: as it grows the acos angle shrinks, and more steps
  // are asked for.
  int32_t n = RasterArcStepCount(kVectorTwoPi / std::acos(1.0f - 0.03125f / (rho * rho)));
  // The last step comes back to the starting angle and closes the outline. The angle is negated to
  // run counterclockwise on screen, like the other shapes.
  for (int32_t i = 0; i <= n; i++) {
    float theta = -kVectorTwoPi * static_cast<float>(i) / static_cast<float>(n);
    float c = std::cos(theta), s = std::sin(theta);
    // Distance from the centre to the ellipse in this direction: with half axes 20 and 10 it is 20
    // along x and 10 along y.
    float k = 1.0f / std::sqrt(c * c / (rx * rx) + s * s / (ry * ry));
    RasterPathLineTo(path, Map(m, rx + k * c, ry + k * s));
  }
}

// "M x y", "L x y", "C x1 y1 x2 y2 x y" and "Z"; every other character is skipped. A command whose
// numbers run short refuses the whole outline (false).
bool VectorOutlinePath(VectorString outline, const float m[6], RasterPath *path) {
  const char *p = outline.text, *end = outline.text + outline.length;
  // The current point is kept unmapped, because a following curve starts from it and maps it
  // together with its control points.
  float x = 0.0f, y = 0.0f;
  while (p < end) {
    char command = *p++;
    float n[6];
    if (command == 'M' || command == 'L') {
      if (!VectorReadNumberList(&p, end, n, 2)) return false;
      x = n[0], y = n[1];
      RasterPathLineTo(path, Map(m, x, y));
    } else if (command == 'C') {
      if (!VectorReadNumberList(&p, end, n, 6)) return false;
      RasterFlattenCubic(path, Map(m, x, y), Map(m, n[0], n[1]), Map(m, n[2], n[3]), Map(m, n[4], n[5]), 0);
      x = n[4], y = n[5];
    } else if (command == 'Z') {
      RasterPathEndSubpath(path);
    }
  }
  return true;
}

// A node's layer (32-bit pixels) and coverage mask (f32), each with the rasterizer's rows.
struct VectorLayer {
  VectorCanvas pixels;
  RasterTarget layer, mask;
};

// The record is zeroed first, because the caller hands it to VectorLayerFree even when creation
// stopped part way.
bool VectorLayerCreate(VectorLayer *l, uint32_t width, uint32_t height) {
  *l = VectorLayer{};
  if (!VectorCanvasCreate(&l->pixels, width, height)) return false;
  // Set before the target is created, so the rasterizer draws straight into the canvas that is
  // composited later.
  l->layer.pixels = l->pixels.pixels;
  if (!RasterTargetCreate(&l->layer, width, height, 1)) return false;
  if (!RasterTargetCreate(&l->mask, width, height, 0)) return false;
  return true;
}

void VectorLayerFree(VectorLayer *l) {
  RasterTargetDestroy(&l->layer);
  RasterTargetDestroy(&l->mask);
  VectorCanvasFree(&l->pixels);
}

float *VectorLayerMask(const VectorLayer &l) { return static_cast<float *>(l.mask.pixels); }

// Paints the layer and records the same shape in the mask, which the shadows read later. The mask
// gets a paint of its own, so the colour of `paint` has no part in it. Each fill takes its own
// edge list.
void VectorFillBoth(VectorLayer *l, uint8_t evenOdd, RasterEdgeList layerEdges, RasterEdgeList maskEdges,
                    const RasterPaint &paint) {
  RasterPaint mask{};
  mask.kind = kRasterPaintMask;
  RasterFill(evenOdd, &l->layer, &layerEdges, &paint);
  RasterFill(evenOdd, &l->mask, &maskEdges, &mask);
}

// A drop or inner shadow of the node's mask, merged into its layer.
void VectorShadow(VectorDocument *work, uint32_t effect, VectorLayer *l, float scale, bool inner) {
  const VectorDocument &document = *work;
  float rgba[4];
  if (!VectorColourParse(document, effect, rgba, true)) return;
  int32_t w = static_cast<int32_t>(l->pixels.width), h = static_cast<int32_t>(l->pixels.height);
  float radius = VectorNumber(document, effect, "radius", 0.0f) * scale;
  // Offsets beyond the canvas and the blur's reach all look alike; clamping them bounds the image.
  int32_t reach = static_cast<int32_t>(std::fmin(std::ceil(std::fabs(radius) * 1.5f), kVectorMaxBlurHalfWidth)) + 1;
  // The offset is truncated before scaling: 2.9 at scale 2 moves the shadow by 4 pixels.
  int32_t dx = RasterTruncToIntRange(static_cast<float>(VectorInteger(document, effect, "offsetX")) * scale,
                                     -(w + reach), w + reach);
  int32_t dy = RasterTruncToIntRange(static_cast<float>(VectorInteger(document, effect, "offsetY")) * scale,
                                     -(h + reach), h + reach);
  // The image spans the canvas and the shifted mask together, and its origin is in canvas
  // coordinates. With w = 100 and dx = -20 it starts at -20 and is 120 wide; with dx = 20 it
  // starts at 0 and is also 120 wide.
  int32_t originX = dx < 0 ? dx : 0, originY = dy < 0 ? dy : 0;
  int32_t iw = w + std::abs(dx), ih = h + std::abs(dy);
  if (!VectorWorkCharge(work, 4 * static_cast<uint64_t>(iw) * static_cast<uint64_t>(ih) +
                                  ImageGaussianBlurTaps(iw, ih, radius))) {
    return;
  }
  FloatImage image;
  if (!FloatImageCreate(&image, iw, ih)) return;
  const float *mask = VectorLayerMask(*l);
  auto maskAt = [&](int32_t x, int32_t y) {
    return x >= 0 && x < w && y >= 0 && y < h ? mask[static_cast<size_t>(y) * w + x] : 0.0f;
  };
  for (int32_t iy = 0; iy < ih; iy++) {
    for (int32_t ix = 0; ix < iw; ix++) {
      // Image to canvas adds the origin, and canvas to the unshifted mask subtracts the offset.
      // Positions outside the mask count as uncovered.
      float q = maskAt(ix + originX - dx, iy + originY - dy);
      float *pixel = FloatImagePixel(image, ix, iy);
      // The colour is written to every pixel, even where alpha is 0, so blurring spreads only the
      // alpha and leaves the colour even. The order is reversed because float images begin with
      // the channel of bits 0-7.
      pixel[0] = rgba[2], pixel[1] = rgba[1], pixel[2] = rgba[0];
      pixel[3] = inner ? rgba[3] * (1.0f - q) : rgba[3] * q;
    }
  }
  float *border = FloatImageBorder(image);
  // An inner shadow is cast by what lies outside the shape, so beyond the image it has full
  // strength; a drop shadow has none there.
  border[0] = rgba[2], border[1] = rgba[1], border[2] = rgba[0], border[3] = inner ? rgba[3] : 0.0f;
  if (radius != 0.0f) ImageGaussianBlur(&image, iw, ih, 0, radius);
  bool behind = !inner && VectorValueIs(document, effect, "showShadowBehindNode", "true");
  // Cuts the shadow with the unshifted mask: an inner one remains only where the node covers, a
  // drop shadow only where it does not. This follows the blur, which would otherwise soften the
  // cut. Showing a drop shadow behind the node skips the step.
  if (!behind) {
    for (int32_t y = 0; y < h; y++) {
      for (int32_t x = 0; x < w; x++) {
        float q = mask[static_cast<size_t>(y) * w + x];
        FloatImagePixel(image, x - originX, y - originY)[3] *= inner ? q : 1.0f - q;
      }
    }
  }
  VectorCanvas shadow;
  // An empty canvas is created successfully but without pixels, so the pointer is tested too.
  if (VectorCanvasCreate(&shadow, iw, ih) && shadow.pixels) {
    FloatImageToCanvas(image, &shadow);
    if (inner) {
      ImageComposite(&l->pixels, shadow, originX, originY, 1, 1.0f);
    } else {
      // A drop shadow belongs under the node, so the layer is drawn onto the shadow image and the
      // canvas-sized window is copied back. With originX = -20 the window begins at column 20.
      ImageComposite(&shadow, l->pixels, -originX, -originY, 1, 1.0f);
      for (int32_t y = 0; y < h; y++) {
        memcpy(&l->pixels.pixels[static_cast<size_t>(y) * w],
               &shadow.pixels[static_cast<size_t>(y - originY) * iw - originX], static_cast<size_t>(w) * 4);
      }
    }
  }
  VectorCanvasFree(&shadow);
  FloatImageFree(&image);
}

void VectorLayerBlur(VectorDocument *document, VectorLayer *l, float radius) {
  int32_t w = static_cast<int32_t>(l->pixels.width), h = static_cast<int32_t>(l->pixels.height);
  if (!VectorWorkCharge(document, 2 * static_cast<uint64_t>(w) * static_cast<uint64_t>(h) +
                                      ImageGaussianBlurTaps(w, h, radius))) {
    return;
  }
  FloatImage image;
  if (!FloatImageCreate(&image, l->pixels.width, l->pixels.height)) return;
  FloatImageFromCanvas(&image, l->pixels);
  // Edges are clamped so that content touching the canvas border does not fade towards it. The
  // layer is written only after a successful blur.
  if (ImageGaussianBlur(&image, image.width, image.height, 1, radius)) FloatImageToCanvas(image, &l->pixels);
  FloatImageFree(&image);
}

RasterStrokeOptions VectorStrokeOptions(const VectorDocument &document, uint32_t section, float scale) {
  float w = VectorNumber(document, section, "strokeWeight", 0.0f) * scale;
  RasterStrokeOptions options{};
  VectorString align{"", 0};
  VectorPropertyLookup(document, section, "strokeAlign", &align);
  bool centre = VectorStringEquals(align, "CENTER");
  // The stroke weight is split between the two sides of the path: a weight of 4 gives 0 and 4 for
  // INSIDE, 2 and 2 for CENTER, 4 and 0 for OUTSIDE, as offsetA and offsetB. Other values leave
  // both at 0.
  options.offsetB = VectorStringEquals(align, "INSIDE") ? w : centre ? w * 0.5f : 0.0f;
  options.offsetA = VectorStringEquals(align, "OUTSIDE") ? w : centre ? w * 0.5f : 0.0f;
  // BEVEL is expressed as a miter join with no extra, so the document's miter limit is read only
  // for the other joins.
  if (VectorValueIs(document, section, "strokeJoin", "BEVEL")) {
    options.join = kRasterJoinMiter;
    options.miterExtra = 0.0f;
  } else {
    options.join = VectorValueIs(document, section, "strokeJoin", "ROUND") ? kRasterJoinRound : kRasterJoinMiter;
    options.miterExtra = VectorNumber(document, section, "strokeMiterLimit", 0.0f);
  }
  options.cap = VectorValueIs(document, section, "strokeCap", "ROUND")    ? kRasterCapRound
                : VectorValueIs(document, section, "strokeCap", "SQUARE") ? kRasterCapSquare
                                                                          : kRasterCapButt;
  return options;
}

// Enters `section`, drawn on a canvas of `area` pixels, into the chain of nodes being drawn; false (and
// the render refused) for a cycle, a chain too deep, too many nodes or too much work.
bool VectorNodeEnter(VectorDocument *document, uint32_t section, uint64_t area) {
  // None of these checks returns by itself. Once one has refused the render, VectorWorkCharge
  // below fails, and that is the single way out.
  for (uint32_t i = 0; i < document->depth; i++) {
    if (document->ancestors[i] == section) VectorRefuse(document, "a node refers back to a node that holds it");
  }
  // Comes before the write to `ancestors`, which has exactly kVectorMaxDepth places.
  if (document->depth >= kVectorMaxDepth) VectorRefuse(document, "nodes are nested more than 32 deep");
  if (document->nodesRendered >= kVectorMaxNodes) VectorRefuse(document, "the node holds more than 1024 nodes");
  if (!VectorWorkCharge(document, 8 * area)) return false;
  // Reached only on success, so the caller lowers the depth again only after a true return. The
  // node count is never lowered: a node listed under two parents counts twice.
  document->ancestors[document->depth++] = section;
  document->nodesRendered++;
  return true;
}

}  // namespace

// Adds a line to `a`, an arc around `c` and a line to `b`. Both points should be equally far from
// `c`, as the radius is measured from `a` alone.
void VectorPathRoundedCorner(RasterPath *path, RasterPoint a, RasterPoint b, RasterPoint c) {
  RasterPathLineTo(path, a);
  float radius = std::hypot(a.x - c.x, a.y - c.y);
  if (radius > 0.1f) {
    float start = std::atan2(a.y - c.y, a.x - c.x), end = std::atan2(b.y - c.y, b.x - c.x);
    // Keeps the sweep in the direction of falling angles. A top left corner starts at -pi/2 and
    // ends at pi; taking off a full turn makes that -pi, a quarter turn instead of three quarters
    // the other way.
    if (end > start) end -= kVectorTwoPi;
    RasterFlattenArc(path, c, radius, start, end);
  }
  RasterPathLineTo(path, b);
}

// Draws the node and its subtree into a layer as large as the canvas, then composites that once,
// so opacity and blur apply to the subtree as a whole. The order is fills, strokes, children,
// shadows, layer blurs. `parent` is changed when the node is rotated, so callers must pass a
// matrix they can spare.
void VectorNodeRender(VectorDocument *document, uint32_t section, VectorCanvas *canvas, float ox, float oy,
                      float scale, float parent[6]) {
  if (document->refused || section >= document->sectionCount) return;
  if (VectorValueIs(*document, section, "visible", "false")) return;
  const uint64_t area = static_cast<uint64_t>(canvas->width) * canvas->height;
  if (!VectorNodeEnter(document, section, area)) return;
  const VectorDocument &d = *document;
  VectorLayer l;
  RasterPath path{};
  if (!VectorLayerCreate(&l, canvas->width, canvas->height)) {
    VectorLayerFree(&l);
    // The node was already entered, so leaving early has to undo that as well.
    document->depth--;
    return;
  }
  float w = VectorNumber(d, section, "width", 0.0f), h = VectorNumber(d, section, "height", 0.0f);
  // Positions in the document are absolute, not relative to the parent. The parent matrix
  // therefore carries only the scale and the rotations of the nodes above.
  float local[6] = {VectorNumber(d, section, "absoluteTransform00", 0.0f),
                    VectorNumber(d, section, "absoluteTransform01", 0.0f),
                    VectorNumber(d, section, "absoluteTransform02", 0.0f) + ox,
                    VectorNumber(d, section, "absoluteTransform10", 0.0f),
                    VectorNumber(d, section, "absoluteTransform11", 0.0f),
                    VectorNumber(d, section, "absoluteTransform12", 0.0f) + oy};
  VectorString rotation;
  if (VectorPropertyLookup(d, section, "rotation", &rotation)) {
    VectorPoint c = VectorMatrixApply(local, {w * 0.5f, h * 0.5f});
    // Rotation is given in full turns: 0.25 takes a point right of the centre to below it, which
    // is clockwise on screen.
    float theta = -kVectorTwoPi * VectorNumber(d, section, "rotation", 0.0f);
    float cs = std::cos(theta), sn = std::sin(theta);
    // T(c) . R . T(-c)
    float turn[6] = {cs, sn, c.x - cs * c.x - sn * c.y, -sn, cs, c.y + sn * c.x - cs * c.y};
    // Multiplied into `parent` rather than `local`, so that the children turn along with this node
    // around its centre.
    VectorMatrixMultiply(parent, parent, turn);
  }
  float m[6];
  VectorMatrixMultiply(m, parent, local);

  VectorString type{"", 0};
  VectorPropertyLookup(d, section, "type", &type);
  bool outline = VectorStringEquals(type, "BOOLEAN_OPERATION") || VectorStringEquals(type, "VECTOR");
  if (VectorStringEquals(type, "RECTANGLE")) {
    VectorRectanglePath(d, section, w, h, m, &path);
  } else if (VectorStringEquals(type, "POLYGON")) {
    VectorPolygonPath(d, section, w, h, scale, m, &path);
  } else if (VectorStringEquals(type, "ELLIPSE")) {
    VectorEllipsePath(w, h, m, &path);
  } else if (outline) {
    VectorString text{"", 0};
    VectorPropertyLookup(d, section, "vectorPath", &text);
    // Discards the commands added before the error, so that a broken outline is not drawn in part.
    if (!VectorOutlinePath(text, m, &path)) RasterPathFree(&path);
  }
  // Outlines are filled even-odd, so an inner loop cuts a hole whichever way it runs.
  uint8_t evenOdd = outline ? 1 : 0;

  VectorString list, id;
  bool hasFills = VectorPropertyLookup(d, section, "fills", &list) && list.length > 0;
  // Paints are laid down in list order, later ones on top. Ids without a section are skipped
  // before any work is charged.
  while (hasFills && VectorListNext(&list, &id)) {
    uint32_t paintSection = VectorSectionFind(d, id);
    if (paintSection == UINT32_MAX) continue;
    // Leaving the loop is enough on refusal, because the later steps either test the flag or
    // charge work, and the final composite is skipped.
    if (!VectorWorkCharge(document, 4 * area)) break;
    RasterPaint paint = VectorPaintParse(d, paintSection, w, h, m);
    VectorFillBoth(&l, evenOdd, RasterEdgesFromPath(&path), RasterEdgesFromPath(&path), paint);
    RasterPaintFree(&paint);
  }
  if (VectorPropertyLookup(d, section, "strokes", &list) && list.length > 0) {
    RasterStrokeOptions options = VectorStrokeOptions(d, section, scale);
    while (VectorListNext(&list, &id)) {
      uint32_t paintSection = VectorSectionFind(d, id);
      if (paintSection == UINT32_MAX) continue;
      if (!VectorWorkCharge(document, 4 * area)) break;
      RasterPaint paint = VectorPaintParse(d, paintSection, w, h, m);
      // Strokes do not use even-odd, which would leave gaps where a stroke's outline overlaps
      // itself.
      VectorFillBoth(&l, 0, RasterStrokePath(&path, 0, &options), RasterStrokePath(&path, 0, &options), paint);
      RasterPaintFree(&paint);
    }
  }
  // Children draw over this node's fills and strokes but only into its pixels, not its mask, so
  // they do not shape its shadows. Nodes drawn from a vectorPath do not descend.
  if (!outline && VectorPropertyLookup(d, section, "children", &list)) {
    while (!document->refused && VectorListNext(&list, &id)) {
      float inherited[6];
      // Each child gets a fresh copy, since its own rotation would otherwise carry over to the
      // siblings after it.
      memcpy(inherited, parent, sizeof inherited);
      VectorNodeRender(document, VectorSectionFind(d, id), &l.pixels, ox, oy, scale, inherited);
    }
  }
  VectorString effects{"", 0};
  VectorPropertyLookup(d, section, "effects", &effects);
  list = effects;
  // Shadows need a non-empty fill list. They run before the blurs, so a layer blur softens them
  // too, whatever the order in the effect list.
  while (hasFills && !document->refused && VectorListNext(&list, &id)) {
    uint32_t effect = VectorSectionFind(d, id);
    if (effect == UINT32_MAX || VectorValueIs(d, effect, "visible", "false")) continue;
    bool drop = VectorValueIs(d, effect, "type", "EFFECT.DROP_SHADOW");
    if (drop || VectorValueIs(d, effect, "type", "EFFECT.INNER_SHADOW")) VectorShadow(document, effect, &l, scale, !drop);
  }
  // The walk above used up its slice, so the second one starts again from the saved list.
  list = effects;
  while (!document->refused && VectorListNext(&list, &id)) {
    uint32_t effect = VectorSectionFind(d, id);
    if (effect == UINT32_MAX || VectorValueIs(d, effect, "visible", "false")) continue;
    if (!VectorValueIs(d, effect, "type", "EFFECT.LAYER_BLUR")) continue;
    float radius = VectorNumber(d, effect, "radius", 0.0f) * scale;
    if (radius != 0.0f) VectorLayerBlur(document, &l, radius);
  }
  if (!document->refused) ImageComposite(canvas, l.pixels, 0, 0, 1, VectorNumber(d, section, "opacity", 1.0f));
  RasterPathFree(&path);
  VectorLayerFree(&l);
  // Matches the entry made by VectorNodeEnter. Without it the next sibling would find this node
  // among its ancestors.
  document->depth--;
}
