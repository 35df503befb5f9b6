// Engine message streams over the two ends of serialised data: "@" writes the sample reference into
// a ByteBuffer, "A" reads it from a MemoryStream. Patch files, recent patches and banks all carry the
// reference this way.
#pragma once

#include "engine/status.h"
#include "runtime/buffer.h"

// A stream whose writes append to `buffer`.
SynthStream EngineStreamWriter(ByteBuffer *buffer);

// A stream whose reads take bytes from `source`; a read that lacks bytes fails without moving.
SynthStream EngineStreamReader(MemoryStream *source);
