#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Text ids of the catalogue (position in a language block).
namespace text_id {
inline constexpr int kFontNames = 0;
inline constexpr int kCheckingFiles = 1;
inline constexpr int kChecking = 2;
inline constexpr int kCouldNotUpdate = 3;
inline constexpr int kDownloading = 4;
inline constexpr int kExtracting = 5;
inline constexpr int kDownloadComplete = 6;
inline constexpr int kUpToDate = 7;
inline constexpr int kDownloadingList = 8;
inline constexpr int kUpdateFailed = 9;
inline constexpr int kLoading = 10;
inline constexpr int kFileProgress = 11;
inline constexpr int kTotalProgress = 12;
inline constexpr int kLogin = 13;
inline constexpr int kPassword = 14;
inline constexpr int kRememberMe = 15;
inline constexpr int kFileInUse = 16;
inline constexpr int kPathIsCaseSensitive = 17;
}  // namespace text_id

// The texts of the current language, index = text id. The window refills it
// on a language switch while the worker reads single texts from its thread: a
// refill holds the lock from the clear to the last append, a read holds it for
// one lookup.
class Texts {
 public:
  Texts() = default;
  explicit Texts(std::vector<std::u16string> texts) : texts_(std::move(texts)) {}

  // Clears the list, then appends string ids base, base + 1, ... up to the
  // first empty one.
  void LoadBlock(int languageBase, const std::function<std::u16string(std::uint32_t)>& loadString);

  // Text n. Raises platform::Exception "List index out of bounds (n)" beyond the list.
  std::u16string Get(int id) const;
  std::size_t Count() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::u16string> texts_;
};

// Texts that take an argument (a file path) end in a space in English and in
// the marker "%s" in other languages. A status text is the text with the
// marker replaced by the argument, or the text followed by the argument when
// it has no marker.
std::u16string ComposeStatus(const std::u16string& text, const std::u16string& argument);
// The argument inside a status text composed from `text`, so that a language
// switch can compose the same status in the new language. Empty when `shown`
// was not composed from `text`.
std::u16string StatusArgument(const std::u16string& text, const std::u16string& shown);

// Text 0 of every block names the labels' font as "resource|face".
struct FontNames {
  std::u16string resourceName;  // empty when there is no "|"
  std::u16string faceName;      // the whole text when there is no "|"
};
FontNames SplitFontNames(const std::u16string& fontText);
