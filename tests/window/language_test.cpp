// Applying a language: texts, label faces and the per-language pictures of
// Start and Full check, and the switch that carries the status over.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include "skin/rgba_image.h"
#include "support/message_recorder.h"
#include "window/label_fonts.h"
#include "window/launcher_forms.h"
#include "window/qt/control_widgets.h"

namespace {

QString Text(int stringId) {
  return QString::fromStdU16String(platform::ResourceArchive::Own().LoadString(stringId));
}

bool SamePixels(const skin::PngImage& a, const skin::PngImage& b) {
  const skin::RgbaImage& x = a.Pixels();
  const skin::RgbaImage& y = b.Pixels();
  if (x.Width() != y.Width() || x.Height() != y.Height()) return false;
  for (int row = 0; row < x.Height(); ++row) {
    if (!std::equal(x.Row(row), x.Row(row) + x.Stride(), y.Row(row))) return false;
  }
  return true;
}

skin::PngImage PackImage(int id) {
  skin::TPngPack pack;
  pack.Load(platform::ResourceArchive::Own(), 1u);
  skin::PngImage image;
  pack.GetImage(id, image);
  return image;
}

class LanguageSwitch : public testing::Test {
 protected:
  LanguageSwitch() {
    forms.Start();
    forms.WaitForWorker();  // the unreachable server's report ends the run
  }

  void SwitchToSecondLanguage() {
    forms.interactive().LanguageBtnClick(*forms.controls().secondlangBtn);
  }

  MessageRecorder messages;
  LauncherForms forms{SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"}};
};

TEST_F(LanguageSwitch, StartUpAppliesTheFirstBlockWithTheCatalogueFace) {
  MainFormControls& c = forms.controls();
  EXPECT_EQ(forms.interactive().LanguageBase(), 0);
  EXPECT_EQ(c.fileProgress->Caption(), u"File Progress");
  EXPECT_EQ(c.totalProgress->Caption(), u"Total Progress");
  const std::u16string face = Text(0).section('|', 1).toStdU16String();
  for (TLabel* label : c.CatalogueFaceLabels()) {
    EXPECT_EQ(label->Font().families, LabelFamilies(face));
  }
  // The catalogue's font and the labels' figures and Arabic face are
  // registered, so the faces are really there.
  for (const std::u16string& family : LabelFamilies(face)) {
    EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromStdU16String(family)))
        << QString::fromStdU16String(family).toStdString();
  }
}

TEST_F(LanguageSwitch, ANumberedStatusShowsTheSameTextOfTheNewBlock) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(7);
  c.lblStatus->SetCaption(Text(7).toStdU16String());
  SwitchToSecondLanguage();
  EXPECT_EQ(forms.interactive().LanguageBase(), 100);
  EXPECT_EQ(c.lblStatus->Caption(), Text(107).toStdU16String());
  EXPECT_EQ(c.fileProgress->Caption(), Text(111).toStdU16String());
}

TEST_F(LanguageSwitch, AStatusWithAPathKeepsThePathInTheNewLanguage) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(-4);
  c.lblStatus->SetCaption((Text(4) + "maps\\valley.map").toStdU16String());
  SwitchToSecondLanguage();
  // Text 104 is "تحميل %s": the path takes the place of the marker.
  EXPECT_EQ(c.lblStatus->Caption(), u"تحميل maps\\valley.map");
}

TEST_F(LanguageSwitch, StatusTagZeroKeepsTheStatusTextAndTheFaces) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(0);
  c.lblStatus->SetCaption(u"kept as it is");
  for (TLabel* label : c.CatalogueFaceLabels()) {
    LabelFont font = label->Font();
    font.families = {u"Serif"};
    label->SetFont(font);
  }
  SwitchToSecondLanguage();
  EXPECT_EQ(c.lblStatus->Caption(), u"kept as it is");
  for (TLabel* label : c.CatalogueFaceLabels()) {
    EXPECT_EQ(label->Font().families, std::vector<std::u16string>{u"Serif"});
  }
  EXPECT_EQ(c.totalProgress->Caption(), Text(112).toStdU16String());
}

TEST_F(LanguageSwitch, ButtonPicturesComeFromTheNewBlockAndShowPerState) {
  MainFormControls& c = forms.controls();
  c.FullCheckBtn->SetEnabled(false);
  SwitchToSecondLanguage();
  EXPECT_TRUE(SamePixels(c.FullCheckBtn->Picture(), PackImage(150)));
  EXPECT_TRUE(SamePixels(c.FullCheckBtn->OverPict().Image(), PackImage(152)));
  c.FullCheckBtn->SetEnabled(true);
  EXPECT_TRUE(SamePixels(c.FullCheckBtn->Picture(), PackImage(151)));
  EXPECT_TRUE(SamePixels(c.StartBtn->DisPict().Image(), PackImage(153)));
}

TEST_F(LanguageSwitch, ArabicRunsRightToLeftInAFaceThatHasItsLetters) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(-4);
  c.lblStatus->SetCaption((Text(4) + "maps\\valley.map").toStdU16String(), 15);
  for (TLabel* label : c.WordLabels()) EXPECT_FALSE(label->RightToLeft());
  SwitchToSecondLanguage();

  for (TLabel* label : c.WordLabels()) EXPECT_TRUE(label->RightToLeft());
  // The amount and speed lines are numbers: they keep their direction.
  EXPECT_FALSE(c.speedStatus->RightToLeft());
  EXPECT_FALSE(c.downloadStatus->RightToLeft());
  // The path stays one left-to-right run inside the Arabic sentence: it is
  // wrapped in a left-to-right embedding (U+202A) and its pop (U+202C).
  const LabelWidget& status = forms.WidgetOf<LabelWidget>(*c.lblStatus);
  const QString shown = QString::fromStdU16String(status.ShownText());
  EXPECT_EQ(shown.toStdU16String(), u"تحميل \u202Amaps/valley.map\u202C");
  EXPECT_TRUE(shown.isRightToLeft());

  // Drawn from the right end of the label, every glyph inside it.
  c.lblStatus->SetTag(6);
  c.lblStatus->SetCaption(Text(106).toStdU16String());
  QImage drawn(status.size(), QImage::Format_RGB32);
  drawn.fill(Qt::black);
  forms.WidgetOf(*c.lblStatus).render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  QRect ink;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (drawn.pixel(x, y) != qRgb(0, 0, 0)) ink |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.right(), drawn.width() - 6);
  EXPECT_GT(ink.left(), drawn.width() / 2);
  // Not pushed down and cut off by a tall line: the hamza of "أ" reaches the
  // top and the words end above the bottom.
  EXPECT_LE(ink.top(), 2);
  EXPECT_LT(ink.bottom(), drawn.height() - 1);

  // Every Arabic letter of the catalogue's texts is in the embedded face the
  // labels fall back to (not in some font of this machine).
  EXPECT_EQ(c.lblStatus->Font().families.back(), ArabicFamily());
  const auto file =
      platform::ResourceArchive::Own().Find(platform::ResourceType::RcData, ArabicFamily());
  ASSERT_TRUE(file);
  const QRawFont arabicFace(QByteArray(file->data(), static_cast<qsizetype>(file->size())), 15);
  ASSERT_TRUE(arabicFace.isValid());
  int letters = 0;
  for (int id = 101; id <= 112; ++id) {
    for (const QChar letter : Text(id)) {
      if (letter.script() != QChar::Script_Arabic) continue;
      ++letters;
      EXPECT_TRUE(arabicFace.supportsCharacter(letter)) << id << " " << int{letter.unicode()};
    }
  }
  EXPECT_GT(letters, 50);
}

TEST_F(LanguageSwitch, DigitsAreLiningFiguresAsTallAsCapitals) {
  // Old-style figures reach only the height of small letters ("12" reads
  // like "ız"); lining ones stand as tall as capitals.
  QFont font = forms.WidgetOf<LabelWidget>(*forms.controls().speedStatus).LabelFont();
  font.setPixelSize(60);
  const QFontMetrics metrics(font);
  const int capital = metrics.tightBoundingRect("H").top();
  const int small = metrics.tightBoundingRect("x").top();
  ASSERT_LT(capital + 10, small) << "capitals should stand well above small letters";
  for (const char* digit : {"0", "1", "2", "5", "8"}) {
    EXPECT_NEAR(metrics.tightBoundingRect(digit).top(), capital, 3) << digit;
  }
}

TEST_F(LanguageSwitch, TheButtonOfTheActiveLanguageDoesNothing) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(7);
  c.lblStatus->SetCaption(u"not reloaded");
  forms.interactive().LanguageBtnClick(*c.engBtn);
  EXPECT_EQ(c.lblStatus->Caption(), u"not reloaded");
}

}  // namespace
