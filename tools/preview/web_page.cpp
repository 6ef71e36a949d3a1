/*
 * Builds the finished web page in a single buffer by putting three data elements where the
 * template's marker stands. compose_page first checks the template, then adds up the exact size,
 * allocates once and writes front to back through a moving pointer. The size sum and the writes
 * must therefore agree byte for byte.
 */
#include "tools/preview/web_page.h"

#include <cstring>
#include <span>

#include "support/allocation.h"
#include "tools/preview/base64_text.h"

namespace garagegen {

namespace {

// One element: its opening tag, its text, its closing tag and a line break.
struct Element {
  std::string open;
  std::string_view text;             // written as it is...
  std::span<const uint8_t> blob;     // ...or, when text is empty, this in base64
  // The 10 is the length of "</script>" plus its line break, so it must change along with the
  // closing text that compose_page writes.
  size_t size() const { return open.size() + (text.empty() ? base64_length(blob.size()) : text.size()) + 10; }
};

// Returns the position after the copied text for the next write; the caller must have made room.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

bool page_template_fits(std::string_view page_template) {
  const size_t first = page_template.find(kPageDataMarker);
  // The npos test comes first, so the second search starts just past a marker that was really
  // found.
  return first != std::string_view::npos &&
         page_template.find(kPageDataMarker, first + kPageDataMarker.size()) == std::string_view::npos;
}

std::vector<uint8_t> compose_page(std::string_view page_template, const PageData& data, bool* no_memory) {
  if (no_memory) *no_memory = false;
  std::vector<uint8_t> page;
  if (!page_template_fits(page_template)) return page;
  const Element elements[] = {
      {"<script type=\"application/json\" id=\"" + std::string(kAnalysisElementId) + "\">", data.analysis_json, {}},
      {"<script type=\"text/plain\" id=\"" + std::string(kMapElementId) + "\">", {}, data.map_zlib},
      {"<script type=\"text/plain\" id=\"" + std::string(kPlacesElementId) + "\">", {}, data.places_zlib},
  };
  const size_t at = page_template.find(kPageDataMarker);
  // Cannot wrap below zero, because the check above found the marker in the template.
  size_t size = page_template.size() - kPageDataMarker.size();
  for (const Element& element : elements) size += element.size();
  if (!resize_without_throwing(page, size)) {
    if (no_memory) *no_memory = true;
    return page;
  }
  char* out = reinterpret_cast<char*>(page.data());
  out = put(out, page_template.substr(0, at));
  for (const Element& element : elements) {
    out = put(out, element.open);
    if (element.text.empty()) {
      encode_base64(element.blob, out);
      out += base64_length(element.blob.size());
    } else {
      out = put(out, element.text);
    }
    out = put(out, "</script>\n");
  }
  put(out, page_template.substr(at + kPageDataMarker.size()));
  return page;
}

}  // namespace garagegen
