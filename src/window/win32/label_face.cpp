#include "window/win32/label_face.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>

#include "window/win32/last_error.h"

namespace {

// UTF-16 as the wide-character calls take it (wchar_t is 16 bits here).
const wchar_t* Wide(std::u16string_view text) {
  return reinterpret_cast<const wchar_t*>(text.data());
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The invisible formatting characters: zero-width spaces and joiners,
// direction marks, embeddings, overrides and isolates, the word joiner.
bool IsFormatCharacter(char16_t unit) {
  return (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x202A && unit <= 0x202E) ||
         (unit >= 0x2060 && unit <= 0x2069) || unit == 0xFEFF;
}

// The alef with a hamza above (أ) or below (إ).
constexpr char16_t kHamzaAbove = 0x0623;
constexpr char16_t kHamzaBelow = 0x0625;
constexpr char16_t kAlef = 0x0627;

bool IsHamzaAlef(char16_t unit) {
  return unit == kHamzaAbove || unit == kHamzaBelow;
}

// After shaping with a bare alef for each hamza alef of `piece`, puts the
// hamza alef's glyph of the same form (isolated or final, the only ones an
// alef has) in place of the alef's. False, with `glyphs` half changed, when
// the face lacks one of these forms or an alef came out as something else
// (in a ligature with a lam, say).
bool PutHamzaBack(HDC dc, std::u16string_view piece, const std::vector<WORD>& clusters,
                  std::vector<WORD>& glyphs) {
  // Isolated and final: the alef's, then those of أ, then those of إ.
  constexpr wchar_t kForms[] = L"\u0627\uFE8E\u0623\uFE84\u0625\uFE88";
  constexpr int kFormCount = 6;
  WORD forms[kFormCount];
  if (GetGlyphIndicesW(dc, kForms, kFormCount, forms, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
      std::ranges::find(forms, WORD{0xFFFF}) != std::end(forms)) {
    return false;
  }
  for (std::size_t at = 0; at < piece.size(); ++at) {
    if (!IsHamzaAlef(piece[at])) continue;
    if (clusters[at] >= glyphs.size()) return false;
    WORD& glyph = glyphs[clusters[at]];
    const int form = glyph == forms[0] ? 0 : glyph == forms[1] ? 1 : -1;
    if (form < 0) return false;
    glyph = forms[(piece[at] == kHamzaAbove ? 2 : 4) + form];
  }
  return true;
}

// Whether Uniscribe's script draws its characters as invisible controls.
bool IsControlScript(WORD script) {
  const SCRIPT_PROPERTIES** properties = nullptr;
  int count = 0;
  if (FAILED(ScriptGetProperties(&properties, &count)) || script >= count) return false;
  return properties[script]->fControl != 0;
}

// The font of one family at the label's size and slant, drawn with
// grey-scale antialiasing as Qt draws on the X server.
HFONT CreateFamilyFont(const std::u16string& family, const LabelFont& font) {
  LOGFONTW description{};
  description.lfHeight = -font.pixelSize;
  // The face's own weight: the registered faces come in one weight each.
  description.lfWeight = FW_DONTCARE;
  description.lfItalic = font.italic ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_TT_PRECIS;
  description.lfQuality = ANTIALIASED_QUALITY;
  const std::size_t length = std::min<std::size_t>(family.size(), LF_FACESIZE - 1);
  std::wmemcpy(description.lfFaceName, Wide(family), length);
  const HFONT handle = CreateFontIndirectW(&description);
  if (!handle) ThrowLastError("CreateFontIndirectW");
  return handle;
}

std::uint32_t TableTag(const char (&name)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3])) << 24;
}

// A big-endian 16-bit field of one of the font's tables; nullopt when the
// font has no such table.
std::optional<int> FontField(HDC dc, const char (&table)[5], DWORD offset, bool isSigned) {
  unsigned char bytes[2];
  if (GetFontData(dc, TableTag(table), offset, bytes, 2) != 2) return std::nullopt;
  const int value = bytes[0] << 8 | bytes[1];
  return isSigned && value >= 0x8000 ? value - 0x10000 : value;
}

// The face's ascent in pixels as Qt takes it, so that the baseline lies
// where it does on Linux: the typographic ascender where the face asks for
// it (USE_TYPO_METRICS), else the horizontal header's; the ascent GDI gives
// (the Windows ascender) lies higher in many faces.
double AscentOf(HFONT font, int pixelSize) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  double ascent = metrics.tmAscent;
  const std::optional<int> unitsPerEm = FontField(dc, "head", 18, false);
  const std::optional<int> selection = FontField(dc, "OS/2", 62, false);
  constexpr int kUseTypoMetrics = 1 << 7;
  const std::optional<int> ascender = selection && (*selection & kUseTypoMetrics)
                                          ? FontField(dc, "OS/2", 68, true)
                                          : FontField(dc, "hhea", 4, true);
  if (unitsPerEm && *unitsPerEm > 0 && ascender) {
    ascent = static_cast<double>(*ascender) * pixelSize / *unitsPerEm;
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  return ascent;
}

// Puts the device context's font back when the layout is done.
class SelectedFont {
 public:
  explicit SelectedFont(HDC dc) : dc_(dc), previous_(GetCurrentObject(dc, OBJ_FONT)) {}
  ~SelectedFont() { SelectObject(dc_, previous_); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace

LabelFace::LabelFace(const LabelFont& font) : font_(font) {
  try {
    for (const std::u16string& name : font.families) {
      Family family;
      family.font = CreateFamilyFont(name, font);
      families_.push_back(family);
      families_.back().ascent = AscentOf(family.font, font.pixelSize);
    }
  } catch (...) {
    for (Family& family : families_) DeleteObject(family.font);
    throw;
  }
}

LabelFace::~LabelFace() {
  for (Family& family : families_) {
    ScriptFreeCache(&family.cache);
    DeleteObject(family.font);
  }
}

int LabelFace::Width(HDC dc, std::u16string_view text, bool rightToLeft) {
  int width = 0;
  for (const Run& run : Layout(dc, text, rightToLeft)) width += run.width;
  return width;
}

void LabelFace::Draw(HDC dc, std::u16string_view text, bool rightToLeft, const skin::Rect& box,
                     const skin::Rect& clip, bool startsAtTheRight, std::uint32_t colour) {
  std::vector<Run> runs = Layout(dc, text, rightToLeft);
  if (runs.empty()) return;
  int width = 0;
  double ascent = 0;
  std::vector<BYTE> levels;
  for (const Run& run : runs) {
    width += run.width;
    ascent = std::max(ascent, families_[run.family].ascent);
    levels.push_back(static_cast<BYTE>(run.analysis.s.uBidiLevel));
  }
  std::vector<int> visualToLogical(runs.size());
  const HRESULT ordered =
      ScriptLayout(static_cast<int>(runs.size()), levels.data(), visualToLogical.data(), nullptr);
  if (FAILED(ordered)) ThrowResult("ScriptLayout", ordered);

  const SelectedFont restore(dc);
  const UINT previousAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
  const RECT drawn{clip.left, clip.top, clip.Right(), clip.Bottom()};
  int x = startsAtTheRight ? box.Right() - width : box.left;
  const int baseline = box.top + static_cast<int>(std::lround(ascent));
  for (const int index : visualToLogical) {
    Run& run = runs[static_cast<std::size_t>(index)];
    Family& family = families_[run.family];
    SelectObject(dc, family.font);
    ScriptTextOut(dc, &family.cache, x, baseline, ETO_CLIPPED, &drawn, &run.analysis, nullptr, 0,
                  run.glyphs.data(), static_cast<int>(run.glyphs.size()), run.advances.data(),
                  nullptr, run.offsets.data());
    x += run.width;
  }
  SetTextAlign(dc, previousAlign);
}

std::vector<LabelFace::Run> LabelFace::Layout(HDC dc, std::u16string_view text, bool rightToLeft) {
  std::vector<Run> runs;
  if (text.empty() || families_.empty()) return runs;
  const int length = static_cast<int>(text.size());
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = rightToLeft ? 1 : 0;
  // Uniscribe takes room for at least two items, whatever the text's length.
  std::vector<SCRIPT_ITEM> items(std::max<std::size_t>(text.size(), 2) + 1);
  int count = 0;
  HRESULT result;
  while ((result = ScriptItemize(Wide(text), length, static_cast<int>(items.size()) - 1, &control,
                                 &state, items.data(), &count)) == E_OUTOFMEMORY) {
    items.resize(items.size() * 2);
  }
  if (FAILED(result)) ThrowResult("ScriptItemize", result);

  const SelectedFont restore(dc);
  const std::vector<std::size_t> families = FamilyOfEachCharacter(dc, text);
  for (int item = 0; item < count; ++item) {
    const auto end = static_cast<std::size_t>(items[item + 1].iCharPos);
    for (auto at = static_cast<std::size_t>(items[item].iCharPos); at < end;) {
      const bool format = IsFormatCharacter(text[at]);
      std::size_t to = at + 1;
      while (to < end && families[to] == families[at] && IsFormatCharacter(text[to]) == format) {
        ++to;
      }
      Run run;
      run.analysis = items[item].a;
      run.family = families[at];
      // Wine puts the characters next to an embedding mark into the mark's
      // control item, which gives them no width: only the marks are
      // controls.
      if (!format && IsControlScript(run.analysis.eScript)) {
        run.analysis.eScript = SCRIPT_UNDEFINED;
      }
      Shape(dc, text.substr(at, to - at), run);
      runs.push_back(std::move(run));
      at = to;
    }
  }
  return runs;
}

std::vector<std::size_t> LabelFace::FamilyOfEachCharacter(HDC dc, std::u16string_view text) {
  // A character no family has comes from the catalogue's face (the second,
  // after the figures), which the system may substitute for.
  const std::size_t fallback = families_.size() > 1 ? 1 : 0;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> chosen(text.size(), kNone);
  std::vector<WORD> glyphs(text.size());
  for (std::size_t family = 0; family < families_.size(); ++family) {
    SelectObject(dc, families_[family].font);
    if (GetGlyphIndicesW(dc, Wide(text), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
      continue;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (chosen[at] == kNone && glyphs[at] != 0xFFFF) chosen[at] = family;
    }
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (chosen[at] == kNone) chosen[at] = fallback;
    // A pair of surrogates stays in one run.
    if (at > 0 && IsLowSurrogate(text[at])) chosen[at] = chosen[at - 1];
  }
  return chosen;
}

void LabelFace::Shape(HDC dc, std::u16string_view piece, Run& run) {
  Family& family = families_[run.family];
  SelectObject(dc, family.font);
  std::vector<SCRIPT_VISATTR> attributes;
  // The Arabic face's 'ccmp' splits أ and إ into an alef and a hamza mark
  // and joins the two again. Wine's Uniscribe joins them wrongly in a
  // right-to-left run: the loose hamza stays beside the joined letter, or
  // the letter on its other side is written twice ("أن" comes out as أنن),
  // and the loose hamza's raised place lifts the rest of its run out of the
  // label ("تبدأ" shows as a dot). So the piece is shaped with a bare alef
  // in their place, which 'ccmp' leaves alone and which joins as they do,
  // and each alef's glyph is then swapped for the hamza alef's of the same
  // form; where that cannot be done, the piece is shaped as it is.
  std::u16string bare(piece);
  std::ranges::replace_if(bare, IsHamzaAlef, kAlef);
  const bool swapped =
      bare != piece && PutHamzaBack(dc, piece, ShapeGlyphs(dc, bare, run, attributes), run.glyphs);
  if (!swapped) ShapeGlyphs(dc, piece, run, attributes);

  const int count = static_cast<int>(run.glyphs.size());
  run.advances.resize(run.glyphs.size());
  run.offsets.resize(run.glyphs.size());
  ABC abc{};
  const HRESULT placed = ScriptPlace(dc, &family.cache, run.glyphs.data(), count, attributes.data(),
                                     &run.analysis, run.advances.data(), run.offsets.data(), &abc);
  if (FAILED(placed)) ThrowResult("ScriptPlace", placed);
  run.width = static_cast<int>(abc.abcA + abc.abcB + abc.abcC);
}

std::vector<WORD> LabelFace::ShapeGlyphs(HDC dc, std::u16string_view piece, Run& run,
                                         std::vector<SCRIPT_VISATTR>& attributes) {
  Family& family = families_[run.family];
  const int length = static_cast<int>(piece.size());
  std::vector<WORD> clusters(piece.size());
  int most = length * 3 / 2 + 16;
  int count = 0;
  for (;;) {
    run.glyphs.resize(static_cast<std::size_t>(most));
    attributes.resize(static_cast<std::size_t>(most));
    const HRESULT result =
        ScriptShape(dc, &family.cache, Wide(piece), length, most, &run.analysis, run.glyphs.data(),
                    clusters.data(), attributes.data(), &count);
    if (result == E_OUTOFMEMORY) {
      most *= 2;
      continue;
    }
    // A script the face does not cover goes through unshaped, glyph by
    // glyph, as the face draws it.
    if (result == USP_E_SCRIPT_NOT_IN_FONT && run.analysis.eScript != SCRIPT_UNDEFINED) {
      run.analysis.eScript = SCRIPT_UNDEFINED;
      continue;
    }
    if (FAILED(result)) ThrowResult("ScriptShape", result);
    break;
  }
  run.glyphs.resize(static_cast<std::size_t>(count));
  attributes.resize(static_cast<std::size_t>(count));
  return clusters;
}
