// The committed skin pictures fit the controls that show them.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFontDatabase>
#include <QSize>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "skin/png_image.h"
#include "skin_pictures.h"
#include "support/temp_folder.h"

namespace {

// LAUNCHER_SOURCE_DIR must be defined by the build; the pictures are read straight from the source
// tree.
const std::filesystem::path kResources = std::filesystem::path(LAUNCHER_SOURCE_DIR) / "resources";
const std::filesystem::path kSkin = kResources / "skin";
constexpr int kStartFrames = 48;
constexpr QSize kStartSize(293, 85);

// The words of each line that is not blank or a comment.
std::vector<std::vector<std::string>> ListLines(const std::filesystem::path& file) {
  // A file that cannot be opened gives no lines. The test that reads the lists still fails then,
  // because the names and ids it expects are missing.
  std::ifstream in(file);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    // Words are split at blank space, so a file name with a blank in it would count as two words.
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    // The test for an empty line must come first, since parts[0] does not exist there.
    if (!parts.empty() && parts[0][0] != '#') lines.push_back(parts);
  }
  return lines;
}

QSize SizeOf(const std::filesystem::path& file) {
  const skin::PngImage image = skin::PngImage::ReadFile(file);
  return QSize(image.Width(), image.Height());
}

// Rebuilds the frames of a strip: frame 0 as stored, every later frame as
// the previous one with the stored block XOR-ed into its colour bytes.
std::vector<QImage> Frames(const QImage& strip, int height) {
  std::vector<QImage> frames{strip.copy(0, 0, strip.width(), height)};
  // The strip's height must be a multiple of the frame height, as rows k · height + y are read for
  // the whole block. With 4080 rows and frames of 85, k runs from 1 to 47, which makes 48 frames
  // with the first.
  for (int k = 1; k * height < strip.height(); ++k) {
    QImage frame = frames.back().copy();
    for (int y = 0; y < height; ++y) {
      uchar* out = frame.scanLine(y);
      const uchar* stored = strip.constScanLine(k * height + y);
      // Pixels are four bytes, red, green, blue and alpha. The inner loop stops before alpha, so
      // every frame keeps the alpha of frame 0, and checking that frame's alpha is enough for the
      // whole animation.
      for (int x = 0; x < 4 * strip.width(); x += 4)
        for (int c = 0; c < 3; ++c) out[x + c] ^= stored[x + c];
    }
    frames.push_back(frame);
  }
  return frames;
}

TEST(SkinArt, EveryListedPictureHasTheSizeOfItsControl) {
  // The link buttons are one even column.
  const std::map<std::string, QSize> buttons = {
      {"CLOSEBTN", {22, 22}},     {"MINBTN", {9, 9}},        {"WEBSITEBTN", {56, 24}},
      {"DISCORDBTN", {56, 24}},   {"FACEBOOKBTN", {56, 24}}, {"INSTAGRAMBTN", {56, 24}},
      {"YOUTUBEBTN", {56, 24}},   {"ACCOUNTBTN", {56, 24}},  {"ENGBTN", {19, 12}},
      {"SECONDLANGBTN", {19, 12}}};
  std::map<std::string, QSize> expected = {
      {"FILEBAR_BACKGROUND", {661, 18}},  {"FILEBAR_BAR", {661, 18}},
      {"TOTALBAR_BACKGROUND", {531, 21}}, {"TOTALBAR_BAR", {531, 21}},
      {"TOTALBAR_DECORATION", {531, 21}}, {"ICON", {256, 256}}};
  // Each button has four pictures, one per state, all of the button's size.
  for (const auto& [button, size] : buttons)
    for (const char* state : {"_UP", "_OVER", "_DOWN", "_DIS"}) expected[button + state] = size;

  // Collects the names found in the list, so that an expected picture that is not listed fails as
  // well as a listed one with the wrong size.
  std::set<std::string> seen;
  for (const auto& line : ListLines(kResources / "resources.list")) {
    // Skips resources that are not skin pictures. Checking for three words first makes line[1] and
    // line[2] valid.
    if (line.size() != 3 || line[0] != "RCDATA" || !line[2].starts_with("skin/")) continue;
    SCOPED_TRACE(line[1]);
    seen.insert(line[1]);
    const QSize size = SizeOf(kResources / line[2]);
    // A peak may have any width, but must not be higher than its bar: 18 rows for the file bar, 21
    // for the total bar.
    if (line[1].ends_with("_PEAK")) {
      EXPECT_LE(size.height(), line[1] == "FILEBAR_PEAK" ? 18 : 21);  // a glow on the bar
    } else {
      // Has to stop the test for an unknown name, because at() would throw on it.
      ASSERT_TRUE(expected.contains(line[1]));
      EXPECT_EQ(size, expected.at(line[1]));
    }
  }
  for (const auto& [name, size] : expected) EXPECT_TRUE(seen.contains(name)) << name;
  EXPECT_TRUE(seen.contains("FILEBAR_PEAK") && seen.contains("TOTALBAR_PEAK"));

  std::map<int, QSize> pack;
  for (const auto& line : ListLines(kSkin / "pack.list")) {
    // Must be an ASSERT, since the next line reads both words. std::stoi throws if the first is no
    // number.
    ASSERT_EQ(line.size(), 2u);
    pack[std::stoi(line[0])] = SizeOf(kSkin / line[1]);
  }
  // A strip holds its 48 frames one below the other, so it is 85 · 48 = 4080 pixels high.
  const QSize fullCheck(152, 23), startStrip(293, 85 * kStartFrames);
  const std::map<int, QSize> packSizes = {
      {-1, {1000, 720}}, {50, fullCheck},   {51, fullCheck},  {52, fullCheck},  {53, kStartSize},
      {54, startStrip},  {55, startStrip},  {150, fullCheck}, {151, fullCheck}, {152, fullCheck},
      {153, kStartSize}, {154, startStrip}, {155, startStrip}};
  // Comparing whole maps catches a missing id, an extra id and a wrong size at once.
  EXPECT_EQ(pack, packSizes);
}

TEST(SkinArt, BackgroundIsTranslucentWithClearCorners) {
  const skin::PngImage background = skin::PngImage::ReadFile(kSkin / "background.png");
  ASSERT_EQ(QSize(background.Width(), background.Height()), QSize(1000, 720));
  EXPECT_EQ(background.TransparencyMode(), skin::Transparency::Partial);
  for (const QPoint corner : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 719), QPoint(999, 719)})
    EXPECT_EQ(PixelAt(background.Pixels(), corner.x(), corner.y()).alpha(), 0)
        << corner.x() << "," << corner.y();
  // Under the status line the panel is solid, so light text stays readable.
  EXPECT_EQ(PixelAt(background.Pixels(), 400, 512).alpha(), 255);
}

TEST(SkinArt, StartStripsRebuildIntoAnAnimationClearWhereTheBarOverlaps) {
  for (const char* file : {"en/start_normal.png", "ar/start_normal.png", "en/start_hover.png"}) {
    SCOPED_TRACE(file);
    const skin::PngImage strip = skin::PngImage::ReadFile(kSkin / file);
    const std::vector<QImage> frames = Frames(QImageOf(strip.Pixels()), kStartSize.height());
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kStartFrames));
    // Frames with the same bytes fall together in the set. A row is 293 · 4 bytes without padding,
    // so only pixels are compared.
    std::set<QByteArray> distinct;
    for (const QImage& frame : frames)
      distinct.insert(
          QByteArray(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes()));
    // More than 24 of the 48 frames must differ, so some may repeat but a still picture fails.
    EXPECT_GT(distinct.size(), kStartFrames / 2u);
    // The total bar covers the button's left end (window x 624..657).
    for (int y = 0; y < kStartSize.height(); ++y)
      for (int x = 0; x <= 657 - 624; ++x)
        ASSERT_EQ(frames[0].pixelColor(x, y).alpha(), 0) << x << "," << y;
  }
}

TEST(SkinArt, TitleFontCarriesTheCatalogueFamilyName) {
  const std::string bytes = ReadFileBytes(kResources / "fonts" / "TarnwickSerif-Bold.ttf");
  // If Qt cannot load the font the id is −1, which has no families, so the comparison below fails.
  const int id = QFontDatabase::addApplicationFontFromData(
      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{"TarnwickSerif-Bold"});
  // The font database belongs to the whole process; removing the font keeps it out of later tests.
  QFontDatabase::removeApplicationFont(id);
}

}  // namespace
