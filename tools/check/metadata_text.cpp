/*
 * Builds the source of a Python module as one string from the analysed places of two teams; it
 * opens no file itself. metadata_file_text drives the work: it writes the strings through
 * python_string_literal, then a spawn tuple for each team, then the entity tuple, then a fixed
 * block of Python functions that read those tuples. The C++ and the Python halves are tied by the
 * variable names and by the position of entries in the entity tuple, so they must change together.
 * The path functions stand apart and settle a map's name and whether a metadata file belongs to
 * it.
 */
#include "tools/check/metadata_text.h"

#include <cstdint>
#include <cstdio>

#include "support/number_format.h"
#include "support/shown_text.h"
#include "world/voxel_world.h"

namespace garagegen {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kTriplesPerLine = 6;

// The next character of text from *at on, moving *at past it; U+FFFD for bytes that are
// no UTF-8 character (next_utf8_character says which).
char32_t next_character(std::string_view text, size_t* at) {
  // The loop in python_string_literal needs *at to move on for bad bytes too, as it has no other
  // way to reach the end.
  return next_utf8_character(text, at).value_or(kReplacement);
}

std::string last_component(std::string_view path) {
  // Only '/' separates components; a path that ends in '/' gives an empty string.
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The last component of path without a trailing suffix, unless nothing would remain.
std::string component_without(std::string_view path, std::string_view suffix) {
  std::string name = last_component(path);
  // "garage.vxl" has 10 characters and keeps the first 6; ".vxl" is no longer than its suffix and
  // stays whole.
  if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  return name;
}

// z in the file's order for a place at drawing height z.
int file_z(int z) { return kWorldZ - 1 - z; }

std::string triple(const MetaPlace& p) {
  std::string text = "(";
  text += std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(file_z(p.z)) + ")";
  return text;
}

// The values {2, 19} give "2, 19", or "61, 44" with as_file_z; an empty list gives an empty
// string.
std::string joined(const std::vector<int>& values, bool as_file_z) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(as_file_z ? file_z(values[i]) : values[i]);
  }
  return text;
}

std::string upper(const std::string& name) {
  std::string text = name;
  for (char& c : text) {
    // Only a to z change, whatever the locale. The result is part of a Python name that kFunctions
    // spells out, so "blue" has to become BLUE to match _BLUE_SPAWNS.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The spawn list of team as a Python assignment, with a comment saying where it comes from.
std::string spawn_list(const TeamMetadata& team, const std::string& other) {
  std::string variable = "_";
  variable += upper(team.name) + "_SPAWNS";
  // Asked before the plain test for no spawns below, which would otherwise catch this team too and
  // give the wrong reason. Both branches still assign None, because get_spawn_location names the
  // variable and Python raises NameError for one that was never assigned.
  if (team.spawns.empty() && team.candidates > 0) {
    return "# " + team.name + ": none of its " + grouped_number(team.candidates) +
           " candidates stands on a storey of the map, so the server\n# chooses where " + team.name +
           " spawns.\n" + variable + " = None\n";
  }
  if (team.spawns.empty()) {
    return "# " + team.name + ": no place of its start area is reached walking by " + other +
           " and leads walking into\n# " + other + "'s start area, so the server chooses where " + team.name +
           " spawns.\n" + variable + " = None\n";
  }
  std::string text = "# " + team.name + ": " + counted(static_cast<int64_t>(team.spawns.size()), "spawn place") +
                     ", one in each square cell, chosen from its " + counted(team.candidates, "candidate") +
                     "\n# (places of its start area that " + other +
                     " reaches walking and from which a walk leads into\n# " + other +
                     "'s start area) on its storeys, the map's storeys that hold one of them:\n# " +
                     joined(team.storeys, false) + " above the ground, z = " + joined(team.storeys, true) +
                     " here.\n" + variable + " = (\n";
  for (size_t i = 0; i < team.spawns.size(); ++i) {
    // The comma after each triple also keeps a single spawn a tuple of one place. Without it
    // Python would read the outer parentheses as mere grouping, and random.choice would draw a
    // coordinate instead of a place.
    text += (i % kTriplesPerLine == 0 ? "    " : " ") + triple(team.spawns[i]) + ",";
    // With seven spawns the line ends after i = 5, the sixth, and after i = 6, the last; with six
    // both conditions hold at i = 5 and one newline is written.
    if (i % kTriplesPerLine == kTriplesPerLine - 1 || i + 1 == team.spawns.size()) text += "\n";
  }
  return text + ")\n";
}

// One entry of the entity table: the triple, or None with the reason.
std::string entity_entry(int id, const TeamMetadata& team, bool base) {
  const std::string what = std::to_string(id) + ": " + team.name + (base ? " base" : " flag");
  const std::optional<MetaPlace>& place = base ? team.base : team.flag;
  if (place) return "    " + triple(*place) + ",  # " + what + "\n";
  // The reasons run from the widest to the narrowest, so the first that holds is the one given.
  // Each None still takes its slot in the tuple, or the ids after it would shift.
  if (team.candidates == 0) return "    None,  # " + what + ": " + team.name + " has no candidate place\n";
  if (team.storeys.empty()) return "    None,  # " + what + ": no candidate of " + team.name + " stands on a storey\n";
  return "    None,  # " + what + ": no candidate on its storeys stands " + std::to_string(kEntitySpacing) +
         " or more from its flag\n";
}

// The ids 0 and 1 are bound here to the names that spawn_list makes from "blue" and "green". The
// test "not spawns" keeps None away from random.choice, and enumerate makes the position in
// _ENTITIES the entity id.
const char kFunctions[] =
    "def get_spawn_location(connection):\n"
    "    team_id = connection.team.id\n"
    "    if team_id == 0:\n"
    "        spawns = _BLUE_SPAWNS\n"
    "    elif team_id == 1:\n"
    "        spawns = _GREEN_SPAWNS\n"
    "    else:\n"
    "        return None\n"
    "    if not spawns:\n"
    "        return None\n"
    "    return random.choice(spawns)\n"
    "\n"
    "\n"
    "def get_entity_location(team, entity_id):\n"
    "    for entity, location in enumerate(_ENTITIES):\n"
    "        if entity_id == entity:\n"
    "            return location\n"
    "    return None\n";

}  // namespace

std::string python_string_literal(std::string_view text) {
  std::string literal = "'";
  size_t at = 0;
  while (at < text.size()) {
    const char32_t c = next_character(text, &at);
    // Tested before the printable range, which holds both characters and would copy them bare.
    if (c == '\\' || c == '\'') {
      literal += '\\';
      literal += static_cast<char>(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      literal += static_cast<char>(c);
    } else {
      // The longest escape is a backslash, U, eight digits and the ending null: 11 bytes.
      char escape[12];
      if (c <= 0xFFFF) std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      else std::snprintf(escape, sizeof escape, "\\U%08x", static_cast<unsigned>(c));
      literal += escape;
    }
  }
  return literal + "'";
}

std::string map_name_from_path(std::string_view map_path) { return component_without(map_path, ".vxl"); }

bool metadata_pairs_with_map(std::string_view meta_path, std::string_view map_path) {
  // A file not named NAME.txt is never loaded as anyone's metadata.
  const std::string meta_name = component_without(meta_path, ".txt");
  // component_without returns the name unchanged when the suffix is missing or is the whole name,
  // so the inequality shows that ".txt" was really taken off.
  return meta_name != last_component(meta_path) && meta_name == component_without(map_path, ".vxl");
}

std::string metadata_file_text(const MapMetadata& metadata, const MetadataStrings& strings) {
  const TeamMetadata& blue = metadata.teams[0];
  const TeamMetadata& green = metadata.teams[1];
  std::string text =
      "# The metadata of a map for a server: imported as a Python module beside the map of the\n"
      "# same name. Places are (x, y, z) with z counting down from the top (0) to the bottom (63),\n"
      "# each the block that a player or entity stands on. Written by vxlcheck from its walk\n"
      "# analysis of the map.\n"
      "import random\n"
      "\n"
      "name = " + python_string_literal(strings.name) + "\n"
      "version = '1.0'\n";
  if (strings.author) text += "author = " + python_string_literal(*strings.author) + "\n";
  if (strings.description) text += "description = " + python_string_literal(*strings.description) + "\n";
  text += '\n';
  // Each list also takes the other team's name, since its comment describes the places by walks to
  // and from that team.
  text += spawn_list(blue, green.name) + "\n" + spawn_list(green, blue.name) + "\n";
  text += "# Flags and bases by entity id. Each flag stands on one of its team's storeys, nearest the\n"
          "# middle of the candidates there, each base on a storey, nearest that same middle among the\n"
          "# candidates " +
          std::to_string(kEntitySpacing) +
          " or more from the flag; chosen so that the game can be won (every spawn walks to\n"
          "# the enemy flag, and a walk leads from there to the team's own base) and, of such choices,\n"
          "# the one whose walks are most alike for the two teams.\n";
  if (!metadata.winnable) {
    // This adds comments only; the table below is written either way, with whatever places were
    // chosen. Each reason has to be a single line, as a line break would end the Python comment.
    text += "# No choice of flags and bases lets the game be won:\n";
    for (const std::string& why : metadata.unwinnable) text += "# - " + why + "\n";
  }
  // The order of these four calls is the id order: both flags, then both bases.
  text += "_ENTITIES = (\n" +
          entity_entry(0, blue, false) + entity_entry(1, green, false) + entity_entry(2, blue, true) +
          entity_entry(3, green, true) + ")\n\n\n" + kFunctions;
  return text;
}

}  // namespace garagegen
