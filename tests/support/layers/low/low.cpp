/*
 * Returns 1 directly, or 2 by calling up into LayerFixtureHigh.
 */
#include "low/low.h"

#include "high/high.h"

int LayerFixtureLow() { return 1; }

int LayerFixtureLowCallsUp() { return LayerFixtureHigh(); }
