#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <usp10.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "skin/pixel_mask.h"
#include "window/label.h"

// A label's font on Win32: a GDI font for each of its families, and one line
// of text laid out in them with Uniscribe. Each character is drawn from the
// first family that has a glyph for it (the lining figures' face for
// digits, the catalogue's face for the rest of its script, the Arabic face
// for Arabic), as Qt picks them; the line runs in the label's direction with
// the bidirectional algorithm, Arabic shaped, all runs on one baseline below
// the tallest face used. The faces must be registered before the first
// LabelFace names them. Main thread only.
class LabelFace {
 public:
  explicit LabelFace(const LabelFont& font);
  ~LabelFace();
  LabelFace(const LabelFace&) = delete;
  LabelFace& operator=(const LabelFace&) = delete;

  const LabelFont& Font() const { return font_; }

  // The line's width in pixels. `dc` is any device context of the screen's
  // kind; its selected font is put back.
  int Width(HDC dc, std::u16string_view text, bool rightToLeft);
  // Draws the line at the top of `box`, from its right edge when
  // startsAtTheRight, in the colour (0xRRGGBB) over what is there; only the
  // pixels inside `clip` are touched.
  void Draw(HDC dc, std::u16string_view text, bool rightToLeft, const skin::Rect& box,
            const skin::Rect& clip, bool startsAtTheRight, std::uint32_t colour);

 private:
  struct Family {
    HFONT font = nullptr;
    SCRIPT_CACHE cache = nullptr;
    double ascent = 0;
  };
  // A piece of one Uniscribe item drawn from one family, shaped.
  struct Run {
    SCRIPT_ANALYSIS analysis{};
    std::size_t family = 0;
    std::vector<WORD> glyphs;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    int width = 0;
  };

  // The runs of the line in logical order.
  std::vector<Run> Layout(HDC dc, std::u16string_view text, bool rightToLeft);
  // For each character, the family that draws it.
  std::vector<std::size_t> FamilyOfEachCharacter(HDC dc, std::u16string_view text);
  void Shape(HDC dc, std::u16string_view piece, Run& run);
  // Shapes `piece` into the run's glyphs and their attributes; gives the
  // glyph of each character's cluster.
  std::vector<WORD> ShapeGlyphs(HDC dc, std::u16string_view piece, Run& run,
                                std::vector<SCRIPT_VISATTR>& attributes);

  LabelFont font_;
  std::vector<Family> families_;
};
