// What the labels draw: paths with "/" kept left-to-right by marks that draw
// nothing, long texts shortened with "…" to the label's width.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>

#include "support/message_recorder.h"
#include "window/form_window_controls.h"
#include "window/label.h"
#include "window/launcher_forms.h"
#include "window/qt/control_widgets.h"

namespace {

const QChar kEmbedding(kLeftToRightEmbedding);  // left-to-right embedding
const QChar kPop(kPopDirectionalFormatting);    // pop directional formatting

// A label shown by the Qt widget, measured in the widget's font.
class LabelText : public testing::Test {
 protected:
  LabelText() {
    label.Resize(220, 20);
    label.SetFont({{u"DejaVu Sans"}, 13, false});
  }

  int Width(const QString& text) const {
    return QFontMetrics(widget.LabelFont()).horizontalAdvance(text);
  }
  QString Shown() const { return QString::fromStdU16String(widget.ShownText()); }

  QWidget window;
  TLabel label;
  LabelWidget widget{label, window};
};

// The label as the window draws it, on black.
QImage Drawn(QWidget& label) {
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
  label.SetCaption(u"Downloading maps\\valley.map", 15);
  EXPECT_EQ(Shown(), QString("Downloading ") + kEmbedding + "maps/valley.map" + kPop);
  EXPECT_EQ(label.Caption(), u"Downloading maps\\valley.map");  // the manifest's own
}

TEST_F(LabelText, ALongPathLosesItsMiddleToTheLabelsWidth) {
  const QString path = "data\\maps\\the long valley of the northern kingdoms\\terrain.pak";
  for (const int width : {220, 300, 400}) {
    label.Resize(width, 20);
    label.SetCaption(("Downloading " + path).toStdU16String(),
                     static_cast<std::size_t>(path.size()));
    const QString shown = Shown();
    ASSERT_TRUE(shown.startsWith(QString("Downloading ") + kEmbedding)) << shown.toStdString();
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
  label.Resize(400, 20);
  label.SetCaption(u"Download complete, You may start the game");
  EXPECT_EQ(Shown(), "Download complete, You may start the game");
  label.Resize(120, 20);
  const QString shown = Shown();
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
  EXPECT_EQ(c.lblStatus->Caption(), u"Downloading maps\\valley.map");
  const LabelWidget& status = forms.WidgetOf<LabelWidget>(*c.lblStatus);
  EXPECT_EQ(QString::fromStdU16String(status.ShownText()),
            QString("Downloading ") + kEmbedding + "maps/valley.map" + kPop);

  // A status without a path shows its text as it is.
  controls.SetStatusTag(text_id::kDownloadComplete);
  controls.SetStatusCaption(u"Download complete, You may start the game");
  EXPECT_EQ(status.ShownText(), u"Download complete, You may start the game");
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
  QWidget& statusWidget = forms.WidgetOf(status);
  const std::u16string path = u"maps\\the world.pak";
  const QString shownPath = "maps/the world.pak";

  struct Language {
    const skin::TImgBtn* button;
    int downloading;
    bool rightToLeft;
  };
  for (const auto& [button, downloading, rightToLeft] :
       {Language{c.engBtn, 4, false}, Language{c.secondlangBtn, 104, true}}) {
    SCOPED_TRACE(downloading);
    forms.interactive().LanguageBtnClick(*button);
    ASSERT_EQ(status.RightToLeft(), rightToLeft);
    const QString composed =
        QString::fromStdU16String(ComposeStatus(Text(downloading).toStdU16String(), path));
    status.SetCaption(composed.toStdU16String(), path.size());
    const QImage shown = Drawn(statusWidget);
    ASSERT_FALSE(Ink(shown).isEmpty());

    // The marks draw nothing: the line is the same text written without them.
    const QString sentenceText = composed.chopped(path.size());
    status.SetCaption((sentenceText + shownPath).toStdU16String());
    EXPECT_TRUE(shown == Drawn(statusWidget))
        << "drawn " << Ink(shown).width() << " pixels wide, not "
        << Ink(Drawn(statusWidget)).width();
    if (!rightToLeft) continue;

    // The sentence ends at the right end as it does alone, and the path lies
    // whole left of it: as wide as alone, give or take the fraction of a
    // pixel it starts at.
    status.SetCaption(sentenceText.toStdU16String());
    const QImage sentence = Drawn(statusWidget);
    const QRect sentenceInk = Ink(sentence);
    EXPECT_TRUE(shown.copy(sentenceInk) == sentence.copy(sentenceInk));
    status.SetCaption(shownPath.toStdU16String());
    const QRect pathInk = Ink(shown.copy(0, 0, sentenceInk.left(), shown.height()));
    EXPECT_NEAR(pathInk.width(), Ink(Drawn(statusWidget)).width(), 1);
  }
}

}  // namespace
