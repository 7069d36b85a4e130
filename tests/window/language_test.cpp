// Applying a language: texts, label faces and the per-language pictures of
// Start and Full check, and the switch that carries the status over.
#include <gtest/gtest.h>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include "support/message_recorder.h"
#include "window/label_fonts.h"
#include "window/launcher_forms.h"

namespace {

QString Text(int stringId) {
  return QString::fromStdU16String(platform::ResourceArchive::Own().LoadString(stringId));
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
  EXPECT_EQ(c.fileProgress->Caption(), "File Progress");
  EXPECT_EQ(c.totalProgress->Caption(), "Total Progress");
  const QString face = Text(0).section('|', 1);
  for (TLabel* label : c.CatalogueFaceLabels()) {
    EXPECT_EQ(label->font().families(), LabelFamilies(face));
  }
  // The catalogue's font and the labels' figures and Arabic face are
  // registered, so the faces are really there.
  for (const QString& family : LabelFamilies(face)) {
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
  }
}

TEST_F(LanguageSwitch, ANumberedStatusShowsTheSameTextOfTheNewBlock) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(7);
  c.lblStatus->SetCaption(Text(7));
  SwitchToSecondLanguage();
  EXPECT_EQ(forms.interactive().LanguageBase(), 100);
  EXPECT_EQ(c.lblStatus->Caption(), Text(107));
  EXPECT_EQ(c.fileProgress->Caption(), Text(111));
}

TEST_F(LanguageSwitch, AStatusWithAPathKeepsThePathInTheNewLanguage) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(-4);
  c.lblStatus->SetCaption(Text(4) + "maps\\valley.map");
  SwitchToSecondLanguage();
  // Text 104 is "تحميل %s": the path takes the place of the marker.
  EXPECT_EQ(c.lblStatus->Caption().toStdU16String(), u"تحميل maps\\valley.map");
}

TEST_F(LanguageSwitch, StatusTagZeroKeepsTheStatusTextAndTheFaces) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(0);
  c.lblStatus->SetCaption("kept as it is");
  for (TLabel* label : c.CatalogueFaceLabels()) {
    QFont font = label->font();
    font.setFamily("Serif");
    label->setFont(font);
  }
  SwitchToSecondLanguage();
  EXPECT_EQ(c.lblStatus->Caption(), "kept as it is");
  for (TLabel* label : c.CatalogueFaceLabels()) EXPECT_EQ(label->font().family(), "Serif");
  EXPECT_EQ(c.totalProgress->Caption(), Text(112));
}

TEST_F(LanguageSwitch, ButtonPicturesComeFromTheNewBlockAndShowPerState) {
  MainFormControls& c = forms.controls();
  c.FullCheckBtn->SetEnabled(false);
  SwitchToSecondLanguage();
  EXPECT_EQ(c.FullCheckBtn->Picture().Pixels(), PackImage(150).Pixels());
  EXPECT_EQ(c.FullCheckBtn->OverPict().Image().Pixels(), PackImage(152).Pixels());
  c.FullCheckBtn->SetEnabled(true);
  EXPECT_EQ(c.FullCheckBtn->Picture().Pixels(), PackImage(151).Pixels());
  EXPECT_EQ(c.StartBtn->DisPict().Image().Pixels(), PackImage(153).Pixels());
}

TEST_F(LanguageSwitch, ArabicRunsRightToLeftInAFaceThatHasItsLetters) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(-4);
  c.lblStatus->SetCaption(Text(4) + "maps\\valley.map", 15);
  for (TLabel* label : c.WordLabels()) EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight);
  SwitchToSecondLanguage();

  for (TLabel* label : c.WordLabels()) EXPECT_EQ(label->layoutDirection(), Qt::RightToLeft);
  // The amount and speed lines are numbers: they keep their direction.
  EXPECT_EQ(c.speedStatus->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(c.downloadStatus->layoutDirection(), Qt::LeftToRight);
  // The path stays one left-to-right run inside the Arabic sentence: it is
  // wrapped in a left-to-right isolate (U+2066) and its pop (U+2069).
  const QString shown = c.lblStatus->ShownText();
  EXPECT_EQ(shown.toStdU16String(), u"تحميل \u2066maps/valley.map\u2069");
  EXPECT_TRUE(shown.isRightToLeft());

  // Drawn from the right end of the label, every glyph inside it.
  c.lblStatus->SetTag(6);
  c.lblStatus->SetCaption(Text(106));
  QImage drawn(c.lblStatus->size(), QImage::Format_RGB32);
  drawn.fill(Qt::black);
  c.lblStatus->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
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
  EXPECT_EQ(c.lblStatus->font().families().back(), ArabicFamily());
  const auto file = platform::ResourceArchive::Own().Find(platform::ResourceType::RcData,
                                                          ArabicFamily().toStdU16String());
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
  QFont font = forms.controls().speedStatus->font();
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
  c.lblStatus->SetCaption("not reloaded");
  forms.interactive().LanguageBtnClick(*c.engBtn);
  EXPECT_EQ(c.lblStatus->Caption(), "not reloaded");
}

}  // namespace
