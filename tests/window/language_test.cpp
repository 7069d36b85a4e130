// Applying a language: texts, label faces and the per-language pictures of
// Start and Full check, and the switch that carries the status over.
#include <gtest/gtest.h>
#include <QFont>

#include "support/message_recorder.h"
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
  for (TLabel* label : c.CatalogueFaceLabels()) EXPECT_EQ(label->font().family(), face);
  // The catalogue's font is registered, so the face is really there.
  EXPECT_EQ(QFontInfo(c.lblStatus->font()).family(), face);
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
  const QString composed =
      QString::fromStdU16String(ComposeStatus(Text(104).toStdU16String(), u"maps\\valley.map"));
  EXPECT_EQ(c.lblStatus->Caption(), composed);
  EXPECT_TRUE(c.lblStatus->Caption().contains("maps\\valley.map"));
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

TEST_F(LanguageSwitch, TheButtonOfTheActiveLanguageDoesNothing) {
  MainFormControls& c = forms.controls();
  c.lblStatus->SetTag(7);
  c.lblStatus->SetCaption("not reloaded");
  forms.interactive().LanguageBtnClick(*c.engBtn);
  EXPECT_EQ(c.lblStatus->Caption(), "not reloaded");
}

}  // namespace
