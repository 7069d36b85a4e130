// The launcher form's behaviour without a toolkit: where presses drag the
// windows, when one window follows the other, and what the buttons' actions
// ask of the toolkit and the environment.
#include <cerrno>

#include <gtest/gtest.h>

#include "support/message_recorder.h"
#include "window/headless_forms.h"

namespace {

using HitTest = TMainForm::HitTest;

class MainForm : public testing::Test {
 protected:
  MainForm() {
    forms.Start();
    forms.WaitForWorker();  // the unreachable server's report ends the run
  }

  MessageRecorder messages;
  HeadlessForms forms{SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"}};
};

TEST_F(MainForm, LabelsAndBarsDragTheWindowsButtonsTakeThePressAndSeeThroughPixelsNeither) {
  const skin::Rect status = forms.controls().lblStatus->Geometry();
  const skin::Rect start = forms.controls().StartBtn->Geometry();
  const skin::Rect close = forms.controls().CloseBtn->Geometry();
  const skin::Rect bar = forms.controls().total_progress->Geometry();
  const struct Case {
    const char* what;
    bool background;
    int x, y;
    HitTest hit;
  } cases[] = {
      {"the status line's first pixel", false, status.left, status.top, HitTest::Caption},
      {"the status line's last pixel", false, status.Right() - 1, status.Bottom() - 1,
       HitTest::Caption},
      {"beside the status line", false, status.left - 1, status.top, HitTest::Client},
      {"below the status line", false, status.left, status.Bottom(), HitTest::Client},
      {"the total bar", false, bar.left + 1, bar.top + 1, HitTest::Caption},
      {"Start", false, start.left + start.width / 2, start.Bottom() - 2, HitTest::Client},
      {"Close", false, close.left + 1, close.top + 1, HitTest::Client},
      {"the picture", true, 500, 300, HitTest::Caption},
      {"the see-through corner", true, 0, 0, HitTest::Nowhere},
      {"the see-through sky above the title", true, 500, 20, HitTest::Nowhere},
  };
  for (const Case& c : cases) {
    TMainForm& form = c.background ? forms.background() : forms.interactive();
    EXPECT_EQ(form.WMNCHitTest(c.x, c.y), c.hit) << c.what;
    if (!c.background) {
      EXPECT_EQ(form.ControlDrag(), c.hit == HitTest::Caption) << c.what;
    }
  }

  // While the windows are disabled (a modal box is up) nothing takes a press.
  forms.toolkit.disabled = true;
  EXPECT_EQ(forms.interactive().WMNCHitTest(status.left, status.top), HitTest::Nowhere);
  EXPECT_EQ(forms.background().WMNCHitTest(500, 300), HitTest::Nowhere);
}

TEST_F(MainForm, TheOtherWindowFollowsTheBackgroundAndAnInteractiveDragOnly) {
  TMainForm& background = forms.background();
  TMainForm& interactive = forms.interactive();
  const skin::Rect status = forms.controls().lblStatus->Geometry();
  const skin::Rect start = forms.controls().StartBtn->Geometry();

  EXPECT_TRUE(background.MoveFollows());
  EXPECT_FALSE(interactive.MoveFollows()) << "no press yet";
  interactive.WMNCHitTest(status.left, status.top);
  EXPECT_TRUE(interactive.MoveFollows());
  interactive.WMNCHitTest(start.left + start.width / 2, start.Bottom() - 2);
  EXPECT_FALSE(interactive.MoveFollows());

  // A press on the background ends what a press on a label started.
  interactive.WMNCHitTest(status.left, status.top);
  background.WMNCHitTest(500, 300);
  EXPECT_FALSE(interactive.ControlDrag());
  EXPECT_FALSE(interactive.MoveFollows());

  interactive.WMNCHitTest(status.left, status.top);
  forms.toolkit.disabled = true;
  EXPECT_FALSE(background.MoveFollows());
  EXPECT_FALSE(interactive.MoveFollows());
}

TEST_F(MainForm, ActionsReachTheToolkitAndTheEnvironment) {
  // A player's clicks come animation ticks apart.
  struct Clicks {
    HeadlessForms& forms;
    void OnAction(Action action) {
      forms.interactive().OnAction(action);
      forms.TickAnimations();
    }
    int LanguageBase() { return forms.interactive().LanguageBase(); }
  } form{forms};
  EXPECT_GE(forms.toolkit.fonts, 3) << "the catalogue's face, the figures and the Arabic face";
  EXPECT_EQ(forms.toolkit.quits, 0);
  const std::size_t reports = messages.Messages().size();

  form.OnAction(Action::Minimize);
  EXPECT_EQ(forms.toolkit.minimizes, 1);

  form.OnAction(Action::Website);
  form.OnAction(Action::Discord);
  EXPECT_EQ(forms.openedAddresses, (std::vector<std::u16string>{u"https://tarnwick.example/",
                                                                u"https://discord.gg/tarnwick"}));

  form.OnAction(Action::SecondLanguage);
  EXPECT_EQ(form.LanguageBase(), 100);
  form.OnAction(Action::FirstLanguage);
  EXPECT_EQ(form.LanguageBase(), 0);

  // A game that cannot start says why in a box and keeps the launcher open.
  forms.gameStarter = [](const std::filesystem::path&, const std::u16string&) { return ENOENT; };
  form.OnAction(Action::Start);
  ASSERT_EQ(messages.Messages().size(), reports + 1);
  EXPECT_EQ(messages.Messages().back().icon, platform::MessageIcon::Error);
  EXPECT_EQ(forms.toolkit.closes, 0);
  EXPECT_TRUE(forms.exitCodes.empty());

  // One that starts closes the main window, which ends the launcher.
  forms.gameStarter = nullptr;
  form.OnAction(Action::Start);
  EXPECT_EQ(forms.toolkit.closes, 1);
  EXPECT_EQ(forms.startedGames.size(), 2u);

  form.OnAction(Action::Close);
  EXPECT_EQ(forms.exitCodes, std::vector<int>{0});
  EXPECT_EQ(forms.toolkit.minimizes, 1);
}

}  // namespace
