// The natural order that sorts every list of names shown to the user: case is folded, digit runs
// compare by value ("Pad 2" before "Pad 10", "007" equal to "7"), letters sort before digits, '.' and
// ' ' trade places, and bytes 0x80-0xFF (cells holding them) sort before every ASCII character.
//
// The order is not transitive for some punctuation (':' < 'A' < '5' < ':'), so never hand these
// comparators to qsort, whose partitioning may then run past the array: sort with SortMerge.
#pragma once

#include <cstddef>

#include "runtime/wide_string.h"

// -1, 0 or 1.
int StringCompareNatural(const char *a, const char *b);
int StringCompareNaturalWide(const WideChar *a, const WideChar *b);

// Comparators for SortMerge: elements are pointers to byte strings; MenuItem rows by label; MenuItem
// rows by owned label copy. A null label counts as empty.
int StringCompareNaturalQsort(const void *a, const void *b);
int MenuItemCompareLabel(const void *a, const void *b);
int MenuItemCompareOwnedLabel(const void *a, const void *b);

// A stable merge sort of `count` elements of `size` bytes with a qsort-style comparator. It only ever
// compares elements inside the array, so a comparator that is not a strict order gives some order but
// never a read out of bounds. Without memory for its scratch copy it falls back to an insertion sort.
void SortMerge(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
