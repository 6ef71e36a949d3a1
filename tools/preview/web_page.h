// The page that `vxlpreview --web` writes: the page template (the viewer bundled from web/
// and built into the program) with its data marker replaced by three script elements that
// carry the analysis, the map and its places.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace garagegen {

// The text that the template holds exactly once, where the data goes.
inline constexpr std::string_view kPageDataMarker = "<!--GARAGEGEN-DATA-->";

// The ids of the three elements.
inline constexpr std::string_view kAnalysisElementId = "garagegen-analysis";
inline constexpr std::string_view kMapElementId = "garagegen-map";
inline constexpr std::string_view kPlacesElementId = "garagegen-places";

struct PageData {
  std::string analysis_json;          // JSON with no raw '<' (see page_analysis.h)
  std::vector<uint8_t> map_zlib;      // the map file's bytes as a zlib stream
  std::vector<uint8_t> places_zlib;   // the place words as a zlib stream
};

// Whether page_template holds kPageDataMarker exactly once.
bool page_template_fits(std::string_view page_template);

// page_template with its marker replaced by
//   <script type="application/json" id="garagegen-analysis">JSON</script>
//   <script type="text/plain" id="garagegen-map">BASE64</script>
//   <script type="text/plain" id="garagegen-places">BASE64</script>
// (the blobs in base64). Returns empty when the template does not fit, or, with *no_memory
// set (no_memory may be null), when the memory cannot be had.
std::vector<uint8_t> compose_page(std::string_view page_template, const PageData& data, bool* no_memory);

}  // namespace garagegen
