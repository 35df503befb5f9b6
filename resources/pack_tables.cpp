// The tables generated with the resource pack alone (the factory files and where they lie, the pack's
// sections and size, the skin image rows), for a program whose platform maps the pack from a file
// (the macOS application bundle) and defines ResPack over it. Programs with the pack linked in take
// the same tables from resource_pack.cpp.
#include "runtime/factory_files.h"
#include "resources/pack_locations.h"
#include "ui/skin.h"

#include "resources/pack_tables.inc"
