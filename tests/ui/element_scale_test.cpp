// Trees far wider or deeper than the editor's own: walking one takes steps in proportion to its size,
// destroying one needs no stack in proportion to its depth, and definitions cannot nest without bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/element_fixture.h"
#include "ui/element.h"
#include "ui/element_handlers.h"
#include "ui/ui_definition.h"

namespace {

uint64_t roleQuestions;
std::vector<int32_t> destroyed;

UI_HANDLER(CountingMessage) {
  (void)synth, (void)editor, (void)ui;
  if (message == UI_MSG_ROLE) {
    roleQuestions++;
    *(int32_t *)data = UI_ROLE_STATIC;
  } else if (message == UI_MSG_DESTROY) {
    destroyed.push_back(element->x);
  }
}

// The depth of the deepest element below `list`, walked without recursion along first children.
int FirstChildDepth(const UIElementList *list) {
  int depth = 0;
  for (; list && list->count; list = list->items[0]->children) depth++;
  return depth;
}

using ElementScaleTest = ElementFixture;

}  // namespace

// A million elements, none of which takes the focus: each walk asks each element once and ends where it
// began. A walk that searched its list at every step would need some 10^11 comparisons here.
TEST_F(ElementScaleTest, AFocusWalkThroughAMillionElementsTakesAStepEach) {
  const uint64_t count = 1000000;
  for (uint64_t i = 0; i < count; i++) ASSERT_NE(Add(editor->mainList, 0, 0, 1, 1, CountingMessage), nullptr);
  for (int32_t command : {UI_MSG_FOCUS_NEXT, UI_MSG_FOCUS_PREVIOUS}) {
    roleQuestions = 0;
    UIHandleKeyCommand(ui, command);
    EXPECT_EQ(editor->focused, nullptr);
    EXPECT_EQ(roleQuestions, count);
  }
  UIFocusSetElement(editor, editor->mainList->items[count / 2]);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_NEXT);
  EXPECT_EQ(editor->focused, editor->mainList->items[count / 2]) << "nothing else takes it";
}

// Children go before their parents, at any depth.
TEST_F(ElementScaleTest, ATreeOfAnyDepthIsDestroyedChildrenFirst) {
  const int depth = 300000;
  UIElementList *list = editor->mainList;
  for (int level = 0; level < depth; level++) {
    UIElement *element = Add(list, level, 0, 1, 1, CountingMessage);
    ASSERT_NE(element, nullptr);
    list = UIElementChildList(element);
  }
  ASSERT_EQ(FirstChildDepth(editor->mainList), depth);
  destroyed.clear();
  UIElementDestroyChildren(editor->mainList, editor);
  ASSERT_EQ(destroyed.size(), (size_t)depth);
  for (int i = 0; i < depth; i++) ASSERT_EQ(destroyed[i], depth - 1 - i);
  EXPECT_EQ(editor->mainList->count, 0u);
}

TEST_F(ElementScaleTest, BlocksNestNoDeeperThanTheScriptLanguageAllows) {
  std::string text;
  for (int level = 0; level < 150000; level++) text += "null: w=1 {\n";
  testing::internal::CaptureStderr();
  Build(text);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DefinitionFileParse: Blocks nested too deeply.\n");
  EXPECT_EQ(FirstChildDepth(editor->mainList), 151);
  // "with" blocks count the same.
  text.clear();
  for (int level = 0; level < 150000; level++) text += "with page=0 {\n";
  testing::internal::CaptureStderr();
  Build(text + "null: w=1;");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DefinitionFileParse: Blocks nested too deeply.\n");
}

// Nesting as deep as definitions allow, two elements at every level: each walk meets every element once.
TEST_F(ElementScaleTest, AWalkThroughTheDeepestNestingMeetsEveryElementOnce) {
  UIElementList *list = editor->mainList;
  uint64_t count = 0;
  for (int level = 0; level < 150; level++, count += 2) {
    Add(list, level, 0, 1, 1, CountingMessage);
    list = UIElementChildList(Add(list, level, 1, 1, 1, CountingMessage));
  }
  for (int32_t command : {UI_MSG_FOCUS_NEXT, UI_MSG_FOCUS_PREVIOUS, UI_MSG_FOCUS_NEXT}) {
    roleQuestions = 0;
    UIHandleKeyCommand(ui, command);
    EXPECT_EQ(roleQuestions, count);
  }
  // From the deepest element, whose ancestors the walk did not enter.
  roleQuestions = 0;
  UIFocusSetElement(editor, list->owner);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_PREVIOUS);
  EXPECT_EQ(roleQuestions, count - 1);
}
