// The select-sample popup (id -3): the categories, the list of the category's names with its scroll
// bar, the library menu of a row and the "Import sample" button (editor/samples.h).
#include <cstdlib>
#include <cstring>

#include "editor/samples.h"
#include "editor/tutorial.h"
#include "editor/widgets.h"
#include "host/platform.h"
#include "runtime/sample_database.h"
#include "runtime/wav_decode.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Lets the user fill a sample slot from the library, one category at a time. SamplePickerOpen
// records the slot and its configuration, shows the popup, moves it into place and fills
// editor->sampleNames; a click in the list turns the pointer position into a row, the row's name
// into an identifier, and writes that to the slot. The names depend on the category and resource
// type, so a change of either, or of the library, calls for RebuildNames and a look at the scroll
// position. The import popup shares the category buttons and the picture painting.
constexpr int32_t kRowHeight = 19;
constexpr int32_t kListX = 16, kListY = 113, kListWidth = 246, kListHeight = 376;
constexpr int32_t kCategoryWidth = 53, kCategoryHeight = 21;
constexpr int32_t kShadow = 3;
constexpr int32_t kTextStyleName = 2, kTextStyleList = 1;

const SamplePickerConfiguration kDefaultConfiguration = {0, 0, 0, 0, kSampleResourceSample};

void SetCurrentName(EditorState *editor, const char *name) {
  // When the conversion fails the loop ends at once and the current name becomes empty.
  WideChar *wide = WideStringFromBytes(name, -1);
  size_t length = 0;
  for (; wide && wide[length] && length < 255; length++) editor->currentSampleName[length] = wide[length];
  editor->currentSampleName[length] = 0;
  free(wide);
}

// The current name from the slot's identifier; the picker category follows a known sample.
void TakeNameFromSlot(MyPlugin *ui, EditorState *editor, bool followCategory) {
  // An identifier the database does not know shows as "(none)" and leaves the category alone.
  // SamplePickerOpen follows the sample's category; SamplePickerRefresh does not, so the list on
  // screen stays in the category being looked at.
  const SampleEntry *entry = SampleDatabaseFindById(SampleSlotGet(ui, editor->sampleTargetSlot));
  if (entry && followCategory) editor->samplePickerCategory = entry->subcategory;
  SetCurrentName(editor, entry ? entry->name : "(none)");
}

void FreeNames(EditorState *editor) {
  SampleDatabaseFreeNames(editor->sampleNames, editor->sampleNameCount);
  // Pointer and count are cleared together, because painting and hit testing go by the count
  // before they index the names.
  editor->sampleNames = nullptr;
  editor->sampleNameCount = 0;
}

// Frees the old names first, so no pointer into the list may be kept across this call. The scroll
// position is left to the caller, which clamps or resets it for the new count.
void RebuildNames(EditorState *editor) {
  FreeNames(editor);
  editor->sampleNames = SampleDatabaseListNames(SamplePickerConfigurationOf(editor)->resourceType, editor->samplePickerCategory,
                                                &editor->sampleNameCount);
}

// The row under the pointer, or -1.
int64_t RowAt(const EditorState *editor, const UIElement *list, const UIPointerInfo *info) {
  int64_t offset = (int64_t)info->y - list->y + editor->sampleListScroll;
  // Division truncates towards zero, so without this test a point up to 18 units above the first
  // row would count as row 0. With scroll 25, a point 40 below the list's top gives 65 / 19 = row
  // 3.
  if (offset < 0) return -1;
  int64_t row = offset / kRowHeight;
  return row < (int64_t)editor->sampleNameCount ? row : -1;
}

// The left-press action: the row's name becomes the current one and its sample the slot's.
bool ChooseRow(MyPlugin *ui, EditorState *editor, const UIElement *list, const UIPointerInfo *info) {
  int64_t row = RowAt(editor, list, info);
  if (row < 0) return false;
  const WideChar *name = editor->sampleNames[row];
  size_t length = 0;
  for (; name[length] && length < 255; length++) editor->currentSampleName[length] = name[length];
  editor->currentSampleName[length] = 0;
  // Remembers where the choice was made, so the highlight disappears while another category is
  // shown and returns with this one.
  editor->sampleSelectionCategory = editor->samplePickerCategory;
  char *narrow = WideStringToNarrow(editor->currentSampleName, -1);
  uint64_t identifier = 0;
  if (narrow) {
    // The loop above limits the name to 255 cells; this limits its narrow form to 255 bytes.
    if (strlen(narrow) > 255) narrow[255] = 0;
    identifier = SampleDatabaseFindByName(narrow, editor->samplePickerCategory);
  }
  free(narrow);
  // The slot is written even when the name could not be converted, and then receives 0.
  SampleSlotSet(ui, editor->sampleTargetSlot, identifier);
  return true;
}

void PaintList(EditorState *editor, const UIElement *list) {
  UIRectangle clip = {list->x, list->x + list->width, list->y, list->y + list->height};
  // Rows are matched by name alone, so a sample of the same name in another category would light
  // up without this test.
  bool sameCategory = editor->samplePickerCategory == editor->sampleSelectionCategory;
  for (uint64_t r = 0; r < editor->sampleNameCount; r++) {
    int64_t top = (int64_t)list->y + kRowHeight * (int64_t)r - editor->sampleListScroll;
    // Rows wholly outside the list are skipped while `top` is still 64 bits wide; what remains is
    // near the list and fits the 32-bit drawing coordinates.
    if (top + kRowHeight <= list->y || top >= list->y + list->height) continue;
    const WideChar *name = editor->sampleNames[r];
    bool selected = sameCategory && WideStringCompare(name, editor->currentSampleName) == 0;
    if (selected) {
      // The highlight is cut to the list by hand, while the text relies on the clip rectangle.
      // With the list at 113 and scroll 25, row 1 starts at 107 and ends at 126, so its block runs
      // from 113 for 13 units.
      int32_t from = top < list->y ? list->y : (int32_t)top;
      int32_t to = top + kRowHeight > list->y + list->height ? list->y + list->height : (int32_t)top + kRowHeight;
      UIDrawBlockScaled(&editor->canvas, list->x, from, list->width, to - from, uiState.palette[PAL_LIST_ITEM_SELECTED]);
    }
    UIDrawStringWide(&editor->canvas, name, list->x + 6, (int32_t)top, list->width - 12, kRowHeight,
                     uiState.palette[selected ? PAL_TXT_LIST_ITEM_SELECTED : PAL_TXT_LIST_ITEM], UI_ALIGN_LEFT,
                     kTextStyleList, &clip);
  }
}

void RefreshAfterMenu(MenuContext context) {
  if (context.editor) SamplePickerRefresh(context.ui, context.editor);
}

void SampleLibraryMenuCallback(MenuContext context) {
  // The function that lists the items also carries out the chosen one. The refresh comes after it,
  // since a delete, rename or move can change both the names and what the slot's identifier finds.
  EditorMenuRun(context, SampleLibraryMenuItems);
  RefreshAfterMenu(context);
}

void ImportButtonPaint(EditorState *editor, const UIElement *element) {
  if (uiState.highContrast) {
    WidgetPaintHighContrastButton(editor, element, "Import sample");
    return;
  }
  UIDrawImage(&editor->canvas, SkinImageGet(SKIN_SampleImportButton), element->x - 2, element->y - 1, true);
}

}  // namespace

// Falls back to the default, so callers can read the result without a null test.
const SamplePickerConfiguration *SamplePickerConfigurationOf(const EditorState *editor) {
  return editor->samplePickerConfiguration ? editor->samplePickerConfiguration : &kDefaultConfiguration;
}

// The index is the category number stored in samplePickerCategory and in a sample's subcategory.
// The category buttons and kMoves in SampleLibraryMenuItems use the same order.
const WideChar *const sampleCategoryNames[kSampleCategoryCount] = {
    U"Bass", U"Drum", U"Effect", U"Misc", U"Noise", U"Pad", U"Plucked", U"Real", U"Synth", U"Voice",
};

int32_t SampleListMaximumScroll(const EditorState *editor) {
  // Content height less the visible height: 30 rows give 570 - 376 = 194, while 19 rows (361) fit
  // and give 0.
  int64_t maximum = (int64_t)editor->sampleNameCount * kRowHeight - kListHeight;
  return maximum > 0 ? (int32_t)(maximum < INT32_MAX ? maximum : INT32_MAX) : 0;
}

void SampleListClampScroll(EditorState *editor) {
  // The maximum is at least 0, so the two tests together leave a position from 0 to the maximum.
  int32_t maximum = SampleListMaximumScroll(editor);
  if (editor->sampleListScroll > maximum) editor->sampleListScroll = maximum;
  if (editor->sampleListScroll < 0) editor->sampleListScroll = 0;
}

// Rebuilding comes before clamping because the scroll limit depends on the new number of names.
void SamplePickerRefresh(MyPlugin *ui, EditorState *editor) {
  RebuildNames(editor);
  TakeNameFromSlot(ui, editor, false);
  SampleListClampScroll(editor);
}

// A null `slotElement` reopens the picker for the slot and configuration already set, as Cancel on
// the import page does. Otherwise the element's value is the slot and its data the configuration,
// whose pointer is kept and so must stay valid.
void SamplePickerOpen(MyPlugin *ui, EditorState *editor, UIElement *slotElement) {
  if (slotElement) {
    editor->sampleTargetSlot = (int32_t)slotElement->value;
    editor->samplePickerConfiguration = static_cast<const SamplePickerConfiguration *>(slotElement->data);
  }
  TutorialHoldAdvance(editor);
  EditorShowPopup(editor, EDITOR_POPUP_SAMPLE_SELECT);
  const SamplePickerConfiguration *configuration = SamplePickerConfigurationOf(editor);
  for (uint64_t i = 0; editor->popupList && i < editor->popupList->count; i++) {
    UIElementOffset(editor->popupList->items[i], configuration->popupX, configuration->popupY);
  }
  FreeNames(editor);
  // This may switch the category to that of the slot's sample, so it has to run before the
  // selection category is set and the names are listed.
  TakeNameFromSlot(ui, editor, true);
  editor->sampleSelectionCategory = editor->samplePickerCategory;
  RebuildNames(editor);
  SampleListClampScroll(editor);
  TutorialReleaseAdvance(editor);
}

// Order matters for clicks: the list, buttons and scroll bar come before the static panel that
// covers the popup, and the page-wide close element comes last. Coordinates are relative to the
// popup until SamplePickerOpen offsets them.
void SampleSelectPopupBuild(EditorState *editor) {
  UIElementList *list = editor->popupList;
  EditorAddElement(list, 0, 0, 0, 0, WidgetSelectSamplePopupBackgroundMessage, 0);
  EditorAddElement(list, kListX, kListY, kListWidth, kListHeight, WidgetSampleListMessage, 0);
  EditorAddElement(list, 107, 505, 83, 21, WidgetImportSampleButtonMessage, 0);
  for (int32_t i = 0; i < kSampleCategoryCount; i++) {
    EditorAddElement(list, 15 + kCategoryWidth * (i % 5), 59 + kCategoryHeight * (i / 5), kCategoryWidth,
                     kCategoryHeight, WidgetSampleCategoryMessage, (float)i);
  }
  if (UIElement *bar = EditorAddElement(list, kListX + kListWidth, kListY, 17, kListHeight, WidgetScrollBarMessage, 1)) {
    bar->scrollCallback = WidgetSampleListScrollInfoMessage;
  }
  EditorAddElement(list, 274, 5, 17, 17, WidgetClosePopupButton2Message, 0);
  EditorAddElement(list, 0, 0, 0, 0, WidgetSampleCategoriesImageMessage, 0);
  EditorAddElement(list, 0, 0, 296, 543, UIElementStaticMessage, 0);
  EditorAddElement(list, -2500, -2500, 5000, 5000, WidgetClosePopupButtonMessage, 0);
}

// Paints the popup picture with its shadow and a name (the current sample's, or the import's).
void SamplePopupPaintPicture(EditorState *editor, const UIElement *element, uint32_t picture, const WideChar *name) {
  SkinImage *image = SkinImageGet(picture);
  UIDrawImageOpaque(&editor->canvas, image, element->x, element->y);
  int32_t width = image ? image->width : 0, height = image ? image->height : 0;
  uint32_t shadow = uiState.palette[PAL_POPUP_SHADOW];
  // The right strip starts 3 units down and includes the bottom corner, so the bottom strip stops
  // at the picture's right edge and the two don't overlap. For a picture 296 by 543 they cover x
  // 296 to 299 and x 3 to 296.
  UIDrawBlockScaled(&editor->canvas, element->x + width, element->y + kShadow, kShadow, height, shadow);
  UIDrawBlockScaled(&editor->canvas, element->x + kShadow, element->y + height, width - kShadow, kShadow, shadow);
  UIDrawStringWide(&editor->canvas, name, element->x + 16, element->y + 26, 185, 18, uiState.palette[PAL_TXT_DEFAULT],
                   UI_ALIGN_LEFT, kTextStyleName, nullptr);
}

UI_HANDLER(WidgetSelectSamplePopupBackgroundMessage) {
  (void)synth, (void)ui;
  if (message == UI_MSG_ROLE) *static_cast<int32_t *>(data) = UI_ROLE_STATIC;
  if (message == UI_MSG_PAINT) SamplePopupPaintPicture(editor, element, SKIN_SelectSamplePopup, editor->currentSampleName);
}

UI_HANDLER(WidgetSampleCategoriesImageMessage) {
  (void)synth, (void)ui;
  if (message == UI_MSG_ROLE) *static_cast<int32_t *>(data) = UI_ROLE_STATIC;
  if (message == UI_MSG_PAINT) UIDrawImage(&editor->canvas, SkinImageGet(SKIN_SampleCategories), element->x + 15, element->y + 59, true);
}

UI_HANDLER(WidgetSampleListMessage) {
  (void)synth;
  UIPointerInfo *info = static_cast<UIPointerInfo *>(data);
  switch (message) {
    case UI_MSG_PAINT:
      PaintList(editor, element);
      break;
    case UI_MSG_LEFT_DOWN:
      // Holding shift while choosing a row also closes the popup.
      if (ChooseRow(ui, editor, element, info) && info->shift) EditorShowPopup(editor, EDITOR_POPUP_NONE);
      break;
    case UI_MSG_RIGHT_UP:
      // A right click chooses the row first, because the library menu acts on the slot's sample;
      // off the rows no menu opens.
      if (!ChooseRow(ui, editor, element, info)) break;
      // Drops the press and drag state before the menu is shown, so neither element stays held
      // behind it.
      editor->pressed = editor->dragged = nullptr;
      EditorMenuShow(ui, nullptr, SampleLibraryMenuItems, SampleLibraryMenuCallback, nullptr);
      break;
    case UI_MSG_DOUBLE_CLICK:
      EditorShowPopup(editor, EDITOR_POPUP_NONE);
      break;
    case UI_MSG_WHEEL:
      // A positive wheel value scrolls up: 120 moves the list by -20, about one row. Values below
      // 6 either way divide to 0 and move nothing.
      editor->sampleListScroll += info->wheel / -6;
      SampleListClampScroll(editor);
      break;
    default:
      break;
  }
}

void WidgetSampleListScrollInfoMessage(UIElement *element, MyPlugin *ui, int32_t query, UIScrollState *out,
                                       int32_t message, void *data) {
  (void)element, (void)query, (void)message, (void)data;
  EditorState *editor = &ui->editor;
  uint64_t content = editor->sampleNameCount * kRowHeight;
  out->visible = kListHeight;
  out->total = content < INT32_MAX ? (int32_t)content : INT32_MAX;
  // The bar gets the address of the scroll field, so it shares the position with the wheel and
  // with PaintList.
  out->position = &editor->sampleListScroll;
}

UI_HANDLER(WidgetSampleCategoryMessage) {
  int32_t category = (int32_t)element->value;
  switch (message) {
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_RADIO;
      break;
    case UI_MSG_ACTIVATE:
      editor->samplePickerCategory = category;
      // The import popup uses these buttons too; there the click just sets the category that
      // Finish passes on. In the picker the list is rebuilt and starts from the top, while the
      // slot keeps its sample until a row is chosen.
      if (editor->popupId == EDITOR_POPUP_SAMPLE_SELECT) {
        RebuildNames(editor);
        editor->sampleListScroll = 0;
      }
      break;
    case UI_MSG_CUSTOM_PAINT:
      if (editor->samplePickerCategory == category) WidgetPaintCheckedBox(editor, element);
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

UI_HANDLER(WidgetImportSampleButtonMessage) {
  switch (message) {
    case UI_MSG_DROP_QUERY:
      static_cast<UIPointerInfo *>(data)->result = 1;
      break;
    case UI_MSG_DROP: {
      const UIPointerInfo *info = static_cast<const UIPointerInfo *>(data);
      if (info && info->paths && info->paths[0]) {
        // The converted path is handed over to SampleImportBegin, which owns it from here, so it
        // is not freed in this handler.
        if (WideChar *path = WideStringFromBytes(info->paths, -1)) SampleImportBegin(ui, editor, path);
      }
      break;
    }
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_ACTIVATE:
      DialogBrowseFile2(ui, ".wav", ".sfz", "Audio samples", kDialogBrowseOpen, SampleImportFileChosen, nullptr);
      break;
    case UI_MSG_CUSTOM_PAINT:
      ImportButtonPaint(editor, element);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      static_cast<UIPressedRectangle *>(data)->cornerRadius = 2;
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

// Runs once to list the items and again from SampleLibraryMenuCallback to act on the choice:
// MenuAddItem returns true for the item to carry out. Keep the items and their order the same in
// both runs.
void SampleLibraryMenuItems(MenuContext context) {
  MyPlugin *ui = context.ui;
  EditorState *editor = context.editor;
  if (!editor) return;
  // Read from the slot on each run, so the action applies to the sample the slot holds at that
  // moment.
  uint64_t identifier = SampleSlotGet(ui, editor->sampleTargetSlot);
  if (MenuAddItem(&context, U"Delete from library", 0)) SampleDatabaseDeleteSample(ui, identifier);
  if (MenuAddItem(&context, U"Rename in library", 0)) SampleDatabaseRenamePrompt(ui, identifier);
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  static const WideChar *const kMoves[kSampleCategoryCount] = {
      U"Move to Bass", U"Move to Drum",    U"Move to Effect", U"Move to Misc",  U"Move to Noise",
      U"Move to Pad",  U"Move to Plucked", U"Move to Real",   U"Move to Synth", U"Move to Voice",
  };
  for (int32_t i = 0; i < kSampleCategoryCount; i++) {
    // The category the sample was chosen in is disabled, as moving it there would change nothing.
    uint32_t flags = i == editor->sampleSelectionCategory ? MENU_DISABLED : 0;
    if (MenuAddItem(&context, kMoves[i], flags)) SampleDatabaseMoveSample(ui, identifier, i);
  }
}

// Releases what the two sample popups keep in the editor between calls: the name list and the last
// import path. Both are reset to null afterwards.
void SamplePagesFree(EditorState *editor) {
  FreeNames(editor);
  free(editor->importPath);
  editor->importPath = nullptr;
}
