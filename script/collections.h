// The list and map operations of the stack machine. Lists hold 8-byte items, maps 16-byte key-value
// pairs sorted by key (int keys as signed numbers, str keys by signed bytes); the item count is the low
// half of a heap entry's word and the capacity the high half. Each operation takes its operands off the
// evaluation stack and leaves its result there; it returns OK, FAILED (error reported) or MALFORMED.
#pragma once

#include <stdint.h>

struct Machine;

// Resize, add, insert, insert many, delete, delete many, delete last, first, last and the finds.
int ScriptListOperation(Machine &m, uint8_t op);
// Has, delete and get (a success holding the value, or a failure) of int and str maps.
int ScriptMapOperation(Machine &m, uint8_t op);
// The index operator of maps: a load gives the value or zero, a store adds or replaces the pair.
int ScriptMapLoadOrStore(Machine &m, uint8_t op);
