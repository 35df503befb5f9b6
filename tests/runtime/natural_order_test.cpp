/*
 * Checks the natural name order, in which digit runs compare as numbers, and the merge sort used
 * with it. One table drives the byte and wide versions, so the two must agree. Menu items reuse
 * the order for their labels. The sort is tested apart as well, because the order is not
 * consistent for some punctuation.
 */
#include "runtime/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/wide.h"
#include "ui/menu_item.h"

namespace {

struct OrderCase {
  const char *a, *b;
  int expected;
};

// Case and leading zeros don't count, letters come before digits, and a prefix comes before the
// longer name. Numbers too large for a signed 64-bit integer all compare equal to its maximum,
// 9223372036854775807, so two different huge numbers can tie.
const OrderCase orderCases[] = {
    {"a10", "a9", 1},
    {"a01", "a1", 0},
    {"abc", "abcd", -1},
    {"Abc", "aBC", 0},
    {"x y", "x.y", 1},
    {"A.b", "A b", -1},
    {"_", "Z", 1},
    {"\xc3\xa9t\xc3\xa9", "A", -1},
    {"Pad 2", "Pad 10", -1},
    {"007", "7", 0},
    {"Z", "1", -1},
    {"1", "Z", 1},
    {"n1234567890123456789012345", "n123456789012345678901234567890", 0},
    {"n9223372036854775807", "n99999999999999999999", 0},
    {"", "", 0},
    {"", "a", -1},
    {"7b", "7a", 1},
};

}  // namespace

TEST(NaturalOrder, TableOfCasesOnBytesAndCells) {
  for (const OrderCase &c : orderCases) {
    EXPECT_EQ(StringCompareNatural(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign exactly; the results are -1, 0 or 1, not just any
    // negative or positive number.
    EXPECT_EQ(StringCompareNatural(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    EXPECT_EQ(StringCompareNaturalWide(Wide(c.a).get(), Wide(c.b).get()), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(NaturalOrder, SortsNamesAsAUserExpects) {
  const char *names[] = {"Pad 10", "bass", "Pad 2", "1 Lead", "Pad 1"};
  SortMerge(names, 5, sizeof names[0], StringCompareNaturalQsort);
  std::vector<std::string> sorted(names, names + 5);
  EXPECT_EQ(sorted, (std::vector<std::string>{"bass", "Pad 1", "Pad 2", "Pad 10", "1 Lead"}));
}

TEST(NaturalOrder, MenuItemsSortByLabelOrOwnedLabel) {
  // The two label fields hold the names crosswise, so the comparators must give opposite answers;
  // one that read the wrong field would fail.
  WidePointer b = Wide("b2"), a = Wide("B10");
  MenuItem items[2] = {};
  items[0].label = a.get();
  items[0].ownedLabel = b.get();
  items[1].label = b.get();
  items[1].ownedLabel = a.get();
  EXPECT_EQ(MenuItemCompareLabel(&items[0], &items[1]), 1);
  EXPECT_EQ(MenuItemCompareOwnedLabel(&items[0], &items[1]), -1);
  // A null label sorts before a present one.
  items[0].label = nullptr;
  EXPECT_EQ(MenuItemCompareLabel(&items[0], &items[1]), -1);
}

// The order is not transitive around punctuation between '9' and 'A'; sorting such names, with
// repeats, must still give a permutation of the input without touching memory outside it.
TEST(SortMerge, IntransitiveNamesSortSafelyAndStably) {
  const char *pool[] = {"5", ":", "A", "@", "a", "9", "?", "Z", "10", "_", ".", " ", "\xc3\xa9"};
  // The fixed seed repeats the same lists on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 50; round++) {
    std::vector<const char *> names(1 + random() % 200);
    for (const char *&name : names) name = pool[random() % (sizeof pool / sizeof pool[0])];
    std::vector<const char *> before = names;
    SortMerge(names.data(), names.size(), sizeof(const char *), StringCompareNaturalQsort);
    std::vector<const char *> a = before, b = names;
    // These sorts compare the pointers themselves, since std::sort needs a consistent order, which
    // the natural one is not. Equal results mean that no name was lost or duplicated.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a, b);
  }
}

TEST(SortMerge, IsStableForEqualKeys) {
  // The second field records the input position. Key 0 stands at 4, key 1 at 1 and 3, key 2 at 0,
  // 2 and 5, which gives the expected sequence when ties keep their order.
  struct Row {
    int key, order;
  } rows[] = {{2, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}, {2, 5}};
  SortMerge(rows, 6, sizeof(Row), [](const void *a, const void *b) {
    return static_cast<const Row *>(a)->key - static_cast<const Row *>(b)->key;
  });
  const int orders[] = {4, 1, 3, 0, 2, 5};
  for (int i = 0; i < 6; i++) EXPECT_EQ(rows[i].order, orders[i]);
}
