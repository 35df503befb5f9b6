// The upper library of the layer check's own test.
#pragma once

int LayerFixtureHigh();
