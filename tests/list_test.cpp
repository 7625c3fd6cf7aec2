// List panels: the generated definition, the layout on the screen, the
// selection loop's scrolling and paging, its state between calls, releasing
// lists, and the errors a caller can meet.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;
using test::screen_text;

// The 0 ends the list. Under the built-in list PgDn ends the loop and Enter is ignored, so tests
// that page through a list or choose with Enter install this one.
const uint16_t enter_esc[] = {PAN_KEY_ENTER, PAN_KEY_ESC, 0};

class ListTest : public test::LibraryTest {
 public:
  void TearDown() override {
    // Both flags are 0 because the texts belong to texts_ or are literals. A test that releases
    // its list itself must set list_ to nullptr or make a new list, or it would be released twice
    // here.
    if (list_ != nullptr) pan_lfree(list_, 0, 0);
    // Returns to the built-in response keys, so that a list installed by one test does not decide
    // how the loops of the next one end.
    pan_resp_keys(nullptr);
    test::LibraryTest::TearDown();
  }

  // A list of n items "item 1" ... "item n" with the defaults.
  pan_list *make(int n) {
    // Replaces the pointer without releasing the list held before; a caller that makes several
    // lists in one test has to release each of them first.
    list_ = pan_linit();
    texts_.clear();
    // The items point into these strings, and a short string keeps its characters inside the
    // string object, so moving the objects would leave the items with stale pointers. Hence the
    // reserve, and the second loop that adds items only once all the texts are in place.
    texts_.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) texts_.push_back("item " + std::to_string(i));
    for (const auto &t : texts_) pan_ladd(list_, t.c_str(), nullptr);
    return list_;
  }

  pan_list_item *item(int n) const {
    // Counts from 1, so item(1) is the head. There is no check for the end of the chain: n must
    // not exceed the number of items.
    pan_list_item *p = list_->head;
    while (--n > 0) p = p->next;
    return p;
  }

  // The item numbers shown on the rows, read back from the fields.
  std::vector<int> window() const {
    std::vector<int> shown;
    for (int i = 1; i <= list_->height; ++i) {
      char text[40];
      pan_get_field("opt", i, text);
      // Skips the five characters of "item " and reads the number; the blanks that pad the field
      // end it, so "item 10   " gives 10. It works only for texts made in the form that make()
      // uses.
      shown.push_back(std::atoi(text + 5));
    }
    return shown;
  }

  // The rows painted with the highlight (70h), from 1.
  std::vector<int> highlighted() const {
    std::vector<int> rows;
    for (int k = 0; k < lib.active.count; ++k) {
      const field_entry &f = lib.active.table[k];
      // The definition spells the name "opt", but the field table holds it in capitals. The "#"
      // fields have no such name and are passed over.
      if (std::strcmp(f.name, "OPT") != 0) continue;
      // The bar starts one cell after the field's own start cell, which keeps its colour. The test
      // for 70h fits lists on background 0 only; on background 1 the bar is 71h.
      if (get_attr(cursor_next({f.row, f.col})) == 0x70) rows.push_back(field_subscript(k));
    }
    return rows;
  }

  pan_list *list_ = nullptr;  // released by TearDown
  std::vector<std::string> texts_;
};

// Size gives top, left, bottom, right. Three rows and two frame lines from row 5 end at 5 + 3 + 1
// = 9. Across there are the 10 text cells, two start cells, two frame sides and a blank at each
// edge: 16 columns, 20 to 35.
const char *const framed_definition =
    "size 5 20 9 35\n"
    "background 0\n"
    "tag $ p7 opt\n"
    "tag # p7\n"
    "#┌────────────┐\n"
    " │$          #│\n"
    " │$          #│\n"
    " │$          #│\n"
    "#└────────────┘\n";

// Without a frame only the start cells of "$" and "#" are added to the text: 10 + 2 = 12 columns,
// 20 to 31, and three rows, 5 to 7.
const char *const unframed_definition =
    "size 5 20 7 31\n"
    "background 0\n"
    "tag $ p7 opt\n"
    "tag # p7\n"
    "$          #\n"
    "$          #\n"
    "$          #\n";

TEST_F(ListTest, GeneratedDefinitions) {
  struct {
    int border;
    std::string text;  // UTF-8
  } cases[] = {
      {1, framed_definition},
      {0, unframed_definition},
      {7, unframed_definition},  // an unknown border draws no frame
      {2,
       "size 5 20 9 35\nbackground 0\ntag $ p7 opt\ntag # p7\n"
       "#╔════════════╗\n ║$          #║\n ║$          #║\n ║$          #║\n"
       "#╚════════════╝\n"},
  };
  for (const auto &c : cases) {
    pan_list *l = make(4);
    l->border = static_cast<int16_t>(c.border);
    l->row = 5;
    l->col = 20;
    l->height = 3;
    // The definition is built from the list's fields alone, so it can be checked without putting a
    // panel on the screen.
    EXPECT_EQ(list_definition(*l), def(c.text)) << "border " << c.border;
    pan_lfree(l, 0, 0);
    list_ = nullptr;
  }
  pan_list *l = make(2);
  l->background = 3;
  l->width = 4;
  l->height = 2;
  // Letters other than the default show that item_attr goes to both tags. The attribute of the bar
  // does not appear in the definition.
  std::strcpy(l->item_attr, "u4");
  EXPECT_EQ(list_definition(*l),
            "size 0 0 1 5\nbackground 3\ntag $ u4 opt\ntag # u4\n$    #\n$    #\n");
}

TEST_F(ListTest, DefaultsOfANewList) {
  pan_list *l = make(0);
  EXPECT_EQ(l->background, 0);
  EXPECT_STREQ(l->item_attr, "p7");
  EXPECT_STREQ(l->select_attr, "pr7");
  EXPECT_EQ(l->border, 0);
  EXPECT_EQ(l->row, 0);
  EXPECT_EQ(l->col, 0);
  EXPECT_EQ(l->height, 3);
  EXPECT_EQ(l->width, 10);
  EXPECT_EQ(l->head, nullptr);
  EXPECT_EQ(l->tail, nullptr);
  EXPECT_EQ(l->current, nullptr);
  EXPECT_EQ(l->top, nullptr);
}

// Empty letters mean the default attribute, not a shifted tag line whose
// name "opt" is read as letters.
TEST_F(ListTest, AResizeEndsTheListWithTheBarKept) {
  pan_list *l = make(5);
  pan_lact(l);
  // Asks for resizes to be returned as a key. The test turns this off again at its end, since the
  // list fixture's own TearDown does not.
  pan_resize_key(1);
  // Moves off the first item before the resize, so that a kept choice (item 2) can be told from
  // one that was reset to the start (item 1).
  mem::push_keys({PAN_KEY_DOWN});
  mem::push_resize(20, 60);
  EXPECT_EQ(pan_lexec(l), PAN_KEY_RESIZE);
  EXPECT_EQ(l->current, item(2));
  pan_resize_key(0);
  pan_destroy();
}

TEST_F(ListTest, EmptyLettersGiveTheDefaultAttribute) {
  for (const char *which : {"item", "select", "both"}) {
    SCOPED_TRACE(which);
    pan_list *l = make(4);
    l->background = 1;
    // Three passes from two conditions: "item" clears only the item letters, "select" only those
    // of the bar, and "both" clears both.
    if (std::strcmp(which, "select") != 0) l->item_attr[0] = '\0';
    if (std::strcmp(which, "item") != 0) l->select_attr[0] = '\0';
    pan_lact(l);
    mem::push_keys({PAN_KEY_DOWN, PAN_KEY_ESC});
    EXPECT_EQ(pan_lexec(l), PAN_KEY_ESC);
    EXPECT_EQ(l->current, item(2));
    EXPECT_EQ(window(), (std::vector<int>{1, 2, 3}));
    // Background 1 with no letters: 17h; the defaults' letters give 17h
    // too for p7, and pr7 reverses it.
    const uint8_t select = std::strcmp(which, "item") == 0 ? 0x71 : 0x17;
    EXPECT_EQ(get_attr(0, 1), 0x17);
    EXPECT_EQ(get_attr(1, 1), select);
    EXPECT_EQ(get_attr(0, 11), 0x17);  // the # field after the row
    pan_destroy();
    pan_lfree(l, 0, 0);
    list_ = nullptr;
  }
  pan_list *l = make(2);
  l->height = 2;
  // With nothing between the tag character and the name, "opt" would stand where the letters
  // belong. The expected text therefore has the letter U in front of the name, while the nameless
  // "#" tag may stay bare.
  l->item_attr[0] = '\0';
  EXPECT_EQ(list_definition(*l),
            "size 0 0 1 11\nbackground 0\ntag $ U opt\ntag #\n$          #\n$          #\n");
}

TEST_F(ListTest, ItemsFormADoublyLinkedChain) {
  pan_list *l = make(3);
  int data = 0;
  pan_list_item *fourth = pan_ladd(l, "four", &data);
  EXPECT_EQ(l->tail, fourth);
  EXPECT_EQ(fourth->data, &data);
  EXPECT_STREQ(fourth->text, "four");
  EXPECT_EQ(fourth->next, nullptr);
  EXPECT_EQ(fourth->prev, item(3));
  EXPECT_EQ(item(3)->next, fourth);
  EXPECT_EQ(l->head->prev, nullptr);
  EXPECT_EQ(l->head->next->prev, l->head);
}

TEST_F(ListTest, FramedLayoutOnTheScreen) {
  // A plain panel filled with dots lies beneath, so the test can see exactly which cells the list
  // covers and, at the end, that they come back.
  pan_activate("tag $\n$\n");
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) put_char(r, c, '.');
  pan_list *l = make(4);
  l->border = 1;
  l->row = 5;
  l->col = 20;
  // Assigning a longer text may move the string's characters to a new buffer, so the item's
  // pointer has to be set again on the next line. The text is longer than the field to show that
  // it is cut at 10 characters.
  texts_[1] = "a text longer than ten";
  l->head->next->text = texts_[1].c_str();
  pan_lact(l);
  EXPECT_EQ(lib.active.area.top, 5);
  EXPECT_EQ(lib.active.area.left, 20);
  EXPECT_EQ(lib.active.area.bottom, 9);
  EXPECT_EQ(lib.active.area.right, 35);
  // Each of the three rows has a "$" and a "#" field, and the top and bottom frame lines begin
  // with a "#" each: 2 * 3 + 2 = 8.
  EXPECT_EQ(lib.active.count, 2 * 3 + 2);
  EXPECT_EQ(screen_text(4, 19, 10, 36),
            "..................\n"
            ". ┌────────────┐ .\n"
            ". │ item 1     │ .\n"
            ". │ a text lon │ .\n"
            ". │ item 3     │ .\n"
            ". └────────────┘ .\n"
            "..................");
  EXPECT_EQ(l->top, l->head);
  EXPECT_EQ(l->current, l->head);
  for (int c = 21; c <= 34; ++c) EXPECT_EQ(get_attr(5, c), 0x07) << c;  // frame as rows
  EXPECT_TRUE(highlighted().empty());  // painted by the selection loop

  pan_resp_keys(enter_esc);
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_ESC);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  // Packs row and column into one number for a single comparison. The first item is on row 5 + 1,
  // and its text starts after the edge blank, the frame side and the start cell: 20 + 3 = 23.
  EXPECT_EQ(lib.bar.row * 100 + lib.bar.col, 6 * 100 + 23);
  for (int c = 23; c <= 32; ++c) EXPECT_EQ(get_attr(6, c), 0x70) << c;
  EXPECT_EQ(get_attr(6, 22), 0x07);  // the field's start cell
  EXPECT_EQ(get_attr(6, 33), 0x07);  // the "#" start cell after the row
  for (int16_t k = 0; k < lib.active.count; ++k) EXPECT_EQ(lib.active.table[k].protected_, 1);

  pan_destroy();
  EXPECT_EQ(get_char(7, 25), '.');  // the screen beneath comes back
}

TEST_F(ListTest, UnframedDefaultsAndFewerItemsThanRows) {
  pan_list *l = make(7);
  pan_lact(l);
  EXPECT_EQ(lib.active.area.bottom, 2);
  EXPECT_EQ(lib.active.area.right, 11);
  EXPECT_EQ(lib.active.count, 6);
  EXPECT_EQ(screen_text(0, 0, 3, 12),
            " item 1      \n"
            " item 2      \n"
            " item 3      \n"
            "             ");
  pan_destroy();
  pan_lfree(l, 0, 0);

  l = make(2);
  pan_lact(l);
  // Activation writes the smaller height back into the list: two items reduce the default of 3 to
  // 2, so later code can rely on height as the number of rows really shown.
  EXPECT_EQ(l->height, 2);
  EXPECT_EQ(lib.active.area.bottom, 1);
  EXPECT_EQ(window(), (std::vector<int>{1, 2}));
}

// Both results count from 1: first_shown is the item on the top row and row is the bar's place in
// the window, so the chosen item is first_shown + row - 1.
struct scroll_case {
  const char *label;
  std::vector<uint16_t> keys;  // from the first window, before Enter
  int first_shown;
  int row;
};

TEST_F(ListTest, ScrollingAndPagingUnderAnApplicationsKeys) {
  using K = std::vector<uint16_t>;
  const uint16_t down = PAN_KEY_DOWN, up = PAN_KEY_UP, pgdn = PAN_KEY_PGDN, pgup = PAN_KEY_PGUP;
  // Ten items in three rows, so the last window starts at 8. PgDn goes from 1 to 4 to 7 and then
  // stops at 8, as 10 would run past the tail; the bar lands on the last row. In PgUpPagesBack the
  // window goes to 4, Down on the last row scrolls it to 5, and PgUp goes back three to 2 with the
  // bar on row 1.
  const scroll_case cases[] = {
      {"DownMovesTheBar", K{down, down}, 1, 3},
      {"DownOnLastRowScrolls", K{down, down, down}, 2, 3},
      {"EndBringsTheLastItem", K{down, down, down, PAN_KEY_END}, 8, 3},
      {"HomeGoesBack", K{down, down, down, PAN_KEY_END, PAN_KEY_HOME}, 1, 1},
      {"PgDnPagesAWindow", K{pgdn}, 4, 3},
      {"PgDnStopsAtTheTail", K{pgdn, pgdn, pgdn}, 8, 3},
      {"PgDnWithTailShownMovesTheBarOnly", K{PAN_KEY_END, up, up, pgdn}, 8, 3},
      {"PgUpPagesBack", K{pgdn, down, pgup}, 2, 1},
      {"PgUpStopsAtTheHead", K{pgdn, down, pgup, pgup}, 1, 1},
      {"UpOnFirstRowScrolls", K{down, down, down, up, up, up}, 1, 1},
      {"UpAtTheHeadChangesNothing", K{up}, 1, 1},
      {"DownAtTheTailChangesNothing", K{PAN_KEY_END, down}, 8, 3},
      {"OtherKeysAreIgnored", K{PAN_KEY_LEFT, PAN_KEY_RIGHT, 'a', '5', PAN_KEY_F1}, 1, 1},
  };
  for (const auto &c : cases) {
    // The library is reset before the previous list is released and before the response keys are
    // set, so each row starts with no panel open and no keys left over from the row before.
    test::reset_library();
    if (list_ != nullptr) pan_lfree(list_, 0, 0);
    pan_list *l = make(10);
    pan_resp_keys(enter_esc);
    pan_lact(l);
    mem::push_keys(c.keys);
    mem::push_keys({PAN_KEY_ENTER});
    EXPECT_EQ(pan_lexec(l), PAN_KEY_ENTER) << c.label;
    const int f = c.first_shown;
    EXPECT_EQ(window(), (std::vector<int>{f, f + 1, f + 2})) << c.label;
    EXPECT_EQ(highlighted(), std::vector<int>{c.row}) << c.label;
    EXPECT_EQ(l->top, item(f)) << c.label;
    EXPECT_EQ(l->current, item(f + c.row - 1)) << c.label;
    // The hidden cursor's place: the bar's first cell.
    EXPECT_EQ(lib.bar.row * 100 + lib.bar.col, (c.row - 1) * 100 + 1) << c.label;
    EXPECT_EQ(lib.bar_panel, lib.active.id) << c.label;
    // The loop must have read every key up to Enter. A key left behind would mean that an earlier
    // one had ended it.
    EXPECT_EQ(mem::keys_left(), 0u);
  }
}

TEST_F(ListTest, BuiltInKeysEndOnPgDnAndEscAndIgnoreEnter) {
  pan_list *l = make(10);
  pan_lact(l);
  // Three keys in one call: Enter must not end the loop, Down moves the bar to item 2, and PgDn
  // ends the loop at once without paging, so the window still starts at item 1.
  mem::push_keys({PAN_KEY_ENTER, PAN_KEY_DOWN, PAN_KEY_PGDN});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_PGDN);
  EXPECT_EQ(l->current, item(2));
  EXPECT_EQ(window(), (std::vector<int>{1, 2, 3}));
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_ESC);
  EXPECT_EQ(l->current, item(2));
}

TEST_F(ListTest, SecondCallContinuesWithTheSameWindowAndChoice) {
  pan_list *l = make(10);
  pan_resp_keys(enter_esc);
  pan_lact(l);
  // Two Downs reach row 3, the third scrolls to items 2 to 4, and Up leaves the bar on item 3 in
  // row 2. A scrolled window with the bar in its middle is a state that a fresh start could not
  // produce by chance.
  mem::push_keys({PAN_KEY_DOWN, PAN_KEY_DOWN, PAN_KEY_DOWN, PAN_KEY_UP, PAN_KEY_ENTER});
  pan_lexec(l);
  EXPECT_EQ(l->current, item(3));
  EXPECT_EQ(l->top, item(2));
  mem::push_keys({PAN_KEY_ENTER});
  pan_lexec(l);
  EXPECT_EQ(l->current, item(3));
  EXPECT_EQ(window(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(highlighted(), std::vector<int>{2});
  mem::push_keys({PAN_KEY_DOWN, PAN_KEY_ENTER});
  pan_lexec(l);
  EXPECT_EQ(l->current, item(4));
  EXPECT_EQ(highlighted(), std::vector<int>{3});
}

TEST_F(ListTest, ItemsAddedAfterActivationAreReachable) {
  pan_list *l = make(3);
  pan_resp_keys(enter_esc);
  pan_lact(l);
  // The height was fixed at activation, but the loop follows the chain as it stands now, so End
  // reaches the new item and the window becomes 2 to 4.
  pan_ladd(l, "item 4", nullptr);
  mem::push_keys({PAN_KEY_END, PAN_KEY_ENTER});
  pan_lexec(l);
  EXPECT_EQ(l->height, 3);
  EXPECT_EQ(l->current, item(4));
  EXPECT_EQ(window(), (std::vector<int>{2, 3, 4}));
}

// The callback below captures nothing, so the fixture and what it saw pass through these two
// globals.
std::vector<int> seen_highlight;
ListTest *watching = nullptr;

TEST_F(ListTest, CurrentNotShownHighlightsNothingAndRowOneCounts) {
  pan_list *l = make(10);
  pan_resp_keys(enter_esc);
  pan_lact(l);
  l->current = item(9);
  // Look at the screen while the loop waits for its first key.
  watching = this;
  // Runs when the loop wants a key and none is queued, that is, after it has painted its first
  // window. The callback must push a key, or the loop would have nothing to go on with.
  mem::set_on_empty([] {
    seen_highlight = watching->highlighted();
    mem::push_keys({PAN_KEY_ENTER});
  });
  // A value that no window can give: if the callback never ran, the 99 would still be there and
  // the check for an empty result would fail.
  seen_highlight = {99};
  pan_lexec(l);
  EXPECT_TRUE(seen_highlight.empty());
  EXPECT_EQ(l->current, item(1));

  l->current = item(9);
  // Down goes from row 1 to row 2 although no bar was visible, which shows that row 1 counts as
  // the starting point when the current item is out of sight.
  mem::push_keys({PAN_KEY_DOWN, PAN_KEY_ENTER});
  pan_lexec(l);
  EXPECT_EQ(highlighted(), std::vector<int>{2});
  EXPECT_EQ(l->current, item(2));
  mem::set_on_empty(nullptr);
}

TEST_F(ListTest, EmptyFramedListShowsItsFrameAndChoosesNothing) {
  pan_list *l = make(0);
  l->border = 2;
  l->width = 3;
  pan_lact(l);
  EXPECT_EQ(l->height, 0);
  // No item rows are left, so the two frame lines meet. The frame is width + 2 = 5 dashes wide
  // between its corners.
  EXPECT_EQ(screen_text(0, 0, 1, 8), " ╔═════╗ \n ╚═════╝ ");
  mem::push_keys({PAN_KEY_DOWN, PAN_KEY_END, PAN_KEY_PGDN});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_PGDN);
  EXPECT_EQ(l->current, nullptr);
}

TEST_F(ListTest, FreeReleasesItemsAndWhatTheFlagsAsk) {
  // Run under the sanitizers, a missed or doubled release fails here.
  pan_list *l = pan_linit();
  for (int i = 0; i < 3; ++i) pan_ladd(l, strdup("owned"), std::malloc(8));
  pan_ladd(l, nullptr, nullptr);  // null pointers are skipped
  // The first flag releases the texts and the second the data. Each item here owns both, as they
  // came from the heap; the last item has neither.
  pan_lfree(l, 1, 1);

  l = pan_linit();
  static const char *const texts[] = {"a", "b"};
  static int data[2];
  for (int i = 0; i < 2; ++i) pan_ladd(l, texts[i], &data[i]);
  pan_lfree(l, 0, 0);  // texts and data not from the heap: must be left alone

  l = pan_linit();
  char *text = strdup("kept");
  pan_ladd(l, text, std::malloc(4));
  // Data only: the text must still be readable afterwards, and the test frees it itself.
  pan_lfree(l, 0, 1);
  EXPECT_STREQ(text, "kept");
  std::free(text);

  // Before pan_destroy: the panel holds copies of the texts.
  l = pan_linit();
  pan_ladd(l, strdup("first"), nullptr);
  pan_ladd(l, strdup("second"), nullptr);
  pan_lact(l);
  // The panel is still on the screen when its list and texts go. The read after this must find the
  // field's own copy, padded with blanks to the width of 10.
  pan_lfree(l, 1, 0);
  char shown[20];
  pan_get_field("opt", 2, shown);
  EXPECT_STREQ(shown, "second    ");
}

TEST_F(ListTest, ALongListKeepsItsChainAndPagesAtTheEnds) {
  // Items come from blocks: enough of them to fill several, each text the
  // list's own, released (under the sanitizers: every one, once) by pan_lfree.
  constexpr int n = 70000;
  list_ = pan_linit();
  for (int i = 1; i <= n; ++i)
    pan_ladd(list_, strdup(("item " + std::to_string(i)).c_str()), nullptr);
  int count = 0;
  // Walks forward and compares each back link with the item just left, so a break in either
  // direction is caught, including where one block of items ends and the next begins.
  for (pan_list_item *p = list_->head, *prev = nullptr; p != nullptr; prev = p, p = p->next) {
    ASSERT_EQ(p->prev, prev);
    ASSERT_EQ(p->data, nullptr);
    ++count;
  }
  EXPECT_EQ(count, n);
  EXPECT_EQ(list_->tail->next, nullptr);

  pan_resp_keys(enter_esc);
  list_->height = 5;
  pan_lact(list_);
  EXPECT_EQ(list_->height, 5);
  const uint16_t keys[] = {PAN_KEY_END, PAN_KEY_PGUP, PAN_KEY_HOME, PAN_KEY_PGDN};
  // The list stays open, so each window follows from the one before: End shows the last five, PgUp
  // goes back five, Home returns to the top and PgDn shows 6 to 10 with the bar on the last row.
  // That is why the chosen text at the end is "item 10".
  const std::vector<int> windows[] = {{n - 4, n - 3, n - 2, n - 1, n},
                                      {n - 9, n - 8, n - 7, n - 6, n - 5},
                                      {1, 2, 3, 4, 5},
                                      {6, 7, 8, 9, 10}};
  for (int k = 0; k < 4; ++k) {
    mem::push_keys({keys[k], PAN_KEY_ENTER});
    EXPECT_EQ(pan_lexec(list_), PAN_KEY_ENTER);
    EXPECT_EQ(window(), windows[k]) << "key " << k;
  }
  EXPECT_STREQ(list_->current->text, "item 10");
  pan_lfree(list_, 1, 0);
  list_ = nullptr;
}

// The call is a plain function pointer, so each case builds its list from nothing inside a lambda
// without captures. The number and detail are what the error report must contain.
struct list_error {
  const char *label;
  void (*call)();
  int number;
  std::string detail;
};

// Shown in test names as the case's name, not as raw bytes.
[[maybe_unused]] void PrintTo(const list_error &c, std::ostream *os) { *os << c.label; }

class ListErrors : public ::testing::TestWithParam<list_error> {};

TEST_P(ListErrors, StopWithNumberedReport) {
  const list_error &c = GetParam();
  test::reset_library();
  auto r = run_fatal(c.call);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(c.number, 0, c.detail));
  test::reset_library();
}

// Stands apart from the fixture because the cases are plain functions. Nothing releases these
// lists: each call is expected to end the program with a report.
pan_list *list_of(int n) {
  pan_list *l = pan_linit();
  for (int i = 0; i < n; ++i) pan_ladd(l, "x", nullptr);
  return l;
}

// The details are the computed size line. Unframed, the bottom is row + height - 1, so one item
// gives 0 and none gives -1. Framed, it is row + height + 1, so row 21 gives 25, one below the
// last screen row. The right edge is col + width + 1 without a frame (60 + 30 + 1 = 91) and col +
// width + 5 with one (-3 + 5 = 2).
INSTANTIATE_TEST_SUITE_P(
    Table, ListErrors,
    ::testing::Values(
        list_error{"OneItemWithoutFrame", [] { pan_lact(list_of(1)); }, 15, "size 0 0 0 11"},
        list_error{"HeightOneWithoutFrame",
                   [] {
                     pan_list *l = list_of(5);
                     l->height = 1;
                     pan_lact(l);
                   },
                   15, "size 0 0 0 11"},
        list_error{"NoItemsWithoutFrame", [] { pan_lact(list_of(0)); }, 15, "size 0 0 -1 11"},
        // 25 rows would fit the screen, but not the row table.
        list_error{"HeightAboveTheRowTable",
                   [] {
                     pan_list *l = list_of(30);
                     l->height = 25;
                     pan_lact(l);
                   },
                   15, "size 0 0 24 11"},
        list_error{"FrameBelowTheScreen",
                   [] {
                     pan_list *l = list_of(5);
                     l->border = 1;
                     l->row = 21;
                     pan_lact(l);
                   },
                   15, "size 21 0 25 15"},
        list_error{"PastTheRightEdge",
                   [] {
                     pan_list *l = list_of(5);
                     l->col = 60;
                     l->width = 30;
                     pan_lact(l);
                   },
                   15, "size 0 60 2 91"},
        list_error{"NegativeWidth",
                   [] {
                     pan_list *l = list_of(5);
                     l->border = 1;
                     l->width = -3;
                     pan_lact(l);
                   },
                   15, "size 0 0 4 2"},
        list_error{"BackgroundEight",
                   [] {
                     pan_list *l = list_of(5);
                     l->background = 8;
                     pan_lact(l);
                   },
                   14, "background 8"},
        list_error{"BadItemLetters",
                   [] {
                     pan_list *l = list_of(5);
                     // Bad letters for the bar pass pan_lact, because only item_attr is part of
                     // the definition. They are found when pan_lexec prepares the bar, so the case
                     // has to go that far.
                     std::strcpy(l->select_attr, "pz");
                     pan_lact(l);
                     mem::push_keys({PAN_KEY_ESC});
                     pan_lexec(l);
                   },
                   5, "PZ"},
        list_error{"ExecWithoutAnyPanel", [] { pan_lexec(list_of(3)); }, 10, ""},
        list_error{"ExecWhenCovered",
                   [] {
                     pan_list *l = list_of(3);
                     pan_lact(l);
                     // The new panel on top has no "opt" field, so the list's rows cannot be found
                     // in the active panel and the report names the missing field.
                     pan_activate("size 0 0 1 1\ntag $\n$\n");
                     pan_lexec(l);
                   },
                   11, "opt"}),
    [](const auto &p) { return std::string(p.param.label); });

// ---- The mouse ----------------------------------------------------------------

class ListMouseTest : public ListTest {
 protected:
  // Ten items framed at (5, 20), three rows: item row i is screen row 5 + i,
  // its text in columns 23-32.
  pan_list *framed_ten() {
    pan_list *l = make(10);
    l->border = 1;
    l->row = 5;
    l->col = 20;
    pan_lact(l);
    return l;
  }
};

TEST_F(ListMouseTest, AClickMovesTheBarAndAClickOnTheBarredItemChooses) {
  // Holds neither Enter nor Ctrl+Enter, so a click on the barred item has no key it could return
  // and the loop must go on until Esc.
  const uint16_t esc_only[] = {PAN_KEY_ESC, 0};
  struct {
    const char *what;
    const uint16_t *keys;  // nullptr: the built-in list
    uint16_t chosen_with;  // 0: the clicks end nothing, Esc ends the loop
  } cases[] = {
      {"Enter is a response key", enter_esc, PAN_KEY_ENTER},
      {"the built-in list ends on Ctrl+Enter", nullptr, PAN_KEY_CTRL_ENTER},
      {"neither", esc_only, 0},
  };
  for (const auto &c : cases) {
    pan_resp_keys(c.keys);
    pan_list *l = framed_ten();
    // A double click on item 3: the first click bars it, the second chooses.
    mem::push_click(8, 25);
    // Row 8 is 5 + 3, the third item. The first press moved the bar there, so this press finds it
    // barred and chooses it where a response key allows that.
    mem::push_click(8, 25);
    if (c.chosen_with == 0) mem::push_keys({PAN_KEY_ESC});
    EXPECT_EQ(pan_lexec(l), c.chosen_with == 0 ? PAN_KEY_ESC : c.chosen_with) << c.what;
    EXPECT_EQ(l->current, item(3)) << c.what;
    EXPECT_EQ(highlighted(), std::vector<int>{3}) << c.what;
    // Chosen on the second press: its release is still queued.
    EXPECT_EQ(mem::keys_left(), c.chosen_with == 0 ? 0u : 1u) << c.what;
    // Drops the release that was left in the queue, which would otherwise be read by the loop of
    // the next case.
    mem::clear_keys();
    pan_destroy();
    pan_lfree(l, 0, 0);
    list_ = nullptr;
  }
}

TEST_F(ListMouseTest, ASingleClickOnTheBarredItemChoosesIt) {
  pan_resp_keys(enter_esc);
  pan_list *l = framed_ten();
  mem::push_click(6, 32);  // item 1, barred from the start; its last cell
  EXPECT_EQ(pan_lexec(l), PAN_KEY_ENTER);
  EXPECT_EQ(l->current, item(1));
}

TEST_F(ListMouseTest, ClicksOffTheItemsDoNothing) {
  using kind = mouse_report::kind;
  pan_resp_keys(enter_esc);
  pan_list *l = framed_ten();
  // Enter is a response key here, so if any of these presses counted as a choice the loop would
  // return it instead of Esc; if one moved the bar, current would no longer be item 1.
  mem::push_mouse(kind::press, 7, 21, 0);   // the frame
  mem::push_mouse(kind::press, 7, 22, 0);   // the item field's start cell
  mem::push_mouse(kind::press, 7, 33, 0);   // the "#" start cell after it
  mem::push_mouse(kind::press, 5, 25, 0);   // the top line of the frame
  mem::push_mouse(kind::press, 20, 25, 0);  // below the list
  mem::push_mouse(kind::press, 7, 25, 2);   // item 2 with the right button
  mem::push_mouse(kind::release, 7, 25, 0);
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_ESC);
  EXPECT_EQ(l->current, item(1));
}

TEST_F(ListMouseTest, TheWheelMovesTheBarAsUpAndDownDo) {
  using kind = mouse_report::kind;
  pan_resp_keys(enter_esc);
  pan_list *l = framed_ten();
  // From item 1, two steps reach the last row and two more scroll, giving items 3 to 5 with the
  // bar on 5. The single step up then moves only the bar, to item 4, and the window stays.
  for (int i = 0; i < 4; ++i) mem::push_mouse(kind::wheel_down, 7, 25);
  mem::push_mouse(kind::wheel_up, 0, 0);  // wherever the pointer is
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_ESC);
  EXPECT_EQ(window(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(l->current, item(4));
}

TEST_F(ListMouseTest, AClickOnAnUnbarredFirstRowBarsItBeforeChoosing) {
  // The caller's current item is not shown: row 1 counts as selected but
  // carries no bar, so the click shows the bar instead of choosing.
  pan_resp_keys(enter_esc);
  pan_list *l = framed_ten();
  l->current = item(7);
  // Were this taken as a click on the barred item, the loop would end here with Enter and the Esc
  // below would stay unread.
  mem::push_click(6, 25);
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_lexec(l), PAN_KEY_ESC);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  EXPECT_EQ(l->current, item(1));
}

}  // namespace
}  // namespace panel
