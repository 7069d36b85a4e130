#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/control.h"

// A label's font: the families in the order characters are looked for in
// them, the size in pixels and the slant.
struct LabelFont {
  std::vector<std::u16string> families;
  int pixelSize = 0;
  bool italic = false;

  friend bool operator==(const LabelFont&, const LabelFont&) = default;
};

// A text's width in pixels in the label's font, as the toolkit measures it.
using TextMeasure = std::function<int(std::u16string_view text)>;

// Marks that keep a path left to right inside a sentence of either
// direction and draw nothing: left-to-right embedding ... pop directional
// formatting. (Isolates would do the same, but some text renderers draw
// them as boxes.)
inline constexpr char16_t kLeftToRightEmbedding = u'\u202A';
inline constexpr char16_t kPopDirectionalFormatting = u'\u202C';
inline constexpr char16_t kEllipsis = u'\u2026';

// A label of the window description: transparent, fixed size, with the Tag
// that the status protocol and the drag areas read. Its text runs in the
// label's direction (a right-to-left language mirrors the alignment too); a
// text wider than the label is shortened with "…". The toolkit draws
// ShownText in the label's font, colour, alignment and direction.
class TLabel : public skin::Control {
 public:
  const std::u16string& Caption() const { return caption_; }
  // The caption's last pathLength characters are a file path as the manifest
  // writes it: shown with "/" between folders, kept left-to-right inside a
  // right-to-left sentence, and shortened in the middle when it does not fit.
  void SetCaption(const std::u16string& caption, std::size_t pathLength = 0);
  std::size_t PathLength() const { return pathLength_; }
  // What the label draws: the caption as described above, at its width.
  std::u16string ShownText(const TextMeasure& measure) const;

  const LabelFont& Font() const { return font_; }
  void SetFont(const LabelFont& font);
  std::uint32_t Colour() const { return colour_; }  // 0xRRGGBB
  void SetColour(std::uint32_t colour);
  // Right-aligned in its own direction (a right-to-left label then starts
  // at the left).
  bool RightAligned() const { return rightAligned_; }
  void SetRightAligned(bool right);
  bool RightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool rightToLeft);
  // Whether the text starts at the label's right edge: right-aligned in one
  // direction or the other, but not both.
  bool StartsAtTheRight() const { return rightAligned_ != rightToLeft_; }

  // Runs after each change of the caption's text.
  void SetOnCaptionChanged(std::function<void(const std::u16string&)> handler) {
    onCaptionChanged_ = std::move(handler);
  }

 private:
  std::u16string caption_;
  std::size_t pathLength_ = 0;
  LabelFont font_;
  std::uint32_t colour_ = 0;
  bool rightAligned_ = false;
  bool rightToLeft_ = false;
  std::function<void(const std::u16string&)> onCaptionChanged_;
};

// The text shortened to fit `room` pixels: the end replaced by "…", or for
// ElideMiddle the middle, keeping as much of both ends as fits. A text that
// fits comes back as it is; when not even "…" fits, "…" alone.
std::u16string ElideRight(std::u16string_view text, int room, const TextMeasure& measure);
std::u16string ElideMiddle(std::u16string_view text, int room, const TextMeasure& measure);
