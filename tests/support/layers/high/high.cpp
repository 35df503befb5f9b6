/*
 * Returns 2, one more than the lower library's 1.
 */
#include "high/high.h"

#include "low/low.h"

int LayerFixtureHigh() { return LayerFixtureLow() + 1; }
