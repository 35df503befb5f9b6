// The path rasterizer: paths, edge lists, strokes, paints and the fill, in one include.
#pragma once

#include "ui/raster_edges.h"
#include "ui/raster_fill.h"
#include "ui/raster_paint.h"
#include "ui/raster_path.h"
#include "ui/raster_stroke.h"
