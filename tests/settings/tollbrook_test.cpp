/*
 * Runs the built tollbrook program as a separate process on a prepared launcher and checks its
 * exit code, its two output streams and the resources it leaves in the file. The fixture makes a
 * fresh copy for each test, so a test may change launcher_ freely. Results are read back both
 * through the program's own show and links commands and directly through ResourceArchive, which
 * ties what the tool writes to what a launcher reads. Across the tests, exit code 0 means done, 1
 * a launcher that cannot be read as asked, and 2 a wrong command line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/signing/minisign_sign.h"
#include "engine/signing/public_keys.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "window/settings_links.h"
#include "window/settings_resource.h"

namespace {

namespace fs = std::filesystem;
using platform::ResourceArchive;

// tollbrook works on a copy of a built program that carries the launcher's
// resources, as a launcher does.
class Tollbrook : public ::testing::Test {
 protected:
  // Packs the strings and the resource list into the copy but no settings resource, so every test
  // starts from a launcher that has links and no settings. EXPECT is used since ASSERT returns
  // from its function and cannot be used in a constructor.
  Tollbrook() {
    fs::copy_file(BuiltProgram("update-cli"), launcher_);
    const fs::path resources = LAUNCHER_SOURCE_DIR "/resources";
    EXPECT_EQ(
        RunProgram({BuiltProgram("resource-pack"), "append", launcher_.string(),
                    (resources / "strings.list").string(), (resources / "resources.list").string()})
            .exitCode,
        0);
  }

  // The arguments are taken by value so that the program's path can be put in front of them.
  static ProgramResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuiltProgram("tollbrook"));
    return RunProgram(arguments);
  }

  // Declared before launcher_, which is built from it: members are initialised in this order, and
  // the constructor body then uses both.
  TempFolder folder_;
  const fs::path launcher_ = folder_ / "launcher";
};

TEST_F(Tollbrook, SetTextsAreWhatShowPrintsAndWhatTheLauncherReads) {
  // The first set works on a launcher without settings and gives four of the six texts; the second
  // adds the other two, so together they show that set merges.
  const ProgramResult set =
      Run({"set", launcher_.string(), "--base-address", "https://tarnwick.example/patch/",
           "--shortcut-name", "Tarnwick Online", "--icon-switch", "0", "--game-path",
           "bin\\tarnwick.exe"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.err, "");
  // Texts not given keep what the first set wrote.
  ASSERT_EQ(Run({"set", launcher_.string(), "--spare-switch", "0", "--spare-text", "ä"}).exitCode,
            0);

  const ProgramResult show = Run({"show", launcher_.string()});

  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_EQ(show.out,
            "spareText=ä\n"
            "baseAddress=https://tarnwick.example/patch/\n"
            "shortcutName=Tarnwick Online\n"
            "iconSwitch=0\n"
            "spareSwitch=0\n"
            "gamePath=bin\\tarnwick.exe\n");
  // Reads the file as a launcher would, so a mistake that set and show had in common would still
  // be noticed.
  const Settings settings(kSettingsResourceId, 0.0, ResourceArchive::ReadFrom(launcher_));
  EXPECT_EQ(settings.spareText, u"ä");
  EXPECT_EQ(settings.baseAddress, u"https://tarnwick.example/patch/");
  EXPECT_EQ(settings.shortcutName, u"Tarnwick Online");
  EXPECT_EQ(settings.gamePath, u"bin\\tarnwick.exe");
  EXPECT_FALSE(settings.skipDesktopIcon);
  EXPECT_FALSE(settings.spareFlag);
}

TEST_F(Tollbrook, OutWritesARunnableCopyAndLeavesTheInputAsItWas) {
  // The whole file is kept as bytes, because --out must leave the input untouched down to the last
  // byte.
  const std::string before = ReadFileBytes(launcher_);
  const fs::path out = folder_ / "configured";

  const ProgramResult set = Run(
      {"set", launcher_.string(), "--out", out.string(), "--base-address", "https://a.example/"});

  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(ReadFileBytes(launcher_), before);
  EXPECT_EQ(fs::status(out).permissions(), fs::status(launcher_).permissions());
  // Compares the exit codes of copy and original instead of expecting a fixed one: what matters is
  // that the appended data does not change how the program runs.
  EXPECT_EQ(RunProgram({out.string(), "--help"}).exitCode,
            RunProgram({launcher_.string(), "--help"}).exitCode);
  // Every other resource is still there.
  const ResourceArchive original = ResourceArchive::ReadFrom(launcher_);
  const ResourceArchive written = ResourceArchive::ReadFrom(out);
  // One more than before: the settings resource, which the fixture does not pack. Any other
  // difference would mean that something was lost or doubled.
  EXPECT_EQ(written.Resources().size(), original.Resources().size() + 1);
  EXPECT_EQ(written.LoadString(4), original.LoadString(4));
  EXPECT_EQ(written.Find(platform::ResourceType::RcData, std::u16string(kLinksResourceName)),
            original.Find(platform::ResourceType::RcData, std::u16string(kLinksResourceName)));
}

TEST_F(Tollbrook, ShowOfALauncherWithoutSettingsFails) {
  const ProgramResult show = Run({"show", launcher_.string()});

  EXPECT_EQ(show.exitCode, 1);
  EXPECT_EQ(show.out, "");
  EXPECT_NE(show.err.find("has no settings"), std::string::npos) << show.err;
  // A file that does not exist gives the same exit code as a launcher without settings, not the 2
  // of a wrong command line.
  EXPECT_EQ(Run({"show", (folder_ / "absent").string()}).exitCode, 1);
}

TEST_F(Tollbrook, DamagedSettingsAreReportedAndRepairedBySet) {
  // A single byte is too short even for the first two-byte count, so the resource exists but
  // cannot be read.
  ASSERT_EQ(platform::ReplaceResource(
                launcher_, {platform::ResourceType::RcData, kSettingsResourceId, "\x01"}),
            0);

  const ProgramResult show = Run({"show", launcher_.string()});
  EXPECT_EQ(show.exitCode, 1);
  EXPECT_NE(show.err.find("has damaged settings"), std::string::npos) << show.err;

  const ProgramResult set = Run({"set", launcher_.string(), "--base-address", "https://a/"});
  EXPECT_EQ(set.exitCode, 0);
  // The damage is reported but does not stop the write. There is nothing to merge with, so the
  // texts not given become empty, as the show output below proves.
  EXPECT_NE(set.err.find("has damaged settings"), std::string::npos) << set.err;
  EXPECT_EQ(Run({"show", launcher_.string()}).out,
            "spareText=\nbaseAddress=https://a/\nshortcutName=\niconSwitch=\nspareSwitch=\n"
            "gamePath=\n");
}

TEST_F(Tollbrook, BaseAddressWithoutFinalSlashIsWrittenWithAWarning) {
  // The missing slash brings only a warning: the exit code stays 0 and the address is stored
  // exactly as given, with no slash added.
  const ProgramResult set = Run({"set", launcher_.string(), "--base-address", "https://a.example"});

  EXPECT_EQ(set.exitCode, 0);
  EXPECT_NE(set.err.find("does not end with \"/\""), std::string::npos) << set.err;
  EXPECT_EQ(Settings(kSettingsResourceId, 0.0, ResourceArchive::ReadFrom(launcher_)).baseAddress,
            u"https://a.example");
}

TEST_F(Tollbrook, WrongCommandLinesChangeNothing) {
  const std::string before = ReadFileBytes(launcher_);
  // In order: no command, an unknown command, a missing launcher, an extra argument, an option
  // without its value, an unknown option, an option given twice, a link name that does not exist,
  // and two public keys that are not valid.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"unpack", launcher_.string()},
      {"show"},
      {"show", launcher_.string(), "extra"},
      {"set", launcher_.string(), "--base-address"},
      {"set", launcher_.string(), "--base", "https://a/"},
      {"set", launcher_.string(), "--game-path", "a", "--game-path", "b"},
      {"links", launcher_.string(), "--forum", "https://f/"},
      {"set", launcher_.string(), "--public-key", "RWnotakey"},
      {"set", launcher_.string(), "--public-key", ""},
  };
  for (const std::vector<std::string>& arguments : wrong) {
    const ProgramResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
    EXPECT_NE(run.err.find("usage: tollbrook"), std::string::npos);
  }
  // Compared after the whole loop, so one byte changed by any of the runs is enough to fail.
  EXPECT_EQ(ReadFileBytes(launcher_), before);
}

TEST_F(Tollbrook, PublicKeysGoIntoAResourceOfTheirOwnAndShowPrintsThem) {
  // The keys are made afresh on each run, and only their public halves are turned into lines for
  // the command.
  const std::string first = MinisignPublicKeyLine(PublicHalf(NewMinisignKey()));
  const std::string second = MinisignPublicKeyLine(PublicHalf(NewMinisignKey()));
  // Writes settings first, so that there is something the later --public-key call could damage.
  ASSERT_EQ(Run({"set", launcher_.string(), "--base-address", "https://a/"}).exitCode, 0);
  // Copied into a string of its own, because the archive it is found in is a temporary that ends
  // with this statement.
  const std::string settingsBefore(*ResourceArchive::ReadFrom(launcher_).Find(
      platform::ResourceType::RcData, kSettingsResourceId));

  // Given alone, --public-key leaves the settings resource byte for byte.
  const ProgramResult set = Run({"set", launcher_.string(), "--public-key", first});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const ResourceArchive written = ResourceArchive::ReadFrom(launcher_);
  EXPECT_EQ(written.Find(platform::ResourceType::RcData, kSettingsResourceId), settingsBefore);
  // Each key is stored on a line of its own with a final line break, even when there is only one.
  EXPECT_EQ(ReadPublicKeyResource(written), first + "\n");
  EXPECT_EQ(Run({"show", launcher_.string()}).out,
            "spareText=\nbaseAddress=https://a/\nshortcutName=\niconSwitch=\nspareSwitch=\n"
            "gamePath=\npublicKey=" +
                first + "\n");

  // Two keys for a rotation, together with a text, into a copy.
  const fs::path out = folder_ / "rotating";
  // Both keys go into one argument separated by a space, and come back as two lines. They replace
  // the earlier key instead of being added to it, which would have left first in the list twice.
  ASSERT_EQ(Run({"set", launcher_.string(), "--out", out.string(), "--public-key",
                 first + " " + second, "--game-path", "bin/game"})
                .exitCode,
            0);
  const ResourceArchive copy = ResourceArchive::ReadFrom(out);
  EXPECT_EQ(ReadPublicKeyResource(copy), first + "\n" + second + "\n");
  EXPECT_EQ(Settings(kSettingsResourceId, 0.0, copy).gamePath, u"bin/game");
  // The launcher itself still holds the one key from before, since the rotation went into the
  // copy.
  EXPECT_EQ(ReadPublicKeyResource(ResourceArchive::ReadFrom(launcher_)), first + "\n");
}

TEST_F(Tollbrook, HelpPrintsTheUsageAndSucceeds) {
  const ProgramResult help = Run({"--help"});
  // Help that was asked for goes to standard output with exit code 0, while the same usage after a
  // wrong command line goes to standard error with 2.
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("usage: tollbrook show LAUNCHER\n")) << help.out;
  EXPECT_NE(help.out.find("--public-key KEY"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

TEST_F(Tollbrook, LinksShowsAndReplacesTheLinkAddresses) {
  const ProgramResult shipped = Run({"links", launcher_.string()});
  ASSERT_EQ(shipped.exitCode, 0) << shipped.err;
  EXPECT_EQ(shipped.out.substr(0, shipped.out.find('\n')), "website=https://tarnwick.example/");

  // With options, links replaces just the addresses named; website and facebook below still have
  // their shipped values.
  const ProgramResult set = Run({"links", launcher_.string(), "--discord", "https://discord.gg/x",
                                 "--account", "https://tarnwick.example/join"});
  ASSERT_EQ(set.exitCode, 0) << set.err;

  const std::optional<LinkAddresses> links =
      ReadLinkAddresses(ResourceArchive::ReadFrom(launcher_));
  ASSERT_TRUE(links.has_value());
  EXPECT_EQ(links->website, u"https://tarnwick.example/");
  EXPECT_EQ(links->account, u"https://tarnwick.example/join");
  EXPECT_EQ(links->discord, u"https://discord.gg/x");
  EXPECT_EQ(links->facebook, u"https://www.facebook.com/tarnwick");
  // The command prints the same lines that ComposeLinkAddresses makes, so its output can be parsed
  // back as link addresses.
  EXPECT_EQ(Run({"links", launcher_.string()}).out, ComposeLinkAddresses(*links));
}

TEST_F(Tollbrook, LinksIntoALauncherWithoutThemDeriveTheAccountPage) {
  const fs::path bare = folder_ / "bare";
  // A system program with no launcher resources serves as the bare file, which also shows that the
  // resource is created when there is none to replace.
  fs::copy_file("/bin/true", bare);
  ASSERT_EQ(Run({"links", bare.string()}).exitCode, 1);

  ASSERT_EQ(Run({"links", bare.string(), "--website", "https://w.example/"}).exitCode, 0);

  const std::optional<LinkAddresses> links = ReadLinkAddresses(ResourceArchive::ReadFrom(bare));
  ASSERT_TRUE(links.has_value());
  // No account was given or stored, so it follows from the new website. The other pages have
  // nothing to derive from and stay empty.
  EXPECT_EQ(links->account, u"https://w.example/?page=register");
  EXPECT_EQ(links->youtube, u"");
  // The program must still run after data was added to its file.
  EXPECT_EQ(RunProgram({bare.string()}).exitCode, 0);
}

}  // namespace
