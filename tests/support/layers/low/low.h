// The lower library of the layer check's own test; it calls upward on purpose.
#pragma once

int LayerFixtureLow();
int LayerFixtureLowCallsUp();
