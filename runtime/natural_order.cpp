/*
 * Orders names for display and sorts arrays with any comparator of the qsort form. The byte and
 * wide comparators share CompareNatural, which turns both character types into signed integers
 * first; the menu and pointer comparators unwrap their elements and pass them on. SortMerge merges
 * ever wider runs by way of a scratch copy, or hands the array to InsertionSort when that copy
 * cannot be allocated.
 */
#include "runtime/natural_order.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/menu_item.h"

namespace {

// Both string forms hold one byte per character; C is the signed value a character compares as.
int64_t CharacterValue(char c) { return static_cast<signed char>(c); }
// Signed like the byte form, so that a byte 0xE9 sign-extended into a cell compares as -23 in
// both.
int64_t CharacterValue(WideChar c) { return static_cast<int32_t>(c); }

bool IsDigit(int64_t c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(int64_t c) { return c >= 'A' && c <= 'Z'; }

// Only ASCII letters are folded. Swapping '.' and ' ' puts "Kick.wav" before "Kick 2.wav": at the
// fifth character 32 meets 46 instead of 46 meeting 32.
int64_t Fold(int64_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c == '.') return ' ';
  if (c == ' ') return '.';
  return c;
}

// Reads a run of digits as a number; a value past the signed 64-bit range counts as its largest value.
// The terminator is not a digit, so the run ends there at the latest.
template <typename Char>
int64_t ReadDigitRun(const Char *text, size_t *position) {
  int64_t value = 0;
  bool overflow = false;
  while (IsDigit(CharacterValue(text[*position]))) {
    int64_t digit = CharacterValue(text[*position]) - '0';
    // Checked before the multiplication, because signed overflow is undefined. The position still
    // advances after an overflow, so the whole run is consumed.
    if (value > (INT64_MAX - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
    (*position)++;
  }
  return overflow ? INT64_MAX : value;
}

// One pass over both texts up to their terminators (the browser sorts thousands of names with this).
template <typename Char>
int CompareNatural(const Char *a, const Char *b) {
  if (a == b) return 0;
  size_t i = 0, j = 0;
  while (a[i] || b[j]) {
    // The text that ends first is the smaller one: "Pad" comes before "Pad 2".
    if (!a[i] || !b[j]) return a[i] ? 1 : -1;
    int64_t left = CharacterValue(a[i]), right = CharacterValue(b[j]);
    // Equal digits are not skipped singly, as that would split a number: "15" and "101" would go
    // on as 5 and 1 and sort the wrong way round.
    if (left == right && !IsDigit(left)) {
      i++;
      j++;
      continue;
    }
    if (!IsDigit(left) || !IsDigit(right)) {
      left = Fold(left);
      right = Fold(right);
      if (left != right) {
        // In ASCII digits lie below letters, so the letter-digit pairs are settled apart from the
        // plain comparison, in both directions.
        if (IsUpperLetter(left) && IsDigit(right)) return -1;
        if (right < left || (IsUpperLetter(right) && IsDigit(left))) return 1;
        return -1;
      }
      i++;
      j++;
      continue;
    }
    int64_t numberA = ReadDigitRun(a, &i);
    int64_t numberB = ReadDigitRun(b, &j);
    // Equal values such as "007" and "7" let the comparison go on behind both runs, which may
    // differ in length.
    if (numberA != numberB) return numberA > numberB ? 1 : -1;
  }
  return 0;
}

const WideChar kEmptyWide[1] = {0};

const WideChar *OrEmpty(const WideChar *text) { return text ? text : kEmptyWide; }

// Expects [begin, middle) and [middle, end) to be sorted already. Both are copied out first, since
// the merged output overwrites them in `base`.
void MergeRuns(uint8_t *base, uint8_t *scratch, size_t size, size_t begin, size_t middle, size_t end,
               int (*compare)(const void *, const void *)) {
  memcpy(scratch + begin * size, base + begin * size, (end - begin) * size);
  size_t left = begin, right = middle, out = begin;
  while (left < middle && right < end) {
    // Taking the left element on ties keeps the sort stable.
    if (compare(scratch + right * size, scratch + left * size) < 0) {
      memcpy(base + out * size, scratch + right * size, size);
      right++;
    } else {
      memcpy(base + out * size, scratch + left * size, size);
      left++;
    }
    out++;
  }
  // The loop ends when one run is used up, so just one of these two copies has anything to move.
  if (left < middle) memcpy(base + out * size, scratch + left * size, (middle - left) * size);
  if (right < end) memcpy(base + out * size, scratch + right * size, (end - right) * size);
}

// Needs no memory beyond one byte, as neighbours are exchanged byte by byte. Moving only on a
// strict "less" keeps equal elements in order, at the price of quadratic time.
void InsertionSort(uint8_t *base, size_t count, size_t size, int (*compare)(const void *, const void *)) {
  for (size_t i = 1; i < count; i++) {
    for (size_t k = i; k > 0 && compare(base + k * size, base + (k - 1) * size) < 0; k--) {
      for (size_t byte = 0; byte < size; byte++) {
        uint8_t swap = base[k * size + byte];
        base[k * size + byte] = base[(k - 1) * size + byte];
        base[(k - 1) * size + byte] = swap;
      }
    }
  }
}

}  // namespace

int StringCompareNatural(const char *a, const char *b) { return CompareNatural(a, b); }

int StringCompareNaturalWide(const WideChar *a, const WideChar *b) { return CompareNatural(a, b); }

int StringCompareNaturalQsort(const void *a, const void *b) {
  return StringCompareNatural(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

int MenuItemCompareLabel(const void *a, const void *b) {
  return StringCompareNaturalWide(OrEmpty(static_cast<const MenuItem *>(a)->label),
                                  OrEmpty(static_cast<const MenuItem *>(b)->label));
}

int MenuItemCompareOwnedLabel(const void *a, const void *b) {
  return StringCompareNaturalWide(OrEmpty(static_cast<const MenuItem *>(a)->ownedLabel),
                                  OrEmpty(static_cast<const MenuItem *>(b)->ownedLabel));
}

void SortMerge(void *base, size_t count, size_t size, int (*compare)(const void *, const void *)) {
  if (count < 2 || size == 0) return;
  uint8_t *bytes = static_cast<uint8_t *>(base);
  uint8_t *scratch = static_cast<uint8_t *>(malloc(count * size));
  if (!scratch) {
    InsertionSort(bytes, count, size, compare);
    return;
  }
  for (size_t width = 1; width < count; width *= 2) {
    // With 5 elements, width 1 merges 0-1 and 2-3, width 2 merges 0-3, and width 4 merges those
    // with element 4. A tail without a right-hand partner is already sorted and waits for a wider
    // pass.
    for (size_t begin = 0; begin + width < count; begin += 2 * width) {
      size_t middle = begin + width;
      size_t end = middle + width < count ? middle + width : count;
      MergeRuns(bytes, scratch, size, begin, middle, end, compare);
    }
  }
  free(scratch);
}
