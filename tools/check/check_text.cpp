/*
 * Turns a finished CheckReport into plain text, built as one string from top to bottom.
 * format_check_report writes the sizes, parts, findings and start areas itself, then appends the
 * walk and balance sections from their own helpers. The report is only read, and its lists are
 * printed in the order they arrive. Tables are rows of fixed width under headings that are mostly
 * typed by hand, so a changed column width has to be changed in both. Long lists stop at a limit
 * and end with the number left out.
 */
#include "tools/check/check_text.h"

#include <algorithm>
#include <cstdio>

#include "support/number_format.h"
#include "support/shown_text.h"

namespace garagegen {

namespace {

// Equal ends collapse to one number: 5 and 5 give "5", 0 and 511 give "0-511".
std::string range(int low, int high) {
  return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
}

std::string box_text(const VoxelBox& box) {
  return "x " + range(box.x0, box.x1) + " y " + range(box.y0, box.y1) + " z " + range(box.z0, box.z1);
}

std::string part_text(const SolidPart& part) {
  return counted(part.voxels, "voxel") + ", " + box_text(part.box);
}

// The widths here must match the heading line in format_check_report: the height ends at character
// 8, the places at 18, and x starts after 38.
std::string group_line(const PlaceGroup& group) {
  char line[160];
  std::string height = group.other ? "other" : std::to_string(group.height);
  // 48 characters hold any three ints: at most 11 characters each, 6 for the brackets and
  // separators, and the closing null make 40.
  char centre[48];
  std::snprintf(centre, sizeof centre, "(%d, %d, %d)", group.centre.x, group.centre.y, group.centre.z);
  std::snprintf(line, sizeof line, "  %6s %9s %8s %8s  %-9s %-9s %-6s %s\n", height.c_str(),
                grouped_number(group.places).c_str(), grouped_number(group.open_to_sky).c_str(),
                grouped_number(group.under_cover).c_str(), range(group.box.x0, group.box.x1).c_str(),
                range(group.box.y0, group.box.y1).c_str(), range(group.box.z0, group.box.z1).c_str(),
                centre);
  return line;
}

std::string yes_no(bool yes) { return yes ? "yes" : "no"; }

// text right-aligned in a field of width characters (or as it is, when longer).
std::string right(const std::string& text, size_t width) {
  // The min keeps the unsigned subtraction from wrapping round when text is longer than width; the
  // padding is then empty. "1,234" in a width of 11 gets 6 spaces.
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// Writes the storeys, a table of teams, a table of places per height and last the places no team
// reaches. The per-team lists are read by index, so they must follow the order of walk.teams.
std::string walk_text(const WalkReport& walk) {
  std::string text = "\nWalk      " + counted(walk.places, "place") +
                     " (a solid voxel with 3 air cells above); storeys ";
  for (size_t i = 0; i < walk.storeys.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(walk.storeys[i]);
  text += walk.storeys.empty() ? "none\n" : "\n";
  if (!walk.teams.empty()) {
    text += "  team        start    walking    jumping  reaches the start area of (walking, jumping)\n";
    for (size_t i = 0; i < walk.teams.size(); ++i) {
      const WalkTeam& team = walk.teams[i];
      char line[96];
      std::snprintf(line, sizeof line, "  %-8s %8s %10s %10s  ", team.name.c_str(),
                    grouped_number(team.start_places).c_str(), grouped_number(team.walking).c_str(),
                    grouped_number(team.jumping).c_str());
      text += line;
      std::string others;
      for (size_t other = 0; other < walk.teams.size(); ++other) {
        // A team's own start area is skipped. For two teams, blue's row ends in something like
        // "green: yes, no", walking first and jumping second.
        if (other == i) continue;
        others += (others.empty() ? "" : "; ") + walk.teams[other].name + ": " +
                  yes_no(team.reaches_walking[other]) + ", " + yes_no(team.reaches_jumping[other]);
      }
      text += (others.empty() ? std::string("no other team") : others) + "\n";
    }
  }

  text += "  storey     places";
  // A column is at least 10 wide plus a space and grows with a longer team name. height_line
  // repeats this sum for its figures, and the two must stay equal or the columns drift apart.
  for (const WalkTeam& team : walk.teams) text += right(team.name, std::max<size_t>(10, team.name.size()) + 1);
  text += "  (reached walking)\n";
  // Flags by height make the rows below come out in rising order, whatever the order of
  // walk.storeys. Each storey must lie in 0 to kWorldZ - 1, since it is used as an index
  // unchecked.
  std::vector<bool> is_storey(kWorldZ, false);
  for (int z : walk.storeys) is_storey[z] = true;
  auto height_line = [&](const std::string& height, int64_t places, const std::vector<int64_t>& reached) {
    char line[48];
    std::snprintf(line, sizeof line, "  %6s %10s", height.c_str(), grouped_number(places).c_str());
    text += line;
    for (size_t i = 0; i < reached.size(); ++i)
      text += right(grouped_number(reached[i]), std::max<size_t>(10, walk.teams[i].name.size()) + 1);
    text += "\n";
  };
  // Places at heights that are no storey are added into one last row, so the rows together account
  // for the places at every height. With storeys 2, 19, 36 and 53, a place at 22 counts here.
  int64_t other_places = 0;
  std::vector<int64_t> other_reached(walk.teams.size());
  for (int z = 0; z < kWorldZ; ++z) {
    std::vector<int64_t> reached;
    for (const WalkTeam& team : walk.teams) reached.push_back(team.walking_at[z]);
    if (is_storey[z]) {
      height_line(std::to_string(z), walk.places_at[z], reached);
      continue;
    }
    other_places += walk.places_at[z];
    for (size_t i = 0; i < reached.size(); ++i) other_reached[i] += reached[i];
  }
  height_line("other", other_places, other_reached);

  text += "Unreached " + counted(walk.unreached_walking, "place") + " walking, " +
          grouped_number(walk.unreached_jumping) + " jumping";
  const PlaceIslands& islands = walk.islands;
  // The line is still open at this point, so without islands it needs its newline here.
  if (islands.count == 0) return text + "\n";
  text += ", in " + counted(islands.count, "island") +
          (islands.count > kTextIslands ? ", the largest:\n" : ":\n");
  int shown = 0;
  for (const PlaceIsland& island : islands.largest) {
    // The test uses the count before it is raised, so exactly kTextIslands islands are printed
    // before the loop stops.
    if (shown++ == kTextIslands) break;
    text += "          " + counted(island.places, "place") + ", " + box_text(island.box) + "\n";
  }
  // The remainder comes from the full count, not from the list, so the list may hold just the
  // largest islands. It needs at least kTextIslands of them for the sum to be right: 14 islands
  // give 10 lines and "4 more".
  if (islands.count > kTextIslands)
    text += "          ... and " + grouped_number(islands.count - kTextIslands) + " more\n";
  return text;
}

// The share of the limit, rounded down, for a file within it; past it, by how much, since
// a rounded share would still read 100% for a file a few bytes over.
std::string size_against_limit(int64_t file_size) {
  // Multiplying before dividing keeps the integer share from dropping to 0: 10,202,968 bytes of 10
  // MiB give 97%. A file of exactly the limit reads 100%.
  if (file_size <= kMapSizeLimit) return std::to_string(file_size * 100 / kMapSizeLimit) + "% of the 10 MiB limit";
  const int64_t over = file_size - kMapSizeLimit;
  return "over the 10 MiB limit by " + counted(over, "byte");
}

std::string place_text(const std::optional<MetaPlace>& place) {
  if (!place) return "none";
  char text[48];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", place->x, place->y, place->z);
  return text;
}

std::string ratio_text(const std::optional<double>& ratio) {
  if (!ratio) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *ratio);
  return text;
}

// One row of the balance table: a label, each team's min, median and max, and the ratio.
std::string balance_row(const char* label, const std::string (&figures)[6], const std::string& ratio) {
  char row[160];
  std::snprintf(row, sizeof row, "  %-18s %9s %7s %7s %11s %7s %7s %7s\n", label, figures[0].c_str(),
                figures[1].c_str(), figures[2].c_str(), figures[3].c_str(), figures[4].c_str(), figures[5].c_str(),
                ratio.c_str());
  return row;
}

std::string walks_figure(const SpawnWalks& walks, int which) {
  // When no spawn has a walk there is nothing to measure, so a dash stands for the figure. This
  // also covers a team without spawns, where both counts are 0.
  if (walks.unreached == walks.spawns) return "-";
  return grouped_number(which == 0 ? walks.min : which == 1 ? walks.median : walks.max);
}

// A balance row's figures: blue's min, median and max of walks, then green's.
void walks_figures(const SpawnWalks& blue, const SpawnWalks& green, std::string (&figures)[6]) {
  // All six slots are written, so a caller can reuse one array from row to row without clearing
  // it. Step 1, for instance, sets the medians in slots 1 and 4.
  for (int which = 0; which < 3; ++which) {
    figures[which] = walks_figure(blue, which);
    figures[3 + which] = walks_figure(green, which);
  }
}

std::string balance_text(const CheckReport& report) {
  // The table has columns for exactly two teams. The balance is tested first, because its teams
  // may be looked at only once it is known to exist.
  if (!report.balance || report.balance->teams.size() != 2 || !report.metadata)
    return "\nBalance   none: the metadata needs two start areas\n";
  const MapBalance& balance = *report.balance;
  std::string text = "\nBalance   walking moves along shortest walks, to the flags and bases of the metadata file\n";
  for (size_t i = 0; i < 2; ++i) {
    const TeamBalance& team = balance.teams[i];
    // Names are padded to 8 characters so that the flags line up, 4 spaces after "blue" and 3
    // after "green". A name of 8 or more gets one space, which also avoids a negative width.
    text += "  " + team.name + std::string(team.name.size() < 8 ? 8 - team.name.size() : 1, ' ') + "flag " +
            place_text(team.flag) + ", base " + place_text(team.base) + ", " +
            counted(team.to_enemy_flag.spawns, "spawn") + "\n";
  }
  // The sides are told apart by position alone: the first team must be blue and the second green,
  // or the figures land under the wrong heading.
  const TeamBalance &blue = balance.teams[0], &green = balance.teams[1];
  // The heading goes through balance_row like the figures, so the two share their column widths.
  const std::string heading[6] = {"blue: min", "median", "max", "green: min", "median", "max"};
  text += balance_row("moves", heading, "ratio");
  std::string figures[6];
  walks_figures(blue.to_enemy_flag, green.to_enemy_flag, figures);
  text += balance_row("to the enemy flag", figures, ratio_text(balance.attack_ratio));
  walks_figures(blue.to_own_flag, green.to_own_flag, figures);
  text += balance_row("to its own flag", figures, ratio_text(balance.defence_ratio));
  // kNoWalk marks a missing walk and must not be printed as if it were a number of moves.
  const auto run = [](int moves) { return moves == kNoWalk ? std::string("-") : grouped_number(moves); };
  // A capture run is one figure per team, so it goes in the median columns, slots 1 and 4, and the
  // min and max stay blank.
  const std::string capture[6] = {"", run(blue.capture), "", "", run(green.capture), ""};
  text += balance_row("capture run", capture, ratio_text(balance.capture_ratio));
  std::string cannot;
  for (const TeamBalance& team : balance.teams) {
    if (team.to_enemy_flag.unreached == 0) continue;
    cannot += (cannot.empty() ? "" : ", ") + team.name + " " + grouped_number(team.to_enemy_flag.unreached) + " of " +
              grouped_number(team.to_enemy_flag.spawns);
  }
  text += "  spawns that cannot walk to the enemy flag: " + (cannot.empty() ? std::string("none") : cannot) + "\n";
  for (const BalanceFinding& warning : balance_warnings(balance)) text += "  warning: " + warning.message + "\n";
  return text;
}

}  // namespace

std::string format_check_report(const CheckReport& report, const std::string& map_name) {
  std::string text;
  text += "Map       " + shown_text(map_name) + ": " + counted(report.file_size, "byte") + ", " +
          size_against_limit(report.file_size) + "\n";
  text += "Voxels    " + grouped_number(report.solid_voxels) + " solid, " +
          grouped_number(report.surface_voxels) + " on the surface\n";
  char spans[80];
  std::snprintf(spans, sizeof spans, "Columns   at most %d %s in one, first at (%d, %d); ", report.max_spans,
                noun_for(report.max_spans, "span").c_str(), report.max_spans_at.x, report.max_spans_at.y);
  text += spans + grouped_number(report.empty_columns.count) + " empty; " +
          grouped_number(report.bottomless_columns.count) + " with air at the bottom\n";

  const SolidParts& parts = report.parts;
  text += "Parts     " + counted(parts.part_count, "part");
  // Without any part, as in an empty map, there is no largest one to describe.
  if (parts.part_count > 0) {
    text += "; the largest " + part_text(parts.largest) +
            (parts.largest.reaches_ground ? ", on the ground" : ", floating");
  }
  text += "\n";
  if (parts.floating_count == 0) {
    text += "Floating  none\n";
  } else {
    text += "Floating  " + counted(parts.floating_count, "part") + ", " + counted(parts.floating_voxels, "voxel") +
            " in all, largest first:\n";
    int shown = 0;
    // The line above promises the largest first, yet nothing is sorted here, so parts.floating
    // must arrive in that order.
    for (const SolidPart& part : parts.floating) {
      if (shown++ == kTextFloatingParts) break;
      text += "          " + part_text(part) + "\n";
    }
    if (parts.floating_count > kTextFloatingParts)
      text += "          ... and " + grouped_number(parts.floating_count - kTextFloatingParts) + " more\n";
  }

  // The first finding stands beside the title and later ones are indented by 10 spaces, so a title
  // must be padded to 10 characters for the messages to line up.
  auto findings = [&](const char* title, const std::vector<CheckFinding>& list) {
    if (list.empty()) text += std::string(title) + "none\n";
    for (size_t i = 0; i < list.size(); ++i)
      text += (i == 0 ? std::string(title) : std::string(10, ' ')) + list[i].message + "\n";
  };
  findings("Problems  ", report.problems);
  findings("Notes     ", report.notes);

  for (const AreaPlaces& area : report.start_areas) {
    const StartArea& a = area.area;
    text += "\nStart area " + a.name + ", x " + range(a.x0, a.x1) + " y " + range(a.y0, a.y1) + ": " +
            counted(area.places, "standing place") + "\n";
    // An area without groups keeps its line with the count but gets no table heading.
    if (area.groups.empty()) continue;
    text += "  height    places     open  covered  x         y         z      centre (x, y, z)\n";
    for (const PlaceGroup& group : area.groups) text += group_line(group);
  }
  text += walk_text(report.walk);
  text += balance_text(report);
  // The legend explains the columns of the start area tables, so it is left out when there are no
  // areas.
  if (!report.start_areas.empty())
    text += "\n(z and height: the voxel stood on, 0 at the ground; open: nothing solid above it)\n";
  return text;
}

}  // namespace garagegen
