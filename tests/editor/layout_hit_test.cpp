// Every control of the built-in layout can be reached by the pointer: at the centre of each visible
// element bound to a parameter, hit testing finds that element (or one of its children), on both pages.
// A group frame or a label listed before the controls it surrounds would take their clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_editor.h"
#include "tests/support/test_platform.h"
#include "ui/editor_state.h"
#include "ui/element.h"

namespace {

void CollectBound(UIElementList *list, std::vector<UIElement *> *out) {
  if (!list) return;
  for (uint64_t i = 0; i < list->count; i++) {
    UIElement *element = list->items[i];
    if (element->parameter >= 0) out->push_back(element);
    CollectBound(element->children, out);
  }
}

bool IsWithin(UIElement *hit, UIElement *element) {
  for (; hit; hit = hit->parent ? hit->parent->owner : nullptr)
    if (hit == element) return true;
  return false;
}

TEST(LayoutHit, EveryBoundControlTakesThePointerAtItsCentre) {
  TestPlatformReset();
  HeadlessEditor headless;
  ASSERT_TRUE(headless.Open(100));
  EditorState *editor = headless.editor();
  std::vector<UIElement *> bound;
  CollectBound(editor->mainList, &bound);
  ASSERT_GT(bound.size(), 100u);
  int checked = 0;
  for (int page = 0; page <= 1; page++) {
    editor->currentPage = page;
    for (UIElement *element : bound) {
      if (!UIElementIsVisible(&headless.ui->synth, editor, element)) continue;
      int32_t x = element->x + element->width / 2, y = element->y + element->height / 2;
      UIElement *hit = UIElementFindAtRoot(x, y, editor, &headless.ui->synth);
      EXPECT_TRUE(IsWithin(hit, element)) << "page " << page << ": parameter " << element->parameter << " at ("
                                          << x << ", " << y << ")";
      checked++;
    }
  }
  EXPECT_GT(checked, 100);
  editor->currentPage = 0;
  headless.Close();
  TestPlatformReset();
}

}  // namespace
