#include "tools/design_sheet/design_sheet.h"

#include <gtest/gtest.h>

#include "garage/garage_design.h"
#include "tools/preview/iso_view.h"

namespace garagegen {
namespace {

// A 5 x 3 picture shrunk by 2 keeps the two whole 2 x 2 blocks of its first two rows,
// each the average of its four pixels; the odd column and row are dropped.
TEST(ShrinkImage, AveragesWholeBlocks) {
  Image image = make_image(5, 3, 0);
  ASSERT_EQ(image.width, 5);
  set_pixel(image, 0, 0, 0x100000u);
  set_pixel(image, 1, 0, 0x300000u);
  set_pixel(image, 0, 1, 0x000800u);
  set_pixel(image, 1, 1, 0x000004u);
  for (int x = 2; x < 4; ++x) {
    for (int y = 0; y < 2; ++y) set_pixel(image, x, y, 0xFFFFFFu);
  }
  set_pixel(image, 4, 0, 0xFFFFFFu);  // in the dropped column
  const Image small = shrink_image(image, 2);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(pixel_at(small, 0, 0), 0x100201u);  // (0x10 + 0x30) / 4, 0x08 / 4, 0x04 / 4
  EXPECT_EQ(pixel_at(small, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(shrink_image(image, 0).width, 0);
  EXPECT_EQ(shrink_image(image, 6).width, 0);
}

// Four panels to a row, each above its two label lines, 8 pixels apart and around.
TEST(ComposeSheet, SetsOutFourPanelsToARow) {
  std::vector<SheetPanel> panels;
  for (int i = 0; i < 5; ++i) panels.push_back({make_image(10, 6, 0x010101u * (i + 1)), "SEED 1", "X"});
  const Image sheet = compose_sheet(panels);
  EXPECT_EQ(sheet.width, 8 + 4 * (10 + 8));
  EXPECT_EQ(sheet.height, 8 + 2 * (6 + 24 + 8));
  EXPECT_EQ(pixel_at(sheet, 8, 8), 0x010101u);                 // first panel's corner
  EXPECT_EQ(pixel_at(sheet, 8 + 3 * 18 + 9, 8 + 5), 0x040404u);  // fourth panel, far corner
  EXPECT_EQ(pixel_at(sheet, 8, 8 + 38), 0x050505u);             // fifth panel starts the next row
  EXPECT_NE(pixel_at(sheet, 8 + 18, 8 + 38), 0x050505u);        // and nothing beside it

  panels[2].picture = make_image(9, 6, 0);
  EXPECT_EQ(compose_sheet(panels).width, 0);  // panels of different sizes
  EXPECT_EQ(compose_sheet({}).width, 0);
}

TEST(DesignPanel, ShowsTheSeedsGarageShrunkAndNamed) {
  const SheetPanel panel = design_panel(5, GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90");
  EXPECT_EQ(panel.picture.width, kIsoWidth / kSheetShrink);
  EXPECT_EQ(panel.picture.height, kIsoHeight / kSheetShrink);
  EXPECT_EQ(panel.title, "SEED 5");
  const GarageDesign design = choose_varied_design(5);
  const std::string words = describe_design(design, {});
  EXPECT_EQ(panel.subtitle.substr(0, 9), words.substr(0, 7) + " -");
  EXPECT_EQ(panel.subtitle.find(','), std::string::npos);
  EXPECT_EQ(panel.subtitle.find("columns"), std::string::npos);
}

}  // namespace
}  // namespace garagegen
