// The two teams' start areas: the boxes of columns that the debug outlines of a generated
// map enclose. The generator paints their outlines; the checker counts where players can
// stand inside them.
#pragma once

#include <string>
#include <vector>

namespace garagegen {

// A start area: the columns x0..x1 by y0..y1, inclusive.
struct StartArea {
  std::string name;  // the team: "blue" or "green"
  int x0, y0, x1, y1;
};

// Blue, then green: blue x 16..128, green x 384..495, both y 128..384.
std::vector<StartArea> default_start_areas();

}  // namespace garagegen
