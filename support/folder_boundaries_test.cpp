// The folder boundaries: every source file of the repository, tests included, includes
// project headers only from the folders that the README's dependency table allows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_temp_dir.h"

namespace garagegen {
namespace {

namespace fs = std::filesystem;

// What the table says: the folders each folder may include besides its own, which folders
// may include anything, and what tests under a prefix may include besides their folder's.
struct FolderTable {
  std::map<std::string, std::set<std::string>> allowed;
  std::set<std::string> unrestricted;
  std::map<std::string, std::set<std::string>> test_extra;  // key: a folder prefix such as "tools/"
};

// The backticked words of text, in order.
std::vector<std::string> backticked(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  for (;;) {
    size_t open = text.find('`', at);
    if (open == std::string::npos) break;
    size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    words.push_back(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return words;
}

// Reads the rows "| Folder | May include headers from |" of the README's layout section.
FolderTable read_folder_table(const std::string& readme) {
  FolderTable table;
  std::istringstream lines(readme);
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (line.rfind("| Folder | May include headers from |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.empty() || line[0] != '|') break;
    size_t bar = line.find('|', 1);
    if (bar == std::string::npos) continue;
    const std::string first = line.substr(1, bar - 1), second = line.substr(bar + 1);
    const std::vector<std::string> names = backticked(first);
    if (names.size() != 1) continue;  // the --- row
    const std::vector<std::string> uses = backticked(second);
    if (first.find("tests in") != std::string::npos) {
      table.test_extra[names[0]].insert(uses.begin(), uses.end());
    } else if (second.find("anything") != std::string::npos) {
      table.unrestricted.insert(names[0]);
    } else {
      table.allowed[names[0]].insert(uses.begin(), uses.end());
    }
  }
  return table;
}

// The folder of the table that holds path (a path relative to the repository, with '/'):
// the longest folder that is a prefix of it; empty when none.
std::string folder_of(const FolderTable& table, const std::string& path) {
  std::string best;
  auto consider = [&](const std::string& folder) {
    if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  };
  for (const auto& [folder, uses] : table.allowed) consider(folder);
  for (const std::string& folder : table.unrestricted) consider(folder);
  return best;
}

bool is_test_file(const std::string& path) {
  const std::string stem = fs::path(path).stem().string();
  return (stem.size() > 5 && stem.compare(stem.size() - 5, 5, "_test") == 0) || stem.find("_test_") != std::string::npos;
}

// The quoted includes of a source file.
std::vector<std::string> quoted_includes(const fs::path& file) {
  std::vector<std::string> includes;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
    size_t open = line.find('"', start);
    if (open == std::string::npos) continue;
    size_t close = line.find('"', open + 1);
    if (close != std::string::npos) includes.push_back(line.substr(open + 1, close - open - 1));
  }
  return includes;
}

// Every line of the returned list is one include that the table does not allow.
std::vector<std::string> boundary_faults(const fs::path& root, const FolderTable& table) {
  std::vector<std::string> faults;
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name[0] == '.' || name.rfind("build", 0) == 0 || name == "cmake" || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (it->is_regular_file() && (extension == ".cpp" || extension == ".h"))
      files.push_back(fs::relative(it->path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string folder = folder_of(table, file);
    if (folder.empty()) {
      faults.push_back(file + ": lies in no folder of the table");
      continue;
    }
    if (table.unrestricted.count(folder)) continue;
    std::set<std::string> allowed = table.allowed.at(folder);
    allowed.insert(folder);
    if (is_test_file(file)) {
      for (const auto& [prefix, extra] : table.test_extra)
        if (file.rfind(prefix, 0) == 0) allowed.insert(extra.begin(), extra.end());
    }
    for (const std::string& include : quoted_includes(root / file)) {
      const std::string target = folder_of(table, include);
      if (target.empty()) {
        faults.push_back(file + ": includes \"" + include + "\", not rooted at a folder of the table");
      } else if (!allowed.count(target)) {
        faults.push_back(file + ": includes \"" + include + "\" from " + target + ", which " + folder +
                         (is_test_file(file) ? " tests" : "") + " may not use");
      }
    }
  }
  return faults;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FolderBoundaries, IncludesFollowTheTable) {
  const fs::path root = GARAGEGEN_SOURCE_DIR;
  const FolderTable table = read_folder_table(read_text(root / "README.md"));
  ASSERT_TRUE(table.allowed.count("support") && table.allowed.count("driver") && table.unrestricted.count("bench"))
      << "the README's folder table was not found";
  std::string report;
  for (const std::string& fault : boundary_faults(root, table)) report += fault + "\n";
  EXPECT_EQ(report, "");
}

// The check itself, on a small tree made for it: a wrong include in code, one in a test,
// a test in tools/ using the driver (allowed) and an include not rooted at a folder.
TEST(FolderBoundaries, FindsEachKindOfWrongInclude) {
  const FolderTable table = read_folder_table(
      "| Folder | May include headers from |\n| --- | --- |\n| `support` | nothing |\n| `world` | `support` |\n"
      "| `driver` | `world`, `support` |\n| `tools/check` | `world`, `support` |\n| `bench` | anything |\n"
      "| tests in `tools/` | also `driver`, `world`, `support` |\n");
  const ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const fs::path root = dir.path;
  const std::map<std::string, std::string> files = {
      {"world/a.cpp", "#include \"world/a.h\"\n#include \"driver/options.h\"\n#include <vector>\n"},
      {"world/a_test.cpp", "  #include \"tools/check/x.h\"\n"},
      {"tools/check/x_test.cpp", "#include \"driver/options.h\"\n"},
      {"tools/check/x.cpp", "#include \"driver/options.h\"\n#include \"x.h\"\n"},
      {"bench/b.cpp", "#include \"tools/check/x.h\"\n"},
      {"stray/s.cpp", ""},
  };
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  }
  EXPECT_EQ(boundary_faults(root, table), (std::vector<std::string>{
                        "stray/s.cpp: lies in no folder of the table",
                        "tools/check/x.cpp: includes \"driver/options.h\" from driver, which tools/check may not use",
                        "tools/check/x.cpp: includes \"x.h\", not rooted at a folder of the table",
                        "world/a.cpp: includes \"driver/options.h\" from driver, which world may not use",
                        "world/a_test.cpp: includes \"tools/check/x.h\" from tools/check, which world tests may not use",
                    }));
}

}  // namespace
}  // namespace garagegen
