// Build step: writes a C++ source file whose one function returns the bytes of a file, so
// that a program carries the file in itself.
// Usage: embed_text IN OUT HEADER FUNCTION  (FUNCTION in namespace garagegen, declared in HEADER)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: embed_text IN OUT HEADER FUNCTION\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed_text: cannot read '%s'\n", argv[1]);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text = "// Made by embed_text from " + std::string(argv[1]) + " at build time.\n#include \"" + argv[3] +
                     "\"\n\nnamespace garagegen {\n\nnamespace {\n\nconstexpr char kBytes[] =\n    \"";
  // Adjacent literals of a few dozen bytes each; octal escapes (never more than three
  // digits) for everything that is not plain printable ASCII, so no escape runs on.
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 96) {
      text += "\"\n    \"";
      column = 0;
    }
    if (c == '\\' || c == '"') {
      text += '\\';
      text += static_cast<char>(c);
      column += 2;
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      text += static_cast<char>(c);
      ++column;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      text += escape;
      column += 4;
    }
  }
  text += "\";\n\n}  // namespace\n\nstd::string_view " + std::string(argv[4]) +
          "() { return std::string_view(kBytes, sizeof kBytes - 1); }\n\n}  // namespace garagegen\n";
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "embed_text: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
