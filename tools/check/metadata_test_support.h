// For the tests: runs a written metadata file in python3 through metadata_test_harness.py
// and reads back what its functions returned.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace garagegen {

// A place as the file gives it: z counts down from the top (0).
struct FileTriple {
  int x, y, z;
};

struct HarnessCall {
  std::string team;    // the team id passed, as text
  std::string entity;  // the entity id passed (get_entity_location only)
  std::optional<FileTriple> place;  // none: None returned
};

struct HarnessResult {
  ProgramRun run;  // python3's status and output
  bool ascii = false;
  std::string modules;                        // the modules imported, space separated
  std::map<std::string, std::string> strings;  // name -> ascii() of the value, or "MISSING"
  std::vector<HarnessCall> spawns;
  std::vector<HarnessCall> entities;
};

inline std::optional<FileTriple> read_triple(std::istringstream& words) {
  std::string first;
  words >> first;
  if (first == "None" || first.empty()) return std::nullopt;
  FileTriple t{0, 0, 0};
  std::istringstream(first) >> t.x;
  words >> t.y >> t.z;
  return t;
}

// Runs the harness on the file at meta_path with calls calls per team.
inline HarnessResult run_metadata_harness(const std::string& meta_path, int calls) {
  HarnessResult result;
  result.run = run_program(".", "python3 '" GARAGEGEN_SOURCE_DIR "/tools/check/metadata_test_harness.py' '" +
                                    meta_path + "' " + std::to_string(calls));
  std::istringstream lines(result.run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "ascii") {
      std::string answer;
      words >> answer;
      result.ascii = answer == "yes";
    } else if (kind == "modules") {
      std::getline(words >> std::ws, result.modules);
    } else if (kind == "string") {
      std::string key, value;
      words >> key;
      std::getline(words >> std::ws, value);
      result.strings[key] = value;
    } else if (kind == "spawn") {
      HarnessCall call;
      words >> call.team;
      call.place = read_triple(words);
      result.spawns.push_back(call);
    } else if (kind == "entity") {
      HarnessCall call;
      words >> call.team >> call.entity;
      call.place = read_triple(words);
      result.entities.push_back(call);
    }
  }
  return result;
}

}  // namespace garagegen
