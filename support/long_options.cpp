/*
 * Walks the argument words once, left to right, sorting each into plain arguments or options. The
 * loop hands an option word to the long or the short parser along with its index; either parser
 * may move that index onto the next word to use it as the value, so the loop carries on after it.
 * The first failure stores its message and ends the whole parse without a result.
 */
#include "support/long_options.h"

#include <cstring>
#include <string_view>

namespace garagegen {

namespace {

// Gives false so that a caller can store its message and leave in one statement; a null problem
// drops the text.
bool fail(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
  return false;
}

// The option that word (a long name or an abbreviation of one, without dashes) names;
// nullptr with *ambiguous set when it starts more than one name and is none of them.
const LongOption* find_long(std::span<const LongOption> table, std::string_view word, bool* ambiguous) {
  const LongOption* found = nullptr;
  int starts = 0;
  for (const LongOption& option : table) {
    if (option.name == nullptr) continue;
    const std::string_view name = option.name;
    if (name == word) return &option;
    // For a name shorter than word, substr gives the whole name, which cannot equal word. With
    // storeys and scale in the table, "s" raises starts to 2, while "st" leaves it at 1.
    if (name.substr(0, word.size()) == word) {
      found = &option;
      ++starts;
    }
  }
  *ambiguous = starts > 1;
  return starts == 1 ? found : nullptr;
}

const LongOption* find_short(std::span<const LongOption> table, char letter) {
  for (const LongOption& option : table) {
    // The test against 0 keeps entries without a short name from matching a zero byte in the
    // argument.
    if (option.short_name != 0 && option.short_name == letter) return &option;
  }
  return nullptr;
}

// Takes the value of option from the argument after *j, moving *j onto it.
bool take_next(const std::vector<std::string>& args, size_t* j, const std::string& shown, GivenOption* given,
               std::string* problem) {
  if (*j + 1 >= args.size()) return fail(problem, "option '" + shown + "' needs a value");
  // The value is taken even if it begins with a dash. The index stays on it, and the caller's own
  // ++j then steps past it.
  given->value = args[++*j];
  return true;
}

bool parse_long(const std::vector<std::string>& args, size_t* j, std::span<const LongOption> table,
                GivenOption* given, std::string* problem) {
  const std::string& arg = args[*j];
  const size_t equals = arg.find('=');
  // For "--cut=5" equals is 5, so the word is the 3 characters "cut". It is a view into arg, not a
  // copy.
  const std::string_view word = std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  bool ambiguous = false;
  // An empty word would start every long name, so it skips the search and "--=3" is reported as
  // unknown, not ambiguous.
  const LongOption* option = word.empty() ? nullptr : find_long(table, word, &ambiguous);
  if (ambiguous) return fail(problem, "option '--" + std::string(word) + "' is ambiguous");
  if (option == nullptr) return fail(problem, "unknown option '" + arg + "'");
  const std::string shown = std::string("--") + option->name;
  given->code = option->code;
  if (!option->takes_value) {
    if (equals != std::string::npos) return fail(problem, "option '" + shown + "' takes no value");
    return true;
  }
  if (equals != std::string::npos) {
    given->value = arg.substr(equals + 1);
    return true;
  }
  return take_next(args, j, shown, given, problem);
}

bool parse_short(const std::vector<std::string>& args, size_t* j, std::span<const LongOption> table,
                 GivenOption* given, std::string* problem) {
  const std::string& arg = args[*j];
  const LongOption* option = find_short(table, arg[1]);
  // Letters without a value cannot be run together: "-hx" is refused whole.
  if (option == nullptr || (!option->takes_value && arg.size() > 2)) return fail(problem, "unknown option '" + arg + "'");
  given->code = option->code;
  if (!option->takes_value) return true;
  if (arg.size() > 2) {
    given->value = arg.substr(2);
    return true;
  }
  return take_next(args, j, std::string("-") + option->short_name, given, problem);
}

}  // namespace

std::optional<ToolCommandLine> parse_long_options(const std::vector<std::string>& args,
                                                  std::span<const LongOption> table, std::string* problem) {
  ToolCommandLine line;
  bool options_ended = false;
  for (size_t j = 1; j < args.size(); ++j) {
    const std::string& arg = args[j];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    GivenOption given{0, {}};
    const bool ok = arg[1] == '-' ? parse_long(args, &j, table, &given, problem)
                                  : parse_short(args, &j, table, &given, problem);
    if (!ok) return std::nullopt;
    line.options.push_back(std::move(given));
  }
  return line;
}

}  // namespace garagegen
