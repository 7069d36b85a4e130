// What the labels draw: paths with "/" kept left-to-right by marks that draw
// nothing, long texts shortened with "…" to the label's width.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>

#include "support/message_recorder.h"
#include "window/form_window_controls.h"
#include "window/launcher_forms.h"
#include "window/picture_box.h"

namespace {

const QChar kIsolate(0x2066);  // left-to-right isolate
const QChar kPop(0x2069);      // pop directional isolate

class LabelText : public testing::Test {
 protected:
  LabelText() {
    label.resize(220, 20);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    label.setFont(font);
  }

  int Width(const QString& text) const { return label.fontMetrics().horizontalAdvance(text); }

  TLabel label;
};

// The label as the window draws it, on black.
QImage Drawn(TLabel& label) {
  QImage image(label.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The smallest rectangle that holds every pixel drawn.
QRect Ink(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(0, 0, 0)) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

QString Text(int stringId) {
  return QString::fromStdU16String(platform::ResourceArchive::Own().LoadString(stringId));
}

TEST_F(LabelText, APathThatFitsIsShownWholeWithSlashes) {
  label.SetCaption("Downloading maps\\valley.map", 15);
  EXPECT_EQ(label.ShownText(), QString("Downloading ") + kIsolate + "maps/valley.map" + kPop);
  EXPECT_EQ(label.Caption(), "Downloading maps\\valley.map");  // the manifest's own
}

TEST_F(LabelText, ALongPathLosesItsMiddleToTheLabelsWidth) {
  const QString path = "data\\maps\\the long valley of the northern kingdoms\\terrain.pak";
  for (const int width : {220, 300, 400}) {
    label.resize(width, 20);
    label.SetCaption("Downloading " + path, path.size());
    const QString shown = label.ShownText();
    ASSERT_TRUE(shown.startsWith(QString("Downloading ") + kIsolate)) << shown.toStdString();
    ASSERT_TRUE(shown.endsWith(kPop)) << shown.toStdString();
    const QString middle = shown.sliced(13).chopped(1);
    EXPECT_TRUE(middle.contains(QChar(0x2026))) << middle.toStdString();
    EXPECT_TRUE(middle.startsWith("data/")) << middle.toStdString();
    EXPECT_TRUE(middle.endsWith(".pak")) << middle.toStdString();
    EXPECT_FALSE(middle.contains('\\'));
    EXPECT_LE(Width(shown), width);
  }
}

TEST_F(LabelText, AnOtherTextTooWideEndsInAnEllipsisAndAShortOneIsKept) {
  label.resize(400, 20);
  label.SetCaption("Download complete, You may start the game");
  EXPECT_EQ(label.ShownText(), "Download complete, You may start the game");
  label.resize(120, 20);
  const QString shown = label.ShownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(QString("Download complete, You may start the game").startsWith(shown.chopped(1)));
  EXPECT_LE(Width(shown), 120);
}

TEST(StatusLabel, TheWorkersStatusOfAFileShowsItsPathWithSlashes) {
  MessageRecorder messages;
  LauncherForms forms(SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"});
  forms.Start();
  forms.WaitForWorker();
  MainFormControls& c = forms.controls();
  Texts texts;
  texts.LoadBlock(0,
                  [](std::uint32_t id) { return platform::ResourceArchive::Own().LoadString(id); });
  const std::unique_ptr<TaskbarProgress> noTaskbar;
  FormWindowControls controls(c, noTaskbar, texts);

  controls.SetStatusTag(-text_id::kDownloading);
  controls.SetStatusCaption(u"Downloading maps\\valley.map");
  EXPECT_EQ(c.lblStatus->Caption(), "Downloading maps\\valley.map");
  EXPECT_EQ(c.lblStatus->ShownText(),
            QString("Downloading ") + kIsolate + "maps/valley.map" + kPop);

  // A status without a path shows its text as it is.
  controls.SetStatusTag(text_id::kDownloadComplete);
  controls.SetStatusCaption(u"Download complete, You may start the game");
  EXPECT_EQ(c.lblStatus->ShownText(), "Download complete, You may start the game");
}

// Every download shows its path on the status line, wrapped in the marks that
// keep it left to right: the fonts must hide them, in both languages.
TEST(StatusLabel, APathIsDrawnAsItsCharactersInBothLanguages) {
  MessageRecorder messages;
  LauncherForms forms(SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"});
  forms.Start();
  forms.WaitForWorker();
  MainFormControls& c = forms.controls();
  TLabel& status = *c.lblStatus;
  const std::u16string path = u"maps\\the world.pak";
  const QString shownPath = "maps/the world.pak";

  struct Language {
    const skin::TImgBtn* button;
    int downloading;
    Qt::LayoutDirection direction;
  };
  for (const auto& [button, downloading, direction] :
       {Language{c.engBtn, 4, Qt::LeftToRight}, Language{c.secondlangBtn, 104, Qt::RightToLeft}}) {
    SCOPED_TRACE(downloading);
    forms.interactive().LanguageBtnClick(*button);
    ASSERT_EQ(status.layoutDirection(), direction);
    const QString composed =
        QString::fromStdU16String(ComposeStatus(Text(downloading).toStdU16String(), path));
    status.SetCaption(composed, static_cast<qsizetype>(path.size()));
    const QImage shown = Drawn(status);
    ASSERT_FALSE(Ink(shown).isEmpty());

    // The marks draw nothing: the line is the same text written without them.
    const QString sentenceText = composed.chopped(path.size());
    status.SetCaption(sentenceText + shownPath);
    EXPECT_TRUE(shown == Drawn(status))
        << "drawn " << Ink(shown).width() << " pixels wide, not " << Ink(Drawn(status)).width();
    if (direction == Qt::LeftToRight) continue;

    // The sentence ends at the right end as it does alone, and the path lies
    // whole left of it: as wide as alone, give or take the fraction of a
    // pixel it starts at.
    status.SetCaption(sentenceText);
    const QImage sentence = Drawn(status);
    const QRect sentenceInk = Ink(sentence);
    EXPECT_TRUE(shown.copy(sentenceInk) == sentence.copy(sentenceInk));
    status.SetCaption(shownPath);
    const QRect pathInk = Ink(shown.copy(0, 0, sentenceInk.left(), shown.height()));
    EXPECT_NEAR(pathInk.width(), Ink(Drawn(status)).width(), 1);
  }
}

}  // namespace
