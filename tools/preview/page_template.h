// The page template: the viewer that `node web/build.mjs` bundles from web/, compiled into
// the program by the build (a generated source file), so that vxlpreview alone writes a page.
#pragma once

#include <string_view>

namespace garagegen {

// The template's bytes; they hold kPageDataMarker (web_page.h) exactly once.
std::string_view page_template();

}  // namespace garagegen
