// The element tree: elements made from definition lines, visibility, hit testing at several scales,
// capture, focus traversal, reference counting and destruction.
#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/element_fixture.h"
#include "ui/element_handlers.h"
#include "ui/ui_definition.h"

namespace {

// Builds small element trees and checks them by what can be observed from outside. Describe
// flattens a list into text, with children inside their parent's parentheses, so the layout tests
// can compare a whole tree with one string. The hit and focus tests instead use a handler that
// logs messages as "number@x" in a shared vector, which they clear before the step they check. The
// last tests destroy, move and rebuild elements and then look at the pointers the editor keeps to
// them.
std::string Describe(const UIElementList *list) {
  std::string out;
  // A null list gives an empty string, the same as an empty one.
  for (uint64_t i = 0; list && i < list->count; i++) {
    const UIElement *e = list->items[i];
    char line[256];
    // A line is cut at 255 characters, so a very long label would also lose the " static" mark
    // after it.
    snprintf(line, sizeof line, "(%d %d %d %d v%g f%x p%d m%d:%g t%x pg%d c%d%s%s%s", e->x, e->y, e->width,
             e->height, e->value, e->flags, e->parameter, e->matchParameter, e->matchValue, e->tabMask, e->page,
             e->cluster, e->labelOverride ? " L=" : "", e->labelOverride ? e->labelOverride : "",
             e->handler == UIElementStaticMessage ? " static" : "");
    out += line;
    if (e->children && e->children->count) {
      out += ' ';
      out += Describe(e->children);
    }
    out += ")";
  }
  return out;
}

// The expected text is a std::string because one case splices in parameter indices that are looked
// up at run time.
struct DefinitionCase {
  const char *name;
  const char *text;
  std::string expected;
};

}  // namespace

using ElementLayout = ElementFixture;

TEST_F(ElementLayout, DefinitionLinesMakeElements) {
  std::string volume = std::to_string(ParameterIndex("Master Volume"));
  std::string filter = std::to_string(ParameterIndex("Filter Mode"));
  // Some expected values are derived. 3f000000 is the bit pattern of the float 0.5. tab=3 sets bit
  // 3, so the mask prints as 8, while tab=32 has no bit in a 32-bit mask and leaves 0. small and
  // tiny give 2 and 3 on the dial and the slider but leave the toggle at 0.
  const DefinitionCase cases[] = {
      {"dial defaults", "dial: x=1 y=2 w=3 h=4;", "(1 2 3 4 v1 f0 p-1 m0:0 t0 pg255 c0)"},
      {"small and tiny only for dials", "dial: small; slider: tiny; toggle: tiny;",
       "(0 0 0 0 v2 f0 p-1 m0:0 t0 pg255 c0)(0 0 0 0 v3 f0 p-1 m0:0 t0 pg255 c0)(0 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0)"},
      {"radio flag and hexadecimal value", "radio: value=3f000000;", "(0 0 0 0 v0.5 f2 p-1 m0:0 t0 pg255 c0)"},
      {"which", "null: which=3;", "(0 0 0 0 v3 f0 p-1 m0:0 t0 pg255 c0 static)"},
      {"tabs in and out of range", "null: tab=3; null: tab=32;",
       "(0 0 0 0 v0 f0 p-1 m0:0 t8 pg255 c0 static)(0 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static)"},
      {"parameters by long name", "toggle: param='Master Volume' match_p='Filter Mode' match_i=1 cluster=7 page=1;",
       "(0 0 0 0 v0 f0 p" + volume + " m" + filter + ":1 t0 pg1 c7)"},
      {"unknown parameter leaves the field", "toggle: param='No Such';", "(0 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0)"},
      {"flags", "null: no_hit bipolar invert_dial label_alt_pos has_used_indicator allow_in_mod_assign;",
       "(0 0 0 0 v0 f dd p-1 m0:0 t0 pg255 c0 static)"},
      {"a value key as a flag is ignored", "null: x y=5;", "(0 5 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static)"},
      {"the line's pair wins over with", "with x=3 { null: x=4; }", "(4 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static)"},
      {"label override", "null: hc_label='Env 2';", "(0 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 L=Env 2 static)"},
      {"blocks make children", "null: x=1 { null: x=2 { null: x=3; } null: x=4; } null: x=5;",
       "(1 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static (2 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static (3 0 0 0 v0 f0 p-1 "
       "m0:0 t0 pg255 c0 static))(4 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static))(5 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 "
       "static)"},
      {"other sections are ignored", "[about] null: x=1; [default] null: x=2;",
       "(2 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static)"},
      {"unknown kinds are dropped", "pick_nothing: x=1; null: x=2;", "(2 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static)"},
      {"a block closed in another section", "null: x=1 { [about] } null: x=2;",
       "(1 0 0 0 v0 f0 p-1 m0:0 t0 pg255 c0 static)"},
  };
  for (const DefinitionCase &c : cases) {
    // Build appends to the main list, so without this each case would also show the elements of
    // the cases before it.
    UIElementDestroyChildren(editor->mainList, editor);
    Build(c.text);
    // A copy, since the table is const and the flags case is rewritten. Its result "fdd" is the
    // letter f and then hexadecimal dd, which has six bits set for the six flag words on that
    // line.
    std::string expected = c.expected;
    // "f dd": every definition flag at once.
    if (expected.find("f dd") != std::string::npos) expected.replace(expected.find("f dd"), 4, "fdd");
    EXPECT_EQ(Describe(editor->mainList), expected) << c.name;
  }
}

TEST_F(ElementLayout, BlockBoundariesThatDoNotPairLeaveTheTarget) {
  Build("");
  // The calls below bypass the parser, so the test itself supplies the section and the target list
  // that they work on.
  editor->buildSection = "default";
  editor->target = editor->buildList = editor->mainList;
  UITokenList none{};
  UILayoutAddElement(editor, "default", "__open", 6, &none);  // no element to open
  EXPECT_EQ(editor->target, editor->mainList);
  UILayoutAddElement(editor, "default", "__close", 7, &none);  // a root list has no owner to climb to
  UILayoutAddElement(editor, "default", "__close", 7, &none);
  EXPECT_EQ(editor->target, editor->mainList);
  // After the unpaired boundaries an ordinary element must still land in the main list.
  UILayoutAddElement(editor, "default", "null", 4, &none);
  EXPECT_EQ(editor->mainList->count, 1u);
}

TEST_F(ElementLayout, PreviewConfigurations) {
  // Only the entries with id 3 and id 4 are kept. The one with id 32 and the one without an id
  // both carry x=9, so the loop at the end would notice if either had been stored in some slot.
  Build("preview_configuration: id=3 x=1 y=2 w=30 h=40 page=1 color=PAL_PREVIEW;"
        "preview_configuration: id=32 x=9; preview_configuration: x=9; preview_configuration: id=4 color=PAL_NONE;");
  EXPECT_EQ(editor->mainList->count, 0u);
  const PreviewConfiguration &area = editor->previews[3];
  EXPECT_EQ(area.x, 1);
  EXPECT_EQ(area.height, 40);
  EXPECT_EQ(area.page, 1);
  // Compares addresses: the area points into the palette, so a later change of that palette entry
  // shows without parsing again.
  EXPECT_EQ(area.colour, &uiState.palette[PAL_PREVIEW]);
  EXPECT_EQ(editor->previews[4].colour, nullptr);
  for (int i = 0; i < UI_PREVIEW_COUNT; i++) {
    if (i != 3) {
      EXPECT_EQ(editor->previews[i].x, 0) << i;
    }
  }
}

TEST_F(ElementLayout, IdentifiersAreUnique) {
  Build("null: ; null: ; null: ;");
  ASSERT_EQ(editor->mainList->count, 3u);
  // Stronger than unique: identifiers grow in the order the elements were made.
  EXPECT_LT(editor->mainList->items[0]->identifier, editor->mainList->items[1]->identifier);
  EXPECT_LT(editor->mainList->items[1]->identifier, editor->mainList->items[2]->identifier);
}

using ElementVisibility = ElementFixture;

TEST_F(ElementVisibility, PageMatchParameterAndTabs) {
  int16_t filter = ParameterIndex("Filter Mode");
  UIElement *element = Add(editor->mainList, 0, 0, 1, 1, UIElementStaticMessage);
  // Page 255 stands for every page, and another page must equal the current one. A matchParameter
  // of 0 sets no condition; otherwise the live value must be exactly equal, so the float just
  // below 1 fails and NaN, unequal even to itself, never matches. For tabs, mask 4 shares a bit
  // with selection 6 (binary 110) but none with 2 (binary 010).
  struct Case {
    const char *name;
    uint8_t page;
    int16_t matchParameter;
    float matchValue, live;
    uint32_t tabMask, tabs;
    int32_t currentPage;
    bool visible;
  } cases[] = {
      {"every page, main", 255, 0, 0, 0, 0, 0, 0, true},
      {"every page, effects", 255, 0, 0, 0, 0, 0, 1, true},
      {"effects page on main", 1, 0, 0, 0, 0, 0, 0, false},
      {"effects page on effects", 1, 0, 0, 0, 0, 0, 1, true},
      {"match exactly 1", 255, filter, 1, 1.0f, 0, 0, 0, true},
      {"match near 1", 255, filter, 1, 0.9999999f, 0, 0, 0, false},
      {"NaN never matches", 255, filter, NAN, NAN, 0, 0, 0, false},
      {"tab bit set", 255, 0, 0, 0, 4, 6, 0, true},
      {"tab bit clear", 255, 0, 0, 0, 4, 2, 0, false},
  };
  for (const Case &c : cases) {
    // One element serves all cases, so each case writes every input again and nothing carries over
    // from the one before.
    element->page = c.page;
    element->matchParameter = c.matchParameter;
    element->matchValue = c.matchValue;
    synth->liveParameters[filter] = c.live;
    element->tabMask = c.tabMask;
    editor->tabSelection = c.tabs;
    editor->currentPage = c.currentPage;
    EXPECT_EQ(UIElementIsVisible(synth, editor, element), c.visible) << c.name;
  }
}

namespace {

std::vector<std::string> messages;

UI_HANDLER(RecordingMessage) {
  (void)synth, (void)editor, (void)ui;
  // A role question is answered from the element's value, which lets a test choose the role by
  // setting that field. It is not logged, so focus walks leave no entries.
  if (message == UI_MSG_ROLE) *static_cast<int32_t *>(data) = (int32_t)element->value;
  else messages.push_back(std::to_string(message) + "@" + std::to_string(element->x));
}

}  // namespace

using ElementHit = ElementFixture;

TEST_F(ElementHit, HitsInUnitsAtSeveralScales) {
  UIElement *parent = Add(editor->mainList, 100, 100, 50, 50, RecordingMessage);
  UIElement *child = Add(UIElementChildList(parent), 140, 140, 40, 40, RecordingMessage);  // sticks out
  UIElement *popup = Add(editor->popupList, 0, 0, 120, 120, RecordingMessage);
  // px and py are pixels, while the elements are laid out in units. At scale 150, pixel 262 is 262
  // * 100 / 150 = 174 units, inside the child's 140 to 179, and pixel 270 is 180, just past its
  // end. The popup covers 0 to 119 and wins over the parent at 105.
  struct Case {
    int32_t scale, px, py;
    UIElement *expected;
  } cases[] = {
      {100, 105, 105, popup},   {100, 125, 125, parent}, {100, 175, 175, child},  {100, 180, 180, nullptr},
      {150, 187, 187, parent},  {150, 262, 262, child},  {150, 270, 270, nullptr}, {200, 270, 270, parent},
      {200, 300, 300, child},  {200, 359, 359, child},  {200, 360, 360, nullptr},
  };
  for (const Case &c : cases) {
    uiState.scale = c.scale;
    messages.clear();
    UIElementHover(ui, c.px, c.py, editor, synth);
    EXPECT_EQ(editor->hovered, c.expected) << c.scale << " " << c.px;
    if (c.expected) {
      // Exactly one message, to the element under the pointer: the one just left hears nothing. It
      // is sent again when the pointer stays on the same element, as from 300 to 359 at scale 200.
      EXPECT_EQ(messages, std::vector<std::string>{"16@" + std::to_string(c.expected->x)});
    }
  }
  // A parent that is never hit hides its children too.
  uiState.scale = 100;
  parent->flags |= UI_ELEMENT_NO_HIT;
  EXPECT_EQ(UIElementFindAtRoot(175, 175, editor, synth), nullptr);
  // The popup is now on a page that is not current, so it no longer covers 105, and the parent
  // beneath still refuses hits.
  popup->page = 1;
  EXPECT_EQ(UIElementFindAtRoot(105, 105, editor, synth), nullptr);
  // Positions at the ends of the 32-bit range compare without overflowing.
  UIElement *far = Add(editor->mainList, INT32_MIN + 1, 0, 10, 10, RecordingMessage);
  EXPECT_EQ(UIElementFindAtRoot(INT32_MAX, 5, editor, synth), nullptr);
  EXPECT_EQ(UIElementFindAtRoot(INT32_MIN + 5, 5, editor, synth), far);
}

TEST_F(ElementHit, CaptureGoesToTheDraggedThenThePressedElement) {
  UIElement *pressed = Add(editor->mainList, 10, 0, 5, 5, RecordingMessage);
  UIElement *dragged = Add(editor->mainList, 20, 0, 5, 5, RecordingMessage);
  uiState.scale = 200;
  editor->pressed = pressed;
  editor->dragged = dragged;
  messages.clear();
  UIElementSendDrag(synth, editor, ui, 40, 40, false);
  UIElementSendRelease(synth, editor, ui, 40, 40);
  // With both set, the dragged element gets the drag and the release, and the pressed one gets
  // neither. The release then clears both pointers.
  EXPECT_EQ(messages, (std::vector<std::string>{"12@20", "14@20"}));
  EXPECT_EQ(editor->pressed, nullptr);
  EXPECT_EQ(editor->dragged, nullptr);
  // Relies on the scale of 200 set above. The 40 units add 0.4 to the starting 0.5, a hundredth
  // for each unit.
  EXPECT_FLOAT_EQ(UIDragValue(60, 40, 0.5f, 1.0f), 0.9f);  // 60 - 40 px * 100 / 200 = 40 units
}

using ElementFocus = ElementFixture;

TEST_F(ElementFocus, TabWrapsBothWaysAndSkipsWhatCannotTakeIt) {
  UIElement *first = Add(editor->mainList, 1, 0, 1, 1, RecordingMessage);
  first->value = UI_ROLE_DIAL;
  UIElement *group = Add(editor->mainList, 2, 0, 1, 1, RecordingMessage);
  // The group cannot take the focus itself, but the walk still goes down into it and finds the
  // button.
  group->value = UI_ROLE_STATIC;
  UIElement *inner = Add(UIElementChildList(group), 3, 0, 1, 1, RecordingMessage);
  inner->value = UI_ROLE_BUTTON;
  UIElement *hidden = Add(editor->mainList, 4, 0, 1, 1, RecordingMessage);
  hidden->value = UI_ROLE_TOGGLE;
  hidden->page = 7;
  UIElement *last = Add(editor->mainList, 5, 0, 1, 1, RecordingMessage);
  last->value = UI_ROLE_LINK;

  // The fourth step wraps from the last element to the first. The hidden toggle, though its role
  // could take the focus, is passed over.
  const UIElement *forward[] = {first, inner, last, first};
  for (const UIElement *expected : forward) {
    UIHandleKeyCommand(ui, UI_MSG_FOCUS_NEXT);
    EXPECT_EQ(editor->focused, expected);
  }
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_PREVIOUS);
  EXPECT_EQ(editor->focused, last);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_PREVIOUS);
  EXPECT_EQ(editor->focused, inner);
}

TEST_F(ElementFocus, WithNothingElseFocusableTheFocusStays) {
  UIElement *only = Add(editor->mainList, 1, 0, 1, 1, RecordingMessage);
  only->value = UI_ROLE_DIAL;
  // The walk asks this element, is turned down, and comes back to where it started.
  Add(editor->mainList, 2, 0, 1, 1, RecordingMessage)->value = UI_ROLE_STATIC;
  UIFocusSetElement(editor, only);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_NEXT);
  EXPECT_EQ(editor->focused, only);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_PREVIOUS);
  EXPECT_EQ(editor->focused, only);
}

TEST_F(ElementFocus, TraversalFromAHiddenSubtreeEnds) {
  UIElement *hiddenParent = Add(editor->mainList, 1, 0, 1, 1, RecordingMessage);
  hiddenParent->page = 9;
  UIElement *inside = Add(UIElementChildList(hiddenParent), 2, 0, 1, 1, RecordingMessage);
  inside->value = UI_ROLE_DIAL;
  UIFocusSetElement(editor, inside);
  // The starting element lies under a hidden parent, so it is not a place to come back to: the
  // focus is cleared, not kept as it is for a visible element.
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_NEXT);  // nothing focusable is reachable
  EXPECT_EQ(editor->focused, nullptr);
  UIElement *visible = Add(editor->mainList, 3, 0, 1, 1, RecordingMessage);
  visible->value = UI_ROLE_BUTTON;
  UIFocusSetElement(editor, inside);
  // From the same hidden start, the walk does find an element once there is a visible one that
  // accepts.
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_PREVIOUS);
  EXPECT_EQ(editor->focused, visible);
}

TEST_F(ElementFocus, F6MovesBetweenGroupsAndKeysGoToTheFocusedElement) {
  // Elements with this handler are the stops for the group commands. The dial inside the first
  // group is not one, so the second step goes straight to the next group.
  UIElement *a = Add(editor->mainList, 1, 0, 1, 1, WidgetHighContrastGroupMessage);
  Add(UIElementChildList(a), 2, 0, 1, 1, RecordingMessage)->value = UI_ROLE_DIAL;
  UIElement *b = Add(editor->mainList, 3, 0, 1, 1, WidgetHighContrastGroupMessage);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_NEXT_GROUP);
  EXPECT_EQ(editor->focused, a);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_NEXT_GROUP);
  EXPECT_EQ(editor->focused, b);
  UIHandleKeyCommand(ui, UI_MSG_FOCUS_PREVIOUS_GROUP);
  EXPECT_EQ(editor->focused, a);

  UIElement *dial = Add(editor->mainList, 9, 0, 1, 1, RecordingMessage);
  UIFocusSetElement(editor, dial);
  // Empties the log so that it holds only what the two key commands send.
  messages.clear();
  UIHandleKeyCommand(ui, UI_MSG_STEP_UP);
  UIHandleKeyCommand(ui, UI_MSG_KEY_UP);
  EXPECT_EQ(messages, (std::vector<std::string>{"23@9", "22@9"}));
}

namespace {

int destroyedAt;

// Destroys the list it is itself in while its own message is still being delivered, then goes on
// using the element.
UI_HANDLER(SelfDestroyingMessage) {
  (void)synth, (void)ui, (void)data;
  if (message == UI_MSG_LEFT_DOWN) {
    UIElementDestroyChildren(element->parent, editor);
    // Still readable: the delivery holds a reference.
    EXPECT_TRUE(element->flags & UI_ELEMENT_DESTROYED);
    // Changes x after the destruction, so that the value seen by UI_MSG_DESTROY shows when that
    // message was sent.
    element->x = 77;
  } else if (message == UI_MSG_DESTROY) {
    destroyedAt = element->x;
  }
}

}  // namespace

using ElementLife = ElementFixture;

TEST_F(ElementLife, AHandlerThatDestroysItsOwnElementReturnsNormally) {
  UIElement *element = Add(editor->popupList, 5, 0, 10, 10, SelfDestroyingMessage);
  Add(UIElementChildList(element), 6, 0, 1, 1, SelfDestroyingMessage);
  // All three pointers name the element about to go, and each must be null afterwards.
  editor->hovered = editor->focused = editor->pressed = element;
  UIPointerInfo info{};
  UIElementSend(synth, editor, ui, element, UI_MSG_LEFT_DOWN, &info);  // freed afterwards (ASan checks)
  EXPECT_EQ(editor->popupList->count, 0u);
  EXPECT_EQ(editor->hovered, nullptr);
  EXPECT_EQ(editor->focused, nullptr);
  EXPECT_EQ(editor->pressed, nullptr);
  // The child records 6 first and its parent then overwrites it with 5, so children go first. It
  // is not 77, so the destroy message came during UIElementDestroyChildren and not when the memory
  // was freed later.
  EXPECT_EQ(destroyedAt, 5);
}

TEST_F(ElementLife, OffsetMovesTheSubtree) {
  UIElement *parent = Add(editor->mainList, 1, 2, 3, 4, UIElementStaticMessage);
  UIElement *child = Add(UIElementChildList(parent), 10, 20, 3, 4, UIElementStaticMessage);
  // A child's position is not relative to its parent, so the whole subtree has to move: the
  // parent's x goes from 1 to 6 and the child's y from 20 to 18.
  UIElementOffset(parent, 5, -2);
  EXPECT_EQ(parent->x, 6);
  EXPECT_EQ(child->y, 18);
}

namespace {

void BuildPopup(EditorState *editor) {
  UIElement element = UIElementMakeDefault();
  // An x that the definition text does not use, so the test can tell this element from those read
  // out of the section.
  element.x = 99;
  element.handler = UIElementStaticMessage;
  UIElementListAppend(editor->popupList, &element);
}

const PageDescriptor kPopup = {"about", 0, BuildPopup, nullptr};

}  // namespace

TEST_F(ElementLife, RebuildPageReadsTheSectionThenTheBuilder) {
  // Only the default section is parsed here, giving one main element. The [about] lines stay in
  // the definition text, where UIRebuildPage reads them later.
  Build("null: x=1; [about] null: x=2; null: x=3;");
  UIElement *mainElement = editor->mainList->items[0];
  UIFocusSetElement(editor, mainElement);
  editor->popup = &kPopup;
  UIRebuildPage(editor);
  // Two elements from the section and one from the builder, which runs second and so takes index
  // 2.
  ASSERT_EQ(editor->popupList->count, 3u);
  EXPECT_EQ(editor->popupList->items[2]->x, 99);
  // While a popup is open the root of the main list refuses hits, which shuts off everything below
  // it. The focus leaves the main element, which is remembered in savedFocus.
  EXPECT_TRUE(editor->mainList->owner->flags & UI_ELEMENT_NO_HIT);
  EXPECT_EQ(editor->focused, nullptr);
  EXPECT_EQ(editor->savedFocus, mainElement);
  EXPECT_EQ(UIElementFindAtRoot(1, 0, editor, synth), nullptr);

  // Rebuilding without a popup undoes this: the popup list is emptied and the main list can be hit
  // again.
  editor->popup = nullptr;
  UIRebuildPage(editor);
  EXPECT_EQ(editor->popupList->count, 0u);
  EXPECT_FALSE(editor->mainList->owner->flags & UI_ELEMENT_NO_HIT);
}
