// The metadata file that a server loads beside a map: NAME.txt beside NAME.vxl, Python 3
// source that the server imports as a module (reading it as UTF-8). It defines
//   name, version, author, description   strings; author and description only when given,
//                                        so that the server's defaults apply otherwise
//   get_spawn_location(connection)       (x, y, z) for a player of connection.team.id 0
//                                        (blue) or 1 (green), drawn with random.choice from
//                                        the team's spawn list; None for any other team or a
//                                        team without spawns
//   get_entity_location(team, entity_id) (x, y, z) of entity 0 blue flag, 1 green flag,
//                                        2 blue base, 3 green base, by entity_id alone; None
//                                        for other ids and for entities not chosen
// and imports nothing but random. Coordinates are the map file's: z counts down from the
// top (0) to the bottom (63) and names the block stood on, so a place at drawing height h
// is written as z = 63 - h. The file is ASCII; a None says in a comment why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/map_analysis/map_metadata.h"

namespace garagegen {

// The texts of the file.
struct MetadataStrings {
  std::string name;                        // bytes, UTF-8 where they are
  std::optional<std::string> author;       // none: not written
  std::optional<std::string> description;  // none: not written
};

// A Python string literal in single quotes, all ASCII, that reads back as text: the
// characters of text decoded as UTF-8, a byte sequence that is not UTF-8 becoming U+FFFD
// (one for each maximal part of a sequence that could have begun a character); quote and
// backslash escaped, every character outside space .. '~' written as \uXXXX or \UXXXXXXXX.
std::string python_string_literal(std::string_view text);

// The map's name for the file: the last component of map_path (after its last '/') with
// a trailing ".vxl" removed, unless nothing would remain.
std::string map_name_from_path(std::string_view map_path);

// True when a server would load the metadata file at meta_path with the map at map_path:
// the last component of meta_path ends in ".txt", and without it agrees with the map's
// last component without a trailing ".vxl".
bool metadata_pairs_with_map(std::string_view meta_path, std::string_view map_path);

// The whole file. REQUIRES: metadata.teams holds blue and green, in that order.
std::string metadata_file_text(const MapMetadata& metadata, const MetadataStrings& strings);

}  // namespace garagegen
