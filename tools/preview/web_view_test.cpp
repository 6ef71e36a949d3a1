// vxlpreview --web as a whole: the page read back, its blobs unpacked with zlib's own
// decoder, its JSON parsed, and each compared with the map and a plain reckoning of it.
#include "tools/preview/web_view.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "garage/seeded_garage_test_support.h"
#include "support/byte_coding.h"
#include "support/output_capture_test_support.h"
#include "support/program_run.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/walk_report.h"
#include "tools/preview/page_template.h"
#include "tools/preview/png_test_util.h"
#include "tools/preview/preview_main.h"
#include "tools/preview/web_page.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/start_areas.h"

namespace garagegen {
namespace {

using json = nlohmann::json;

// Hands the function run_preview itself to run_captured, with words as its arguments; the test of
// a failed write starts the built program instead, as it needs a process of its own to limit.
CapturedRun run(const std::vector<std::string>& words) { return run_captured(run_preview, "vxlpreview", words); }

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search goes on one character after each hit, so overlapping hits count too: "aa" stands
  // twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A written page taken apart: each element's text, when the page holds it exactly once.
struct PageParts {
  std::string text;
  // Each stays empty when its opening tag stands in the page zero times or more than once, or when
  // no closing tag follows it.
  std::optional<std::string> analysis, map, places;
};

// Cuts out what lies between the opening tag and the first "</script>" after it. That is the whole
// content as long as the content holds no such tag itself, which base64 cannot and which
// NoLessThanStandsRawInTheAnalysis checks for the JSON.
std::optional<std::string> element_text(const std::string& page, const std::string& open) {
  if (occurrences(page, open) != 1) return std::nullopt;
  const size_t start = page.find(open) + open.size();
  const size_t end = page.find("</script>", start);
  if (end == std::string::npos) return std::nullopt;
  return page.substr(start, end - start);
}

PageParts read_page(const std::string& path) {
  const std::vector<uint8_t> bytes = read_bytes_for_test(path);
  PageParts parts{std::string(bytes.begin(), bytes.end()), {}, {}, {}};
  // The tags are matched character for character, so a change of attribute order, quoting or id in
  // the page's writer must be made here too.
  parts.analysis = element_text(parts.text, "<script type=\"application/json\" id=\"garagegen-analysis\">");
  parts.map = element_text(parts.text, "<script type=\"text/plain\" id=\"garagegen-map\">");
  parts.places = element_text(parts.text, "<script type=\"text/plain\" id=\"garagegen-places\">");
  return parts;
}

// A plain base64 decoder (the standard alphabet, padded); nothing for a bad character.
std::optional<std::vector<uint8_t>> decode_base64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  // Each group of four characters gives 24 bits, which make three bytes less one for each pad. For
  // "TQ==" the values 19 and 16 give n = 0x4D0000, and two pads leave the one byte 0x4D.
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t n = 0;
    int pads = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      size_t value = 0;
      // A pad counts only as the third or fourth character of the last group. It leaves value at
      // 0, so the shift below still moves the earlier bits to their places.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pads;
      } else if (pads > 0 || (value = alphabet.find(c)) == std::string::npos) {
        return std::nullopt;
      }
      n = n << 6 | static_cast<uint32_t>(value);
    }
    bytes.push_back(static_cast<uint8_t>(n >> 16));
    if (pads < 2) bytes.push_back(static_cast<uint8_t>(n >> 8));
    if (pads < 1) bytes.push_back(static_cast<uint8_t>(n));
  }
  return bytes;
}

// A blob as the page reads it: base64, then a zlib stream (zlib's decoder checks the
// header and the Adler-32). size: the most bytes expected.
std::optional<std::vector<uint8_t>> unpack_blob(const std::optional<std::string>& text, size_t size) {
  if (!text) return std::nullopt;
  std::optional<std::vector<uint8_t>> packed = decode_base64(*text);
  if (!packed) return std::nullopt;
  // One byte more than expected: a blob that is a byte too long still unpacks and then fails the
  // caller's comparison, while a longer one does not fit and makes uncompress fail.
  std::vector<uint8_t> bytes(size + 1);
  // Goes in as the room in the buffer and comes back as the number of bytes unpacked, to which the
  // buffer is then cut.
  uLongf length = static_cast<uLongf>(bytes.size());
  if (uncompress(bytes.data(), &length, packed->data(), static_cast<uLong>(packed->size())) != Z_OK)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

std::vector<uint64_t> words_of(const std::vector<uint8_t>& bytes) {
  // The division drops a tail of fewer than 8 bytes, so a caller that cares about the exact length
  // checks the byte count first.
  std::vector<uint64_t> words(bytes.size() / 8);
  for (size_t i = 0; i < words.size(); ++i) words[i] = decode_fixed64(bytes.data() + 8 * i);
  return words;
}

// Three sets of one 64-bit word for each column: the places, then the walking reach of each of the
// two teams.
constexpr size_t kPlaceWordBytes = size_t{3} * kColumnCount * 8;

// The page writes a place as [x, y, z], so a place built here can be compared with the parsed JSON
// directly.
json place_json(const MetaPlace& place) { return json::array({place.x, place.y, place.z}); }

// Expects each team's routes to be walks over places (given as their place words): each
// place one column from the last, the attack from one of the team's spawns to the enemy
// flag, the capture from the enemy flag to the team's base. Returns their lengths in moves.
std::vector<std::array<size_t, 2>> expect_routes_walk_between_the_entities(const json& analysis,
                                                                        const std::vector<uint64_t>& places) {
  std::vector<std::array<size_t, 2>> moves;
  const json& teams = analysis["teams"];
  for (size_t i = 0; i < teams.size(); ++i) {
    const json& team = teams[i];
    // Needs exactly two teams: 1 - i turns 0 into 1 and 1 into 0.
    const json& enemy = teams[1 - i];
    const json& attack = team["routes"]["attack"];
    const json& capture = team["routes"]["capture"];
    SCOPED_TRACE(team["name"].get<std::string>());
    EXPECT_FALSE(attack.empty());
    EXPECT_FALSE(capture.empty());
    // front() and back() need an element, so an empty route ends the check here. The list returned
    // is then shorter than the number of teams, which the callers catch by asserting its size.
    if (attack.empty() || capture.empty()) return moves;
    bool from_a_spawn = false;
    for (const json& spawn : team["spawns"]) from_a_spawn = from_a_spawn || spawn == attack.front();
    EXPECT_TRUE(from_a_spawn) << attack.front();
    EXPECT_EQ(attack.back(), enemy["flag"]);
    EXPECT_EQ(capture.front(), enemy["flag"]);
    EXPECT_EQ(capture.back(), team["base"]);
    for (const json* route : {&attack, &capture}) {
      for (size_t k = 0; k < route->size(); ++k) {
        const int x = (*route)[k][0], y = (*route)[k][1], z = (*route)[k][2];
        // Checked before the lookup below, since x and y index the words and z is a shift count
        // that must stay under the width of a word.
        const bool inside = x >= 0 && x < kWorldX && y >= 0 && y < kWorldY && z >= 0 && z < kWorldZ;
        EXPECT_TRUE(inside) << (*route)[k];
        if (!inside) return moves;
        // The words run by x, then y, and bit z of a column's word says whether that height is a
        // place: [2, 3, 5] is bit 5 of word 2 * 512 + 3 = 1027.
        EXPECT_TRUE(places[static_cast<size_t>(x) * 512 + y] >> z & 1) << "no place: " << (*route)[k];
        if (k == 0) continue;
        const int dx = x - (*route)[k - 1][0].get<int>(), dy = y - (*route)[k - 1][1].get<int>();
        // A diagonal step gives 2 and standing still gives 0, so both fail. The change in z is
        // left free here, as a walk may go up or down between neighbouring columns.
        EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << (*route)[k - 1] << " to " << (*route)[k];
      }
    }
    // A route lists its places with both ends, so it has one move fewer than places; a route of a
    // single place counts 0 moves.
    moves.push_back({attack.size() - 1, capture.size() - 1});
  }
  return moves;
}

// Expects the page's teams to hold the metadata file's choices for the map at path.
void expect_teams_as_the_metadata(const json& analysis, const std::string& path) {
  // The map is read back from its file, as the program does it, so that whatever writing changes
  // in a world is in both reckonings.
  VoxelWorld world = make_voxel_world();
  ReadProblem problem;
  // An ASSERT here leaves this helper alone; the calling test goes on with its own checks.
  ASSERT_TRUE(read_map_file(path, world, &problem)) << problem.reason;
  const ColumnMasks masks = make_column_masks(world);
  const std::optional<MapMetadata> metadata =
      choose_map_metadata(std::span<const uint64_t>(masks.bits.get(), kColumnCount), default_start_areas());
  ASSERT_TRUE(metadata);
  ASSERT_EQ(analysis["teams"].size(), metadata->teams.size());
  for (size_t i = 0; i < metadata->teams.size(); ++i) {
    const TeamMetadata& team = metadata->teams[i];
    const json& page_team = analysis["teams"][i];
    EXPECT_EQ(page_team["name"], team.name);
    json spawns = json::array();
    for (const MetaPlace& spawn : team.spawns) spawns.push_back(place_json(spawn));
    // Keeps two empty lists from passing as agreement, which also means that this helper does not
    // suit a map without places.
    EXPECT_FALSE(spawns.empty());
    EXPECT_EQ(page_team["spawns"], spawns) << team.name;
    // A flag or base that could not be chosen stands in the page as null, not as an absent key.
    EXPECT_EQ(page_team["flag"], team.flag ? place_json(*team.flag) : json(nullptr)) << team.name;
    EXPECT_EQ(page_team["base"], team.base ? place_json(*team.base) : json(nullptr)) << team.name;
  }
}

// A ground floor (z = 0) everywhere, and on it a block x, y 200..209, up to z = 5, too
// high to climb: its top (100 places at z = 5) is the one island nobody reaches.
class WebPage : public testing::Test {
 protected:
  // The map is written once for the whole suite. The tests share its folder, so each gives its
  // outputs names of its own and leaves floor.vxl unchanged.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<ScopedTempDir>();
    VoxelWorld world = make_voxel_world();
    fill_box(world, 0, 511, 0, 511, 0, 0, 0x80606060);
    fill_box(world, 200, 209, 200, 209, 1, 5, 0x80A04040);
    std::string reason;
    ASSERT_TRUE(write_map(world, map_path(), &reason)) << reason;
  }
  static void TearDownTestSuite() { dir_.reset(); }
  static std::string map_path() { return dir_->path + "/floor.vxl"; }
  static std::string in_dir(const std::string& name) { return dir_->path + "/" + name; }
  // Static because the suite's set-up and tear-down run without a test object; inline so that the
  // class itself holds the definition.
  static inline std::unique_ptr<ScopedTempDir> dir_;
};

// make_web_page returns an empty page for a template that does not fit, so the built-in template
// is checked here by itself, apart from any map.
TEST(PageTemplate, HoldsTheDataMarkerExactlyOnce) {
  EXPECT_EQ(occurrences(std::string(page_template()), std::string(kPageDataMarker)), 1u);
}

TEST_F(WebPage, WritesThePageBesideTheMapWithTheMarkerReplacedByTheThreeElements) {
  // Without -o the page goes beside the map under the map's name with the ending changed:
  // floor.vxl gives floor.html.
  const CapturedRun result = run({map_path(), "--web"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  const PageParts page = read_page(in_dir("floor.html"));
  EXPECT_EQ(occurrences(page.text, std::string(kPageDataMarker)), 0u);
  EXPECT_TRUE(page.analysis);
  EXPECT_TRUE(page.map);
  EXPECT_TRUE(page.places);
  // Everything of the template but the marker is there, in its place.
  const std::string page_template(garagegen::page_template());
  const size_t at = page_template.find(kPageDataMarker);
  // Up to the marker's offset the page and the template must agree byte for byte. The rest of the
  // template is compared from the end, because the length of the inserted elements is not known
  // here.
  EXPECT_EQ(page.text.substr(0, at), page_template.substr(0, at));
  const std::string after = page_template.substr(at + kPageDataMarker.size());
  // Without this a page shorter than the tail would make the unsigned subtraction below wrap
  // round, and substr would throw.
  ASSERT_GE(page.text.size(), after.size());
  EXPECT_EQ(page.text.substr(page.text.size() - after.size()), after);
}

TEST_F(WebPage, TheMapBlobInflatesToTheMapFileExactly) {
  ASSERT_EQ(run({map_path(), "--web", "-o", in_dir("map.html")}).status, 0);
  // 200 << 20 is 200 MiB, simply a generous limit for the unpacked map; the comparison below
  // settles the exact length.
  const std::optional<std::vector<uint8_t>> map = unpack_blob(read_page(in_dir("map.html")).map, 200 << 20);
  ASSERT_TRUE(map);
  EXPECT_EQ(*map, read_bytes_for_test(map_path()));
}

TEST_F(WebPage, ThePlaceBlobHoldsThePlacesThenEachTeamsWalkingReach) {
  ASSERT_EQ(run({map_path(), "--web", "-o", in_dir("places.html")}).status, 0);
  const std::optional<std::vector<uint8_t>> bytes =
      unpack_blob(read_page(in_dir("places.html")).places, kPlaceWordBytes);
  ASSERT_TRUE(bytes);
  // words_of would drop a ragged tail unseen, so the exact byte count is settled before the words
  // are compared.
  ASSERT_EQ(bytes->size(), kPlaceWordBytes);
  // Worked out by hand: the floor's places are z = 0, the block's top z = 5; both teams
  // walk the whole floor and never reach the block's top.
  std::vector<uint64_t> expected(3 * kColumnCount);
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      const bool block = x >= 200 && x <= 209 && y >= 200 && y <= 209;
      const size_t column = static_cast<size_t>(x) * 512 + y;
      // Bit 5 alone (the value 32) in the block's 100 columns, where the floor is covered, and bit
      // 0 alone (the value 1) in the others.
      expected[column] = block ? uint64_t{1} << 5 : 1;
      expected[kColumnCount + column] = block ? 0 : 1;
      expected[2 * kColumnCount + column] = block ? 0 : 1;
    }
  }
  // Compared inside EXPECT_TRUE, so that a difference does not print hundreds of thousands of
  // words.
  EXPECT_TRUE(words_of(*bytes) == expected);
}

TEST_F(WebPage, TheAnalysisNamesTheMapAndHoldsTheStoreysAreasAndIslands) {
  ASSERT_EQ(run({map_path(), "--web", "-o", in_dir("analysis.html")}).status, 0);
  const PageParts page = read_page(in_dir("analysis.html"));
  ASSERT_TRUE(page.analysis);
  // With false as the last argument bad JSON gives a discarded value instead of an exception, and
  // the next line can show the text that failed.
  const json analysis = json::parse(*page.analysis, nullptr, false);
  ASSERT_FALSE(analysis.is_discarded()) << *page.analysis;
  EXPECT_EQ(analysis["format"], 1);
  EXPECT_EQ(analysis["map"], map_path());
  // The block's top at z = 5 is no storey, since no team reaches it on foot.
  EXPECT_EQ(analysis["storeys"], json::array({0}));
  const std::vector<StartArea> areas = default_start_areas();
  ASSERT_EQ(analysis["start_areas"].size(), 2u);
  for (size_t i = 0; i < areas.size(); ++i) {
    const json& area = analysis["start_areas"][i];
    EXPECT_EQ(area["name"], areas[i].name);
    EXPECT_EQ(area["min"], json::array({areas[i].x0, areas[i].y0}));
    EXPECT_EQ(area["max"], json::array({areas[i].x1, areas[i].y1}));
    EXPECT_EQ(analysis["teams"][i]["name"], areas[i].name);
  }
  // The block is 10 columns by 10, hence 100 places, and both corners are inclusive.
  EXPECT_EQ(analysis["islands"], json::parse(R"([{"places": 100, "min": [200, 200, 5], "max": [209, 209, 5]}])"));
  EXPECT_EQ(analysis["island_count"], 1);
  expect_teams_as_the_metadata(analysis, map_path());

  // On the flat floor a shortest walk is as long as the distance in columns (x plus y),
  // the block being no wider than 10 columns and off the flags' rows.
  std::vector<uint64_t> floor_places(kColumnCount, 1);
  const std::vector<std::array<size_t, 2>> moves = expect_routes_walk_between_the_entities(analysis, floor_places);
  ASSERT_EQ(moves.size(), 2u);
  // Takes x and y and leaves z out: [3, 4, 0] and [10, 2, 0] are 7 + 2 = 9 columns apart.
  auto columns_apart = [](const json& a, const json& b) {
    return static_cast<size_t>(std::abs(a[0].get<int>() - b[0].get<int>()) + std::abs(a[1].get<int>() - b[1].get<int>()));
  };
  for (size_t i = 0; i < 2; ++i) {
    const json& team = analysis["teams"][i];
    const json& enemy_flag = analysis["teams"][1 - i]["flag"];
    // The distance is measured from the spawn where the route itself starts, so this checks that
    // the walk is a shortest one from there, not which spawn was picked.
    EXPECT_EQ(moves[i][0], columns_apart(team["routes"]["attack"][0], enemy_flag));
    EXPECT_EQ(moves[i][1], columns_apart(enemy_flag, team["base"]));
  }
}

TEST_F(WebPage, NoLessThanStandsRawInTheAnalysis) {
  // The name goes into the analysis as the map's path. Inside a script element a raw "<!--" or
  // "</script" would change where an HTML parser ends the element, so this name puts the escaping
  // to the test.
  const std::string odd = in_dir("a<b><!--c.vxl");
  std::filesystem::copy_file(map_path(), odd, std::filesystem::copy_options::overwrite_existing);
  const CapturedRun result = run({odd, "--web"});
  ASSERT_EQ(result.status, 0) << result.err;
  const PageParts page = read_page(in_dir("a<b><!--c.html"));
  ASSERT_TRUE(page.analysis);
  EXPECT_EQ(page.analysis->find('<'), std::string::npos) << *page.analysis;
  // Parsing must undo the escaping and give back the very path, so dropping or replacing the
  // character would fail here.
  EXPECT_EQ(json::parse(*page.analysis)["map"], odd);
}

// Three failures in turn: a map that cannot be read, a page that cannot be written, and an output
// that is the map itself. The messages are compared whole, with the system's own words for the
// error.
TEST_F(WebPage, ErrorsSayWhatFailedAndLeaveNoPage) {
  const std::string missing = in_dir("missing.vxl");
  CapturedRun result = run({missing, "--web"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot read '" + missing + "': No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(in_dir("missing.html")));

  const std::string folder = in_dir("no/such/folder/page.html");
  result = run({map_path(), "--web", "-o", folder});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot write '" + folder + "': No such file or directory\n");

  const std::string copy = in_dir("copy.vxl");
  std::filesystem::copy_file(map_path(), copy, std::filesystem::copy_options::overwrite_existing);
  // The bytes are kept from before the run, because a refusal that came after opening the output
  // would already have emptied the map.
  const std::vector<uint8_t> before = read_bytes_for_test(copy);
  result = run({copy, "--web", "-o", copy});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot write '" + copy + "': it is the map being read\n");
  EXPECT_EQ(read_bytes_for_test(copy), before);
}

TEST_F(WebPage, AFailedWriteLeavesTheOldPageAsItWas) {
  // The quotes keep a build folder with spaces in its path as one word for the shell.
  const std::string program = "'" GARAGEGEN_BINARY_DIR "/vxlpreview'";
  const std::string folder = in_dir("limited");
  std::filesystem::create_directory(folder);
  {
    std::FILE* f = std::fopen((folder + "/page.html").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("an older page", f);
    std::fclose(f);
  }
  // The limit holds for the shell and the program it starts, not for the test process. One block
  // is far less than the page needs, so the write fails partway. By default passing the limit also
  // raises a signal that ends the process, so status 1 with a message shows that the program
  // outlives it.
  const ProgramRun limited = run_program(folder, "ulimit -f 1; " + program + " ../floor.vxl --web -o page.html");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "vxlpreview: cannot write 'page.html': File too large\n");
  const std::vector<uint8_t> kept = read_bytes_for_test(folder + "/page.html");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older page");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.is_regular_file() ? 1 : 0;
  // The old page is the one file left, so a partly written file under another name would be
  // noticed too.
  EXPECT_EQ(entries, 1);
}

// Not one voxel: no place to stand at all (the top voxel of any column is a place).
TEST_F(WebPage, AMapWithoutPlacesGivesEmptyListsAndNulls) {
  VoxelWorld world = make_voxel_world();
  const std::string empty_path = in_dir("empty.vxl");
  std::string reason;
  ASSERT_TRUE(write_map(world, empty_path, &reason)) << reason;
  const CapturedRun result = run({empty_path, "--web"});
  // A map without places is still a success: its place words are zeros, but the list of them is
  // not empty, and an empty list is what make_web_page takes for failure.
  ASSERT_EQ(result.status, 0) << result.err;
  const PageParts page = read_page(in_dir("empty.html"));
  ASSERT_TRUE(page.analysis);
  const json analysis = json::parse(*page.analysis);
  EXPECT_EQ(analysis["storeys"], json::array());
  EXPECT_EQ(analysis["islands"], json::array());
  EXPECT_EQ(analysis["island_count"], 0);
  ASSERT_EQ(analysis["teams"].size(), 2u);
  // The teams are checked by hand here because expect_teams_as_the_metadata demands spawns. Both
  // routes are present as empty lists, as there is no place to start from or go to.
  for (const json& team : analysis["teams"]) {
    EXPECT_EQ(team["spawns"], json::array());
    EXPECT_EQ(team["flag"], json(nullptr));
    EXPECT_EQ(team["base"], json(nullptr));
    EXPECT_EQ(team["routes"], json::parse(R"({"attack": [], "capture": []})"));
  }
  const std::optional<std::vector<uint8_t>> places = unpack_blob(page.places, kPlaceWordBytes);
  ASSERT_TRUE(places);
  // The blob keeps its full length, with a zero word for each column in all three sets.
  EXPECT_TRUE(*places == std::vector<uint8_t>(kPlaceWordBytes, 0));
}

// A generated garage: the page's place words and storeys are the walk analysis' own.
TEST_F(WebPage, AGarageCarriesTheWalkAnalysisOfItsMap) {
  std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  ASSERT_TRUE(garage);
  const std::string garage_path = in_dir("garage.vxl");
  std::string reason;
  ASSERT_TRUE(write_map(garage->world, garage_path, &reason)) << reason;
  ASSERT_EQ(run({garage_path, "--web"}).status, 0);
  const PageParts page = read_page(in_dir("garage.html"));

  // The walk analysis of the map as written (the writer makes the bottom layer whole).
  VoxelWorld world = make_voxel_world();
  ReadProblem problem;
  ASSERT_TRUE(read_map_file(garage_path, world, &problem)) << problem.reason;
  const ColumnMasks masks = make_column_masks(world);
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  // The page asks for further walks with its flags set to true; the places and the teams' reaches
  // compared here must not depend on that.
  const std::optional<WalkSets> sets = find_walk_sets(solid, default_start_areas(), false);
  ASSERT_TRUE(sets);
  std::vector<uint64_t> expected = sets->places.words;
  // Appended in the blob's order: the places first, then each team's walking reach in the order of
  // the start areas.
  for (const TeamReach& team : sets->teams) expected.insert(expected.end(), team.walking.words.begin(), team.walking.words.end());
  const std::optional<std::vector<uint8_t>> bytes = unpack_blob(page.places, kPlaceWordBytes);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(words_of(*bytes) == expected);

  ASSERT_TRUE(page.analysis);
  const json analysis = json::parse(*page.analysis);
  EXPECT_EQ(analysis["storeys"], json::array({2, 19, 36, 53}));
  // The fixed list above pins this seed's garage, its storeys 17 apart; this line ties the same
  // list to what every team can reach on foot.
  EXPECT_EQ(analysis["storeys"].get<std::vector<int>>(), find_storeys(reached_by_every_team_walking(*sets)));
  expect_teams_as_the_metadata(analysis, garage_path);
  // Routes across the garage: from the ground deck's flag up the ramps to the top deck's
  // base, hundreds of moves each.
  const std::vector<std::array<size_t, 2>> moves = expect_routes_walk_between_the_entities(analysis, sets->places.words);
  ASSERT_EQ(moves.size(), 2u);
  for (const std::array<size_t, 2>& team : moves) {
    // A lower bound and not an exact count: ramps and walls make the walk longer than the distance
    // in columns.
    EXPECT_GT(team[0], 200u);
    EXPECT_GT(team[1], 200u);
  }
}

}  // namespace
}  // namespace garagegen
