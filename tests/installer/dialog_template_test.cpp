// The in-memory dialog templates, read back by a reader of this test's own that follows the layout the
// Windows dialog manager expects (extended template, items on 4-byte boundaries).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/dialog_template.h"

namespace {

// Walks the template bytes from the start. Every read moves the position on, so the fields must be
// read in exactly the order they are laid out.
struct Reader {
  const DialogTemplate *t;
  size_t at = 0;
  // The low byte comes first: the bytes 34 12 read as 0x1234.
  uint16_t U16() {
    EXPECT_LE(at + 2, t->length);
    const uint16_t v = uint16_t(t->bytes[at] | t->bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  // The low half is read in a statement of its own, because C++ does not fix which operand of | is
  // evaluated first and each read moves the position.
  uint32_t U32() {
    const uint32_t low = U16();
    return low | uint32_t(U16()) << 16;
  }
  // The closing zero is consumed but not returned, so an empty text still takes two bytes.
  std::u16string Text() {
    std::u16string s;
    for (uint16_t c; (c = U16()) != 0;) s += char16_t(c);
    return s;
  }
  // Rounds the position up to a multiple of 4: 5 becomes 8, and 8 stays 8.
  void Align() { at = (at + 3) & ~size_t(3); }
};

struct Item {
  uint32_t help, exStyle, style;
  int16_t x, y, cx, cy;
  uint32_t id;
  std::u16string className;  // "#0x82" for an ordinal
  std::u16string text;
  uint16_t extra;
};

// Checks the fixed header fields as it goes and hands the variable ones back to the caller. The
// item count in the header decides how many items are read.
std::vector<Item> ReadTemplate(const DialogTemplate *t, std::u16string *title, uint16_t *width, uint16_t *height) {
  Reader r{t};
  EXPECT_EQ(r.U16(), 1);
  EXPECT_EQ(r.U16(), 0xFFFF);
  EXPECT_EQ(r.U32(), 0u);  // help id
  EXPECT_EQ(r.U32(), 0u);  // extended style
  EXPECT_EQ(r.U32(), 0x80000000u | 0x00C00000u | 0x00080000u | 0x40u | 0x80u);
  const uint16_t count = r.U16();
  EXPECT_EQ(r.U16(), 0);
  EXPECT_EQ(r.U16(), 0);
  *width = r.U16();
  *height = r.U16();
  EXPECT_EQ(r.U16(), 0);  // menu
  EXPECT_EQ(r.U16(), 0);  // class
  *title = r.Text();
  EXPECT_EQ(r.U16(), 9);  // points
  EXPECT_EQ(r.U16(), 0);  // weight
  EXPECT_EQ(r.U16(), 0);  // italic, character set
  EXPECT_EQ(r.Text(), u"MS SHELL DLG");
  std::vector<Item> items;
  for (uint16_t i = 0; i < count; i++) {
    // Titles and texts vary in length, so an item's start has to be aligned again each time. The
    // padding comes before an item, never after the last one, which lets the end be compared
    // exactly with the length.
    r.Align();
    Item item;
    item.help = r.U32();
    item.exStyle = r.U32();
    item.style = r.U32();
    // The cast brings back the sign: 0xFFFB becomes -5.
    item.x = int16_t(r.U16());
    item.y = int16_t(r.U16());
    item.cx = int16_t(r.U16());
    item.cy = int16_t(r.U16());
    item.id = r.U32();
    // A first word of 0xFFFF means that a class number follows in place of a name. The test looks
    // at the bytes without moving on, since otherwise they are the first character of the name.
    if (r.t->bytes[r.at] == 0xFF && r.t->bytes[r.at + 1] == 0xFF) {
      r.U16();
      const uint16_t ordinal = r.U16();
      // The result is two characters, a # and one whose code is the class number, which is how
      // kWant spells it.
      item.className = u"#" + std::u16string(1, char16_t(ordinal));
    } else {
      item.className = r.Text();
    }
    item.text = r.Text();
    item.extra = r.U16();
    items.push_back(item);
  }
  EXPECT_EQ(r.at, t->length) << "nothing follows the last item";
  return items;
}

TEST(DialogTemplate, HeaderAndItemsReadBackAsWritten) {
  static DialogTemplate t;
  DialogTemplateBegin(&t, u"Tamsine Synthesizer Installer", 309, 192);
  DialogTemplateAddControl(&t, 0, 0x50000006u, {0, 309, 0, 19}, 0, "STATIC", nullptr);
  // The rectangle is given as left, right, top, bottom but stored as position and size: {19, 290,
  // 46, 161} becomes x 19, y 46, width 271 and height 115.
  DialogTemplateAddControl(&t, 0x20000u, 0x50210844u, {19, 290, 46, 161}, 0, "EDIT", u"odd");
  DialogTemplateAddControl(&t, 0, 0x50000008u, {67, 188, 173, 185}, 3001, "msctls_progress32",
                           u"Installation progress");
  DialogTemplateAddControl(&t, 0, 0x50010000u, {-5, 314, 19, 20}, 0xFFFF, "BUTTON", u"&Cancel");
  // These names are stored as class numbers, like STATIC, EDIT and BUTTON above, while
  // msctls_progress32 keeps its name.
  for (const char *name : {"LISTBOX", "SCROLLBAR", "COMBOBOX"})
    DialogTemplateAddControl(&t, 0, 0, {0, 1, 0, 1}, 7, name, u"");
  ASSERT_FALSE(t.overflowed);

  std::u16string title;
  uint16_t width, height;
  const std::vector<Item> items = ReadTemplate(&t, &title, &width, &height);
  EXPECT_EQ(title, u"Tamsine Synthesizer Installer");
  EXPECT_EQ(width, 309);
  EXPECT_EQ(height, 192);
  ASSERT_EQ(items.size(), 7u);
  // One row for each control, in the order they were added. The null text of the first reads back
  // as empty.
  const struct {
    uint32_t exStyle, style;
    int16_t x, y, cx, cy;
    uint32_t id;
    std::u16string className, text;
  } kWant[] = {
      {0, 0x50000006u, 0, 0, 309, 19, 0, u"#\x82", u""},
      {0x20000u, 0x50210844u, 19, 46, 271, 115, 0, u"#\x81", u"odd"},
      {0, 0x50000008u, 67, 173, 121, 12, 3001, u"msctls_progress32", u"Installation progress"},
      {0, 0x50010000u, -5, 19, 319, 1, 0xFFFF, u"#\x80", u"&Cancel"},
      {0, 0, 0, 0, 1, 1, 7, u"#\x83", u""},
      {0, 0, 0, 0, 1, 1, 7, u"#\x84", u""},
      {0, 0, 0, 0, 1, 1, 7, u"#\x85", u""},
  };
  for (size_t i = 0; i < items.size(); i++) {
    SCOPED_TRACE(i);
    const Item &got = items[i];
    EXPECT_EQ(got.help, 0u);
    EXPECT_EQ(got.exStyle, kWant[i].exStyle);
    EXPECT_EQ(got.style, kWant[i].style);
    EXPECT_EQ(got.x, kWant[i].x);
    EXPECT_EQ(got.y, kWant[i].y);
    EXPECT_EQ(got.cx, kWant[i].cx);
    EXPECT_EQ(got.cy, kWant[i].cy);
    EXPECT_EQ(got.id, kWant[i].id);
    EXPECT_TRUE(got.className == kWant[i].className);
    EXPECT_TRUE(got.text == kWant[i].text);
    EXPECT_EQ(got.extra, 0);
  }
}

TEST(DialogTemplate, BeginningAgainStartsAnEmptyTemplateAndCommandTable) {
  static DialogTemplate t;
  DialogTemplateBegin(&t, u"first", 10, 10);
  DialogTemplateAddControl(&t, 0, 0, {0, 1, 0, 1}, 1, "BUTTON", u"x");
  auto handler = [](void *) -> intptr_t { return 5; };
  // The ids run from 100 to 199, so 199 is the last one found and 200 is unknown. A full table
  // refuses another row by returning false.
  for (int i = 0; i < kDialogCommandCapacity; i++) EXPECT_TRUE(DialogCommandAdd(&t, 100 + i, handler));
  EXPECT_FALSE(DialogCommandAdd(&t, 999, handler)) << "the table holds 100 rows";
  EXPECT_EQ(DialogCommandFind(&t, 199), handler);
  EXPECT_EQ(DialogCommandFind(&t, 200), nullptr);

  DialogTemplateBegin(&t, u"second", 20, 30);
  EXPECT_EQ(DialogCommandFind(&t, 100), nullptr);
  std::u16string title;
  uint16_t width, height;
  // The reader also expects the data to end right after the header, so a leftover button or an old
  // length would fail here.
  EXPECT_TRUE(ReadTemplate(&t, &title, &width, &height).empty());
  EXPECT_EQ(title, u"second");
}

TEST(DialogTemplate, ATemplateThatOutgrowsItsBufferIsMarkedAndStaysInside) {
  static DialogTemplate t;
  DialogTemplateBegin(&t, u"big", 10, 10);
  const std::u16string text(3000, u'x');
  // Each text takes 6002 bytes with its closing zero, so the ten need over 60000. Controls are
  // still added after the buffer is full, and the length must stay within the capacity through
  // those calls as well.
  for (int i = 0; i < 10; i++) DialogTemplateAddControl(&t, 0, 0, {0, 1, 0, 1}, 1, "EDIT", text.c_str());
  EXPECT_TRUE(t.overflowed);
  EXPECT_LE(t.length, kDialogTemplateCapacity);
}

}  // namespace
