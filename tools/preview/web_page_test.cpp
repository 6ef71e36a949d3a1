/*
 * Checks the page composer against exact output and refused templates, and the JSON writer for the
 * page's analysis against exact text. The expected strings pin field order, line breaks and
 * escaping, so a change to the format has to be made here too.
 */
#include "tools/preview/web_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/preview/page_analysis.h"

namespace garagegen {
namespace {

std::string page_text(const std::vector<uint8_t>& page) { return std::string(page.begin(), page.end()); }

TEST(ComposePage, ReplacesTheMarkerWithTheThreeElements) {
  PageData data;
  data.analysis_json = "{\"format\":1}";
  data.map_zlib = {'f', 'o', 'o'};
  // Three bytes fill one base64 group (Zm9v), while the fourth byte starts a second group that
  // needs padding (Yg==), so both endings are covered.
  data.places_zlib = {'f', 'o', 'o', 'b'};
  // Starts out true, so the check below proves that compose_page clears it on success.
  bool no_memory = true;
  const std::vector<uint8_t> page = compose_page("<head>\n<!--GARAGEGEN-DATA-->\n</head>", data, &no_memory);
  EXPECT_FALSE(no_memory);
  EXPECT_EQ(page_text(page),
            "<head>\n"
            "<script type=\"application/json\" id=\"garagegen-analysis\">{\"format\":1}</script>\n"
            "<script type=\"text/plain\" id=\"garagegen-map\">Zm9v</script>\n"
            "<script type=\"text/plain\" id=\"garagegen-places\">Zm9vYg==</script>\n"
            "\n</head>");
}

// Covers an empty template, one with no marker, one with two and one whose marker is cut short.
// Each must give an empty page with no_memory false, which is how a caller tells a bad template
// from failed memory.
TEST(ComposePage, RefusesATemplateWithoutExactlyOneMarker) {
  const PageData data{"{}", {1}, {2}};
  for (const char* page_template : {"", "<html></html>", "<!--GARAGEGEN-DATA--><!--GARAGEGEN-DATA-->",
                                    "<!--GARAGEGEN-DATA-"}) {
    EXPECT_FALSE(page_template_fits(page_template)) << page_template;
    bool no_memory = true;
    EXPECT_TRUE(compose_page(page_template, data, &no_memory).empty()) << page_template;
    EXPECT_FALSE(no_memory);
  }
  EXPECT_TRUE(page_template_fits("a<!--GARAGEGEN-DATA-->b"));
}

TEST(PageAnalysisJson, WritesTheFieldsInTheirOrderWithEveryLessThanEscaped) {
  PageAnalysis analysis;
  // This name would close the script element or open a comment if it stood raw in the page.
  // Escaping '<' alone is enough, so the '>' stays as it is in the expected text.
  analysis.map_name = "maps/</script><!--a.vxl";
  analysis.storeys = {2, 19};
  analysis.areas = {{"blue", 16, 128, 128, 384}, {"green", 384, 128, 495, 384}};
  analysis.teams.push_back(PageTeam{"blue", {{20, 130, 2}, {21, 130, 2}}, MetaPlace{70, 250, 2}, std::nullopt,
                                    {{20, 130, 2}, {21, 130, 2}}, {}});
  analysis.teams.push_back(PageTeam{"green", {}, std::nullopt, std::nullopt, {}, {}});
  // The count differs on purpose from the one island listed: island_count is written from this
  // field, not from the length of the list.
  analysis.islands.count = 5;
  analysis.islands.largest = {{12, {1, 2, 3, 4, 5, 6}}};
  const std::string text = page_analysis_json(analysis);
  EXPECT_EQ(text,
            "{\"format\":1,\"map\":\"maps/\\u003c/script>\\u003c!--a.vxl\",\"storeys\":[2,19],"
            "\"start_areas\":[{\"name\":\"blue\",\"min\":[16,128],\"max\":[128,384]},"
            "{\"name\":\"green\",\"min\":[384,128],\"max\":[495,384]}],"
            "\"teams\":[{\"name\":\"blue\",\"spawns\":[[20,130,2],[21,130,2]],\"flag\":[70,250,2],\"base\":null,"
            "\"routes\":{\"attack\":[[20,130,2],[21,130,2]],\"capture\":[]}},"
            "{\"name\":\"green\",\"spawns\":[],\"flag\":null,\"base\":null,\"routes\":{\"attack\":[],\"capture\":[]}}],"
            "\"islands\":[{\"places\":12,\"min\":[1,2,3],\"max\":[4,5,6]}],\"island_count\":5}");
}

TEST(PageAnalysisJson, ANameThatIsNotUtf8IsWrittenWithItsBadBytesReplaced) {
  PageAnalysis analysis;
  // 0xE8 opens a three-byte UTF-8 sequence, but '<' cannot continue it. Only the bad byte becomes
  // U+FFFD (EF BF BD), and the '<' after it must still be escaped, not swallowed.
  analysis.map_name = "bad\xE8<.vxl";
  const std::string text = page_analysis_json(analysis);
  EXPECT_NE(text.find("\"map\":\"bad\xEF\xBF\xBD\\u003c.vxl\""), std::string::npos) << text;
}

}  // namespace
}  // namespace garagegen
