// Where the resource pack's non-factory blobs lie (generated with the pack, see pack_tables.inc).
#pragma once

#include <cstdint>

// The bitmap font pack (ui/text.h).
extern const uint64_t resPackFontOffset;
extern const uint64_t resPackFontSize;

// The UI definition file (ui/ui_definition.h).
extern const uint64_t resPackDefinitionOffset;
extern const uint64_t resPackDefinitionSize;
