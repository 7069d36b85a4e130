/*
 * Walks the arguments after the launcher in steps of two, option then value, and stops at the
 * first problem with error set, so callers must check error before using the rest.
 */
#include "options.h"

#include <algorithm>

Options ParseOptions(int argc, const char* const* argv, int first,
                     std::span<const std::string_view> known) {
  Options options;
  if (first >= argc) {
    options.error = "no launcher given";
    return options;
  }
  options.launcher = argv[first];
  for (int i = first + 1; i < argc; i += 2) {
    const std::string_view option = argv[i];
    // An argument without "--" yields an empty name: "website" becomes "", which is in none of the
    // callers' lists, and is refused as unknown.
    const std::string name(option.substr(option.starts_with("--") ? 2 : option.size()));
    const bool isOut = name == "out";
    if (!isOut && std::find(known.begin(), known.end(), name) == known.end()) {
      options.error = "unknown option \"" + std::string(option) + "\"";
      return options;
    }
    if (i + 1 >= argc) {
      options.error = "option " + std::string(option) + " needs a value";
      return options;
    }
    if (isOut ? options.out.has_value() : options.Has(name)) {
      options.error = "option " + std::string(option) + " given twice";
      return options;
    }
    if (isOut) {
      options.out = argv[i + 1];
    } else {
      options.values[name] = argv[i + 1];
    }
  }
  return options;
}
