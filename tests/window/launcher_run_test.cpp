// A whole update driven through the real launcher form against the reference
// batch endpoint on 127.0.0.1.
#include <gtest/gtest.h>
#include <QEvent>
#include <QObject>

#include "engine/signing/minisign_sign.h"
#include "engine/signing/public_keys.h"
#include "platform/code_page.h"
#include "support/message_recorder.h"
#include "support/php_server.h"
#include "support/test_site.h"
#include "window/launcher_forms.h"

namespace {

// Counts the times a widget is shown and hidden.
class VisibilityCounter final : public QObject {
 public:
  // Counting starts here, so shows and hides before the counter was made are not included.
  explicit VisibilityCounter(QWidget& widget) { widget.installEventFilter(this); }
  int shown = 0;
  int hidden = 0;

 protected:
  // Returning false lets the event go on to the widget, so watching does not change how it
  // behaves.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shown;
    if (event->type() == QEvent::Hide) ++hidden;
    return false;
  }
};

// Bytes that bzip2 cannot shrink much, so that the file takes several chunks.
std::string Noise(std::size_t size) {
  // The fixed seed gives the same bytes on every run. The unsigned state wraps at 32 bits, and the
  // top byte is taken because the low bits of such a generator repeat quickly: the lowest one just
  // alternates. The first step turns 12345 into 87628868, whose top byte is 5.
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525 + 1013904223;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Serves both as the published file and as the expected content of the downloaded one.
const std::string kMap = Noise(600000);

// Member order matters: the server is built from the site's root, so the site must come first, and
// it outlives the server on destruction. Each test's forms are local, so their destructor waits
// for the worker while the server still exists.
class LauncherRun : public testing::Test {
 protected:
  LauncherRun() {
    site.Add({.path = "maps\\valley.map", .content = kMap});
    site.Add({.path = "config\\game.cfg", .content = "volume=7\n"});
    site.Add({.path = "readme.txt", .content = "Welcome to Tarnwick\n"});
    site.Publish();
    InstallBatchEndpoint(site.root());
  }

  SettingsTexts Settings(const std::string& baseAddress) {
    // The address is widened byte by byte, which is right for ASCII text.
    return {.baseAddress = std::u16string(baseAddress.begin(), baseAddress.end()),
            .shortcutName = u"",
            .iconSwitch = u"1",
            .spareSwitch = u"1",
            .gamePath = u"game\\start-game"};
  }

  TestSite site;
  PhpServer server{site.root()};
  MessageRecorder messages;
};

// Converts the captions to UTF-8 and folds runs of equal ones: A, A, B, A becomes A, B, A. A text
// that returns later is therefore kept.
std::vector<std::string> Captions(const std::vector<std::u16string>& captions) {
  std::vector<std::string> texts;
  for (const std::u16string& caption : captions) {
    const std::string text = platform::Utf16ToUtf8(caption);
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  return texts;
}

TEST_F(LauncherRun, AnUpdateDrivesTheFormFromDisabledButtonsToACompleteClient) {
  LauncherForms forms(Settings(server.BaseAddress()));
  forms.StartBackground();
  forms.StartInteractive();
  MainFormControls& c = forms.controls();
  // FormCreate leaves both buttons disabled; the worker enables them at its end.
  EXPECT_FALSE(c.StartBtn->Enabled());
  EXPECT_FALSE(c.FullCheckBtn->Enabled());

  // The callback and the counter are in place before WaitForWorker serves the event loop, so the
  // check of the first status below can rely on them.
  std::vector<std::u16string> statuses;
  c.lblStatus->SetOnCaptionChanged(
      [&](const std::u16string& caption) { statuses.push_back(caption); });
  VisibilityCounter downloadLine(forms.WidgetOf(*c.downloadStatus));
  forms.WaitForWorker();

  EXPECT_TRUE(messages.Lines().empty()) << testing::PrintToString(messages.Lines());
  EXPECT_TRUE(forms.exitCodes.empty());
  EXPECT_TRUE(forms.interactive().Worker()->ClientInStep());
  // The manifest's backslash becomes a folder level on disk.
  EXPECT_EQ(ReadFileBytes(forms.clientRoot() / "maps/valley.map"), kMap);
  EXPECT_EQ(ReadFileBytes(forms.clientRoot() / "config/game.cfg"), "volume=7\n");

  const std::vector<std::string> shown = Captions(statuses);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Downloading updates list");
  EXPECT_EQ(shown.back(), "Download complete, You may start the game");
  // Searched for anywhere in the list, so the test does not depend on the order in which the files
  // arrive.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Downloading maps\\valley.map"), shown.end())
      << testing::PrintToString(shown);

  // The amount line must have appeared during the run, although it is hidden again at the end.
  EXPECT_GE(downloadLine.shown, 1);
  EXPECT_FALSE(c.downloadStatus->Visible());
  EXPECT_FALSE(c.speedStatus->Visible());
  EXPECT_TRUE(forms.WidgetOf(*c.downloadStatus).isHidden());
  EXPECT_EQ(c.total_progress->Position(), c.total_progress->Max());
  EXPECT_EQ(c.file_progress->Position(), c.file_progress->Max());
  EXPECT_TRUE(c.StartBtn->Enabled());
  EXPECT_TRUE(c.FullCheckBtn->Enabled());
}

// The key lives in the launcher's own resources; this site is not signed.
TEST_F(LauncherRun, LauncherWithAPublicKeyRefusesAnUnsignedSiteAndWritesNothing) {
  // The key has to be in the archive before the forms are made, since they take the archive over.
  // The key pair is new and its secret half is not kept, so the refusal comes from the absent
  // signature file, not from a mismatch.
  platform::ResourceArchive resources = LauncherForms::WithSettings(Settings(server.BaseAddress()));
  resources.Put({platform::ResourceType::RcData, std::u16string(kPublicKeyResourceName),
                 MinisignPublicKeyLine(PublicHalf(NewMinisignKey())) + "\n"});
  LauncherForms forms(std::move(resources));
  forms.Start();
  forms.WaitForWorker();

  EXPECT_EQ(messages.Lines(),
            std::vector<std::string>{
                "Release refused: files.xml is not signed: files.xml.minisig is missing"});
  MainFormControls& c = forms.controls();
  EXPECT_EQ(c.lblStatus->Caption(), u"Could not update files");
  EXPECT_FALSE(forms.interactive().Worker()->ClientInStep());
  // One file in a folder and one at the root stand for the whole site: the refusal comes before
  // anything is written.
  EXPECT_FALSE(std::filesystem::exists(forms.clientRoot() / "maps"));
  EXPECT_FALSE(std::filesystem::exists(forms.clientRoot() / "readme.txt"));
  // A refused update still gives the buttons back.
  EXPECT_TRUE(c.StartBtn->Enabled());
  EXPECT_TRUE(c.FullCheckBtn->Enabled());
}

TEST_F(LauncherRun, FullCheckReplacesTheFinishedWorkerByAFullOne) {
  LauncherForms forms(Settings(server.BaseAddress()));
  forms.Start();
  forms.WaitForWorker();
  // Read this worker before the click below, which replaces it.
  const TDownloaderThread* first = forms.interactive().Worker();
  ASSERT_FALSE(first->settings.fullCheck);

  forms.interactive().FullCheckBtnClick();
  MainFormControls& c = forms.controls();
  // No events are served between the click and these checks, so the click itself must disable the
  // buttons.
  EXPECT_FALSE(c.StartBtn->Enabled());
  EXPECT_FALSE(c.FullCheckBtn->Enabled());
  const TDownloaderThread* second = forms.interactive().Worker();
  EXPECT_TRUE(second->settings.fullCheck);
  EXPECT_FALSE(second->settings.spareFlag);
  forms.WaitForWorker();

  // The first run already fetched the files, so the full check ends with a different text from
  // that of a download.
  EXPECT_EQ(c.lblStatus->Caption(), u"All files are up to date, You may start the game");
  EXPECT_TRUE(c.StartBtn->Enabled());
  EXPECT_TRUE(c.FullCheckBtn->Enabled());
  EXPECT_TRUE(messages.Lines().empty()) << testing::PrintToString(messages.Lines());
}

TEST_F(LauncherRun, StartRunsTheGameOfTheSettingsAndClosesTheLauncher) {
  LauncherForms forms(Settings(server.BaseAddress()));
  forms.Start();
  forms.WaitForWorker();
  forms.interactive().StartBtnClick();

  // The environment records the start instead of running a game; the folder and the path from the
  // settings arrive separately, the path with its backslash unchanged.
  ASSERT_EQ(forms.startedGames.size(), 1u);
  EXPECT_EQ(forms.startedGames[0].first, forms.clientRoot());
  EXPECT_EQ(forms.startedGames[0].second, u"game\\start-game");
  EXPECT_FALSE(forms.backgroundWindow().isVisible());
}

TEST_F(LauncherRun, CloseEndsTheProcessWithExitCodeZero) {
  LauncherForms forms(Settings(server.BaseAddress()));
  forms.Start();
  // Clicked without waiting for the worker, so closing may come in mid-update. The exit code is
  // recorded and the test goes on; the forms' destructor then waits for the worker.
  forms.interactive().CloseBtnClick();
  EXPECT_EQ(forms.exitCodes, std::vector<int>{0});
}

}  // namespace
