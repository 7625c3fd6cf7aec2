// Masked fields: which cells are drawn as '*' (the typed part of each M
// field, on every panel the screen shows), and that no render carries the
// real text while the cells and field access still hold it.
#include <string>

#include "panel/render.h"
#include "tests/support.h"

namespace panel {
namespace {

class MaskTest : public test::LibraryTest {};

// Rows 1-3, columns 2-21; NAME on row 2, PASS on row 3, masked.
const char *const login =
    "size 1 2 3 21\n"
    "tag $ p\n"
    "tag # m pass\n"
    "tag @ u name\n"
    "$\n"
    " @        $\n"
    " #        $\n";

std::string masked_row(const cell_mask &mask, int row, int left, int right) {
  std::string s;
  for (int c = left; c <= right; ++c) s += mask[static_cast<std::size_t>(row * 80 + c)] ? '*' : '.';
  return s;
}

TEST_F(MaskTest, TheTypedPartOfAMaskedFieldIsMaskedBlanksInsideIncluded) {
  pan_activate(login);
  pan_put_field("pass", 1, "a b");
  pan_put_field("name", 1, "Ada");
  cell_mask mask;
  ASSERT_TRUE(find_masked_cells(mask));
  EXPECT_EQ(masked_row(mask, 3, 2, 21), "..***...............");
  EXPECT_EQ(masked_row(mask, 2, 2, 21), "....................");
  char buffer[40];
  pan_get_field("pass", 1, buffer);
  EXPECT_EQ(std::string(buffer), "a b     ");
  EXPECT_EQ(render_panel(PAN_RENDER_TEXT, "x"),
            std::string(20, ' ') + "\n" + "  Ada" + std::string(15, ' ') + "\n" + "  ***" +
                std::string(15, ' ') + "\n");
}

TEST_F(MaskTest, NoRenderCarriesTheMaskedText) {
  for (bool colour : {true, false}) {
    test::reset_library(colour);
    pan_activate(login);
    pan_put_field("pass", 1, "Zebra42");
    for (int format : {PAN_RENDER_TEXT, PAN_RENDER_ANSI, PAN_RENDER_HTML}) {
      std::string out = render_panel(format, "x");
      EXPECT_EQ(out.find("Zebra"), std::string::npos) << format;
      EXPECT_EQ(out.find("42"), std::string::npos) << format;
      EXPECT_NE(out.find("*******"), std::string::npos) << format;
    }
  }
}

TEST_F(MaskTest, AFieldGivenTheLetterLaterIsMaskedAndUnmaskedAgain) {
  pan_activate(login);
  pan_put_field("name", 1, "Ada");
  cell_mask mask;
  find_masked_cells(mask);
  EXPECT_EQ(masked_row(mask, 2, 2, 10), ".........");
  pan_field_attr("pass", 1, "");
  pan_field_attr("name", 1, "m");
  ASSERT_TRUE(find_masked_cells(mask));
  EXPECT_EQ(masked_row(mask, 2, 2, 10), "..***....");
  pan_field_attr("name", 1, "");
  EXPECT_FALSE(find_masked_cells(mask));
}

TEST_F(MaskTest, ACoveredPanelStaysMaskedWhereItShowsAndTheCoverHidesIt) {
  pan_activate(login);
  pan_put_field("pass", 1, "secretpw");
  // A panel over columns 6-9 of the password's row and the row below.
  pan_activate("size 3 6 4 9\ntag $\n$abc\n");
  cell_mask mask;
  ASSERT_TRUE(find_masked_cells(mask));
  EXPECT_EQ(masked_row(mask, 3, 2, 21), "..**....**..........");
  pan_destroy();
  ASSERT_TRUE(find_masked_cells(mask));
  EXPECT_EQ(masked_row(mask, 3, 2, 21), "..********..........");
  pan_destroy();
  EXPECT_FALSE(find_masked_cells(mask));
}

TEST_F(MaskTest, AMaskedLastFieldRunsToTheBottomRightCellAndNoFurther) {
  pan_activate("size 0 0 1 4\ntag $ p\ntag # m\n$  #\nxyzw\n");
  cell_mask mask;
  ASSERT_TRUE(find_masked_cells(mask));
  EXPECT_EQ(masked_row(mask, 0, 0, 4), "....*");
  EXPECT_EQ(masked_row(mask, 1, 0, 4), "****.");  // the last cell is blank
  EXPECT_EQ(masked_row(mask, 2, 0, 4), ".....");
}

}  // namespace
}  // namespace panel
