// The committed fonts and the formatting characters (zero-width space and
// joiners, direction marks, embeddings and overrides, isolates, the byte
// order mark): they steer the text engine and are never drawn.
#include <gtest/gtest.h>
#include <QPainterPath>
#include <QRawFont>
#include <array>
#include <filesystem>
#include <utility>

namespace {

const std::filesystem::path kFonts =
    std::filesystem::path(LAUNCHER_SOURCE_DIR) / "resources" / "fonts";

constexpr std::array<std::pair<char16_t, char16_t>, 4> kFormatting{
    {{0x200B, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF}}};

QRawFont Font(const std::filesystem::path& file) {
  return QRawFont(QString::fromStdString(file.string()), 20);
}

TEST(SkinFont, NoFontGivesAFormattingCharacterAGlyphThatShows) {
  int mapped = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFonts)) {
    if (entry.path().extension() != ".ttf") continue;
    const QRawFont font = Font(entry.path());
    ASSERT_TRUE(font.isValid()) << entry.path();
    for (const auto& [first, last] : kFormatting) {
      for (char16_t code = first; code <= last; ++code) {
        const QList<quint32> glyph = font.glyphIndexesForString(QString(QChar(code)));
        if (glyph[0] == 0) continue;  // not mapped
        ++mapped;
        SCOPED_TRACE(testing::Message()
                     << entry.path().filename() << " U+" << std::hex << int{code});
        EXPECT_TRUE(font.pathForGlyph(glyph[0]).isEmpty());
        EXPECT_EQ(font.advancesForGlyphIndexes(glyph)[0].x(), 0);
      }
    }
  }
  EXPECT_GT(mapped, 0);
}

TEST(SkinFont, TheTitleFaceMapsEveryFormattingCharacter) {
  // The labels take a character from the figures when they have it, and
  // from the title face next. Shaped with the figures, which have no space
  // glyph to hide it behind, a formatting character costs the line glyphs:
  // the title face must take every one.
  const QRawFont title = Font(kFonts / "TarnwickSerif-Bold.ttf");
  for (const auto& [first, last] : kFormatting) {
    for (char16_t code = first; code <= last; ++code) {
      EXPECT_TRUE(title.supportsCharacter(QChar(code))) << "U+" << std::hex << int{code};
    }
  }
}

}  // namespace
