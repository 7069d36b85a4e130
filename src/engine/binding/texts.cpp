/*
 * Keeps a lock-guarded list of texts, filled from consecutive string ids, and offers free
 * functions that put an argument into such a text and get it back out. ComposeStatus and
 * StatusArgument cut the text with the same ArgumentPrefix, which is what lets one undo the other.
 */
#include "engine/binding/texts.h"

#include <string>

#include "platform/exception.h"

namespace {

constexpr std::u16string_view kArgumentMarker = u"%s";

// The text in front of the argument: the text without its marker, if any.
std::u16string_view ArgumentPrefix(std::u16string_view text) {
  // Only a marker at the very end is cut: "Checking %s" becomes "Checking ", while "%s missing"
  // stays whole.
  if (text.ends_with(kArgumentMarker)) text.remove_suffix(kArgumentMarker.size());
  return text;
}

}  // namespace

void Texts::LoadBlock(int languageBase,
                      const std::function<std::u16string(std::uint32_t)>& loadString) {
  std::lock_guard guard(lock_);
  texts_.clear();
  for (std::uint32_t id = static_cast<std::uint32_t>(languageBase);; ++id) {
    // loadString runs with lock_ held, so it must not call back into this object.
    std::u16string text = loadString(id);
    if (text.empty()) break;
    texts_.push_back(std::move(text));
  }
}

std::u16string Texts::Get(int id) const {
  std::lock_guard guard(lock_);
  if (id < 0 || static_cast<std::size_t>(id) >= texts_.size()) {
    throw platform::Exception("List index out of bounds (" + std::to_string(id) + ")");
  }
  return texts_[static_cast<std::size_t>(id)];
}

std::size_t Texts::Count() const {
  std::lock_guard guard(lock_);
  return texts_.size();
}

std::u16string ComposeStatus(const std::u16string& text, const std::u16string& argument) {
  std::u16string status(ArgumentPrefix(text));
  status += argument;
  return status;
}

std::u16string StatusArgument(const std::u16string& text, const std::u16string& shown) {
  const std::u16string_view prefix = ArgumentPrefix(text);
  if (!std::u16string_view(shown).starts_with(prefix)) return std::u16string();
  return shown.substr(prefix.size());
}

FontNames SplitFontNames(const std::u16string& fontText) {
  // Only the first bar splits: "a|b|c" gives "a" and "b|c".
  const std::size_t bar = fontText.find(u'|');
  if (bar == std::u16string::npos) return FontNames{std::u16string(), fontText};
  return FontNames{fontText.substr(0, bar), fontText.substr(bar + 1)};
}
