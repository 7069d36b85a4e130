/*
 * Fills one shared catalogue from the source tree's string list on the first call and returns that
 * same object on every later one.
 */
#include "support/english_texts.h"

#include <filesystem>

#include "platform/resource_list.h"

const Texts& EnglishTexts() {
  static Texts texts;
  // The initialiser of a local static runs once even when threads call together.
  static const bool loaded = [] {
    const platform::ResourceArchive archive = platform::BuildArchiveFromList(
        std::filesystem::path(LAUNCHER_SOURCE_DIR) / "resources" / "strings.list");
    texts.LoadBlock(0, [&](std::uint32_t id) { return archive.LoadString(id); });
    return true;
  }();
  static_cast<void>(loaded);
  return texts;
}
