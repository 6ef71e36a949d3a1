/*
 * Turns one map's analysis into the two forms a page embeds: a line of JSON text and a flat block
 * of bytes. The JSON is built bottom up, from places to lists to the whole document, then dumped
 * and escaped in a second pass. The bytes are three equally long blocks laid end to end, so a
 * reader finds each by its offset alone. The two functions share no state and can be called in
 * either order.
 */
#include "tools/preview/page_analysis.h"

#include <nlohmann/json.hpp>

#include "support/allocation.h"
#include "support/byte_coding.h"

namespace garagegen {

namespace {

using json = nlohmann::ordered_json;  // keeps the keys in the order written

json place_json(const MetaPlace& place) { return json::array({place.x, place.y, place.z}); }

// A missing place becomes null rather than a missing key, so every team object has the same keys.
json optional_place_json(const std::optional<MetaPlace>& place) { return place ? place_json(*place) : json(nullptr); }

json places_json(const std::vector<MetaPlace>& places) {
  json list = json::array();
  for (const MetaPlace& place : places) list.push_back(place_json(place));
  return list;
}

}  // namespace

std::string page_analysis_json(const PageAnalysis& analysis) {
  json areas = json::array();
  for (const StartArea& area : analysis.areas)
    areas.push_back({{"name", area.name}, {"min", {area.x0, area.y0}}, {"max", {area.x1, area.y1}}});
  json teams = json::array();
  for (const PageTeam& team : analysis.teams) {
    teams.push_back({{"name", team.name},
                     {"spawns", places_json(team.spawns)},
                     {"flag", optional_place_json(team.flag)},
                     {"base", optional_place_json(team.base)},
                     {"routes", {{"attack", places_json(team.attack)}, {"capture", places_json(team.capture)}}}});
  }
  json islands = json::array();
  for (const PlaceIsland& island : analysis.islands.largest) {
    const VoxelBox& box = island.box;
    islands.push_back({{"places", island.places}, {"min", {box.x0, box.y0, box.z0}}, {"max", {box.x1, box.y1, box.z1}}});
  }
  const json document = {{"format", kPageFormat},
                         {"map", analysis.map_name},
                         {"storeys", analysis.storeys},
                         {"start_areas", areas},
                         {"teams", teams},
                         {"islands", islands},
                         {"island_count", analysis.islands.count}};
  // '<' stands only inside strings in JSON text, where \u003c means the same character.
  const std::string text = document.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(text.size());
  // Going byte by byte cannot split a character, because in UTF-8 the bytes of a multi-byte
  // character are all 0x80 or above and '<' is 0x3C.
  for (char c : text) {
    if (c == '<') {
      escaped += "\\u003c";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::vector<uint8_t> page_place_words(const WalkSets& sets, bool* no_memory) {
  if (no_memory) *no_memory = false;
  std::vector<uint8_t> bytes;
  // The team count is checked before teams[0] and teams[1] are touched below. This return leaves
  // *no_memory false, which tells unusable sets from a failed allocation.
  if (sets.places.words.size() != kColumnCount || sets.teams.size() != 2) return bytes;
  const PlaceSet* blocks[] = {&sets.places, &sets.teams[0].walking, &sets.teams[1].walking};
  for (const PlaceSet* block : blocks)
    if (block->words.size() != kColumnCount) return bytes;
  // Three blocks of 512 x 512 words of 8 bytes make 6,291,456 bytes, sized once so that out can
  // run through them without further checks.
  if (!resize_without_throwing(bytes, size_t{3} * kColumnCount * 8)) {
    if (no_memory) *no_memory = true;
    return bytes;
  }
  uint8_t* out = bytes.data();
  for (const PlaceSet* block : blocks) {
    for (uint64_t word : block->words) {
      encode_fixed64(out, word);
      out += 8;
    }
  }
  return bytes;
}

}  // namespace garagegen
