/*
 * Holds a label's caption and look, and works out the text that fits its width. Setters store the
 * new value and notify the control's listeners; ShownText then shortens the caption through
 * ElideRight, or only its path part through ElideMiddle. Both try candidate lengths by binary
 * search, measuring each with the caller's TextMeasure.
 */
#include "window/label.h"

#include <algorithm>

namespace {

// A cut inside a surrogate pair moves to the pair's start.
std::size_t CharacterStart(std::u16string_view text, std::size_t at) {
  if (at > 0 && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF) return at - 1;
  return at;
}

// The largest n in [0, most] for which fits(n) holds, fits being true for 0
// and monotonic: a binary search over the kept length.
template <typename Fits>
std::size_t LongestFitting(std::size_t most, Fits fits) {
  std::size_t low = 0;
  std::size_t high = most;
  while (low < high) {
    // Rounds up so that the range always shrinks: for low 4 and high 5 it tries 5, while rounding
    // down would try 4 again and never end.
    const std::size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace

std::u16string ElideRight(std::u16string_view text, int room, const TextMeasure& measure) {
  if (measure(text) <= room) return std::u16string(text);
  const auto shortened = [&](std::size_t kept) {
    std::u16string result(text.substr(0, CharacterStart(text, kept)));
    result += kEllipsis;
    return result;
  };
  // Each candidate is measured with its ellipsis. Keeping 0 characters is never tested, so the
  // ellipsis alone is the result when nothing longer fits.
  return shortened(LongestFitting(
      text.size(), [&](std::size_t kept) { return measure(shortened(kept)) <= room; }));
}

std::u16string ElideMiddle(std::u16string_view text, int room, const TextMeasure& measure) {
  if (measure(text) <= room) return std::u16string(text);
  // Keeps `kept` characters: the larger half from the start.
  const auto shortened = [&](std::size_t kept) {
    // Keeping 5 of 10 characters takes the first 3 and, from index 8, the last 2.
    const std::size_t head = CharacterStart(text, (kept + 1) / 2);
    const std::size_t tail = CharacterStart(text, text.size() - kept / 2);
    std::u16string result(text.substr(0, head));
    result += kEllipsis;
    result += text.substr(std::max(tail, head));
    return result;
  };
  return shortened(LongestFitting(
      text.size(), [&](std::size_t kept) { return measure(shortened(kept)) <= room; }));
}

void TLabel::SetCaption(const std::u16string& caption, std::size_t pathLength) {
  // Keeps the subtraction in ShownText from wrapping below zero when the given length exceeds the
  // caption.
  pathLength = std::min(pathLength, caption.size());
  // The path length counts as a change too, because the same caption is drawn differently with
  // another one.
  if (caption == caption_ && pathLength == pathLength_) return;
  const bool changed = caption != caption_;
  caption_ = caption;
  pathLength_ = pathLength;
  Notify(skin::ControlChange::Look);
  // Runs last, so the handler finds the label already updated. A change of path length alone does
  // not call it.
  if (changed && onCaptionChanged_) onCaptionChanged_(caption_);
}

std::u16string TLabel::ShownText(const TextMeasure& measure) const {
  if (pathLength_ == 0) return ElideRight(caption_, Width(), measure);
  const std::u16string sentence = caption_.substr(0, caption_.size() - pathLength_);
  std::u16string path = caption_.substr(caption_.size() - pathLength_);
  std::replace(path.begin(), path.end(), u'\\', u'/');
  // The sentence is never shortened, and the path gets what it leaves: a width of 541 and a
  // sentence of 100 leave 441. A sentence wider than the label leaves 0.
  const int room = std::max(Width() - measure(sentence), 0);
  return sentence + kLeftToRightEmbedding + ElideMiddle(path, room, measure) +
         kPopDirectionalFormatting;
}

void TLabel::SetFont(const LabelFont& font) {
  if (font == font_) return;
  font_ = font;
  Notify(skin::ControlChange::Look);
}

void TLabel::SetColour(std::uint32_t colour) {
  // Notifies even when the colour stays the same, unlike SetFont.
  colour_ = colour;
  Notify(skin::ControlChange::Look);
}

void TLabel::SetRightAligned(bool right) {
  rightAligned_ = right;
  Notify(skin::ControlChange::Look);
}

void TLabel::SetRightToLeft(bool rightToLeft) {
  if (rightToLeft == rightToLeft_) return;
  rightToLeft_ = rightToLeft;
  Notify(skin::ControlChange::Look);
}
