// Base64 (the standard alphabet, padded with '='), for binary blobs inside a text page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace garagegen {

// The characters that encode_base64 writes for size bytes.
constexpr size_t base64_length(size_t size) { return (size + 2) / 3 * 4; }

// Writes the base64 text of bytes to out. REQUIRES: out has room for
// base64_length(bytes.size()) characters.
void encode_base64(std::span<const uint8_t> bytes, char* out);

}  // namespace garagegen
