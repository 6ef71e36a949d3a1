#include "tools/check/check_text.h"

#include <cstdio>

#include "support/number_format.h"

namespace garagegen {

namespace {

std::string range(int low, int high) {
  return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
}

std::string box_text(const VoxelBox& box) {
  return "x " + range(box.x0, box.x1) + " y " + range(box.y0, box.y1) + " z " + range(box.z0, box.z1);
}

std::string part_text(const SolidPart& part) {
  return grouped_number(part.voxels) + (part.voxels == 1 ? " voxel, " : " voxels, ") + box_text(part.box);
}

std::string group_line(const PlaceGroup& group) {
  char line[160];
  std::string height = group.other ? "other" : std::to_string(group.height);
  char centre[48];
  std::snprintf(centre, sizeof centre, "(%d, %d, %d)", group.centre.x, group.centre.y, group.centre.z);
  std::snprintf(line, sizeof line, "  %6s %9s %8s %8s  %-9s %-9s %-6s %s\n", height.c_str(),
                grouped_number(group.places).c_str(), grouped_number(group.open_to_sky).c_str(),
                grouped_number(group.under_cover).c_str(), range(group.box.x0, group.box.x1).c_str(),
                range(group.box.y0, group.box.y1).c_str(), range(group.box.z0, group.box.z1).c_str(),
                centre);
  return line;
}

}  // namespace

std::string format_check_report(const CheckReport& report, const std::string& map_name) {
  std::string text;
  text += "Map       " + map_name + ": " + grouped_number(report.file_size) + " bytes, " +
          std::to_string(report.file_size * 100 / kMapSizeLimit) + "% of the 10 MiB limit\n";
  text += "Voxels    " + grouped_number(report.solid_voxels) + " solid, " +
          grouped_number(report.surface_voxels) + " on the surface\n";
  char spans[80];
  std::snprintf(spans, sizeof spans, "Columns   at most %d spans in one, first at (%d, %d); ", report.max_spans,
                report.max_spans_at.x, report.max_spans_at.y);
  text += spans + grouped_number(report.empty_columns.count) + " empty; " +
          grouped_number(report.bottomless_columns.count) + " with air at the bottom\n";

  const SolidParts& parts = report.parts;
  text += "Parts     " + grouped_number(parts.part_count) + (parts.part_count == 1 ? " part" : " parts");
  if (parts.part_count > 0) {
    text += "; the largest " + part_text(parts.largest) +
            (parts.largest.reaches_ground ? ", on the ground" : ", floating");
  }
  text += "\n";
  if (parts.floating_count == 0) {
    text += "Floating  none\n";
  } else {
    text += "Floating  " + grouped_number(parts.floating_count) +
            (parts.floating_count == 1 ? " part, " : " parts, ") + grouped_number(parts.floating_voxels) +
            " voxels in all, largest first:\n";
    int shown = 0;
    for (const SolidPart& part : parts.floating) {
      if (shown++ == kTextFloatingParts) break;
      text += "          " + part_text(part) + "\n";
    }
    if (parts.floating_count > kTextFloatingParts)
      text += "          ... and " + grouped_number(parts.floating_count - kTextFloatingParts) + " more\n";
  }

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
            grouped_number(area.places) + " standing places\n";
    if (area.groups.empty()) continue;
    text += "  height    places     open  covered  x         y         z      centre (x, y, z)\n";
    for (const PlaceGroup& group : area.groups) text += group_line(group);
  }
  if (!report.start_areas.empty())
    text += "\n(z and height: the voxel stood on, 0 at the ground; open: nothing solid above it)\n";
  return text;
}

}  // namespace garagegen
