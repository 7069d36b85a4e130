#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/update_script.h"

namespace {

std::vector<std::string> Lines(const std::string& script) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < script.size()) {
    const std::size_t end = script.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line does not end in CR LF";
      break;
    }
    lines.push_back(script.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  ADD_FAILURE() << "no line " << line;
  return lines.size();
}

platform::UpdateScriptPlan Plan(std::string running, std::string launcher, bool replacement) {
  platform::UpdateScriptPlan plan;
  plan.processId = 4321;
  plan.runningFileName = std::move(running);
  plan.launcher = std::filesystem::path(std::u8string(launcher.begin(), launcher.end()));
  plan.replacementExists = replacement;
  return plan;
}

TEST(BatchUpdateScript, SwapsWithRetriesAndKeepsTheOldLauncherUntilThen) {
  const std::string script =
      platform::ComposeBatchUpdateScript(Plan("launcher.exe", "launcher.exe", true));
  // Only CR LF line ends, no lone LF.
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(script[i - 1], '\r');
    }
  }
  const std::vector<std::string> lines = Lines(script);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "@echo off");
  EXPECT_TRUE(Has(lines, "setlocal DisableDelayedExpansion"));
  EXPECT_LT(IndexOf(lines, "chcp 65001 >nul"), IndexOf(lines, "taskkill /PID 4321 >nul 2>&1"));
  // The swap is the retry loop: the move, a check that it happened, a
  // bounded count, one second's pause, and again.
  const std::size_t swap = IndexOf(lines, ":swap");
  ASSERT_LT(swap + 7, lines.size());
  EXPECT_EQ(lines[swap + 1], "move /Y \".\\launcher.exe.new\" \".\\launcher.exe\" >nul 2>&1");
  EXPECT_EQ(lines[swap + 2],
            "if exist \".\\launcher.exe\" if not exist \".\\launcher.exe.new\" goto swapped");
  EXPECT_EQ(lines[swap + 3], "set /a launcher_update_tries+=1");
  EXPECT_EQ(lines[swap + 4], "if %launcher_update_tries% geq 30 goto start");
  EXPECT_EQ(lines[swap + 5], "ping -n 2 127.0.0.1 >nul");
  EXPECT_EQ(lines[swap + 6], "goto swap");
  EXPECT_EQ(lines[swap - 1], "set launcher_update_tries=0");
  // The running launcher is the file replaced: nothing deletes it.
  for (const std::string& line : lines) EXPECT_EQ(line.find("del /F"), std::string::npos) << line;
  EXPECT_GT(IndexOf(lines, "start \"\" \".\\launcher.exe\""), IndexOf(lines, ":swapped"));
  EXPECT_EQ(lines.back(), "del \"%~f0\"");
}

TEST(BatchUpdateScript, DeletesARunningFileOfAnotherNameOnlyAfterTheSwap) {
  const std::vector<std::string> lines =
      Lines(platform::ComposeBatchUpdateScript(Plan("launcher (1).exe", "sub/launcher.exe", true)));
  const std::size_t swapped = IndexOf(lines, ":swapped");
  const std::size_t remove = IndexOf(lines, "del /F /Q \".\\launcher (1).exe\" >nul 2>&1");
  EXPECT_LT(swapped, remove);
  EXPECT_EQ(lines[remove + 1], "if not exist \".\\launcher (1).exe\" goto start");
  EXPECT_TRUE(
      Has(lines, "move /Y \".\\sub\\launcher.exe.new\" \".\\sub\\launcher.exe\" >nul 2>&1"));
  // A swap that never happens skips the deletion: the old launcher is kept,
  // and started when the new one is not there.
  EXPECT_TRUE(Has(lines, "if %launcher_update_tries% geq 30 goto start"));
  EXPECT_LT(remove, IndexOf(lines, ":start"));
  EXPECT_EQ(
      lines[IndexOf(lines, ":start") + 1],
      "if exist \".\\sub\\launcher.exe\" (start \"\" \".\\sub\\launcher.exe\") else start \"\" "
      "\".\\launcher (1).exe\"");
}

TEST(BatchUpdateScript, WithoutReplacementNothingIsMoved) {
  const std::string script =
      platform::ComposeBatchUpdateScript(Plan("Launcher.EXE", "launcher.exe", false));
  EXPECT_EQ(script.find("move "), std::string::npos);
  // The same file in another letter case: never deleted.
  EXPECT_EQ(script.find("del /F"), std::string::npos);
  EXPECT_NE(script.find("start \"\" \".\\launcher.exe\"\r\n"), std::string::npos);
}

TEST(BatchUpdateScript, NamesStayNames) {
  // Blanks, the operators & ( ), carets, variables (both syntaxes) and
  // non-ASCII letters: each name is one quoted word with "%" doubled.
  const std::string name =
      "100% \xc3\x9c"
      "ber & co ^ (x) !OS! %OS%.exe";
  const std::string running = "old %PATH% & del x.exe";
  const std::vector<std::string> lines =
      Lines(platform::ComposeBatchUpdateScript(Plan(running, name, true)));
  const std::string quoted =
      "\".\\100%% \xc3\x9c"
      "ber & co ^ (x) !OS! %%OS%%.exe\"";
  const std::string runningQuoted = "\".\\old %%PATH%% & del x.exe\"";
  EXPECT_TRUE(Has(lines, "if exist " + quoted + " (start \"\" " + quoted + ") else start \"\" " +
                             runningQuoted));
  EXPECT_TRUE(Has(lines, "del /F /Q " + runningQuoted + " >nul 2>&1"));
  // Outside the doubled ones, no "%" but the script's own variable and %~f0.
  for (const std::string& line : lines) {
    std::string rest = line;
    for (const std::string own : {"%launcher_update_tries%", "%~f0", "%%"}) {
      for (std::size_t at; (at = rest.find(own)) != std::string::npos;) rest.erase(at, own.size());
    }
    EXPECT_EQ(rest.find('%'), std::string::npos) << line;
    // Quotation marks pair up on every line, so every name stays inside.
    std::size_t marks = 0;
    for (const char c : line) marks += c == '"' ? 1 : 0;
    EXPECT_EQ(marks % 2, 0u) << line;
  }
}

TEST(BatchUpdateScript, RefusesNamesNoWindowsFileCanHave) {
  for (const std::string bad : {"a\"b.exe", "a\r\nstart calc.exe", "a\nb", "a?.exe", "a*.exe"}) {
    EXPECT_THROW(platform::ComposeBatchUpdateScript(Plan(bad, "launcher.exe", true)),
                 platform::Exception)
        << bad;
    EXPECT_THROW(platform::ComposeBatchUpdateScript(Plan("launcher.exe", bad, true)),
                 platform::Exception)
        << bad;
  }
}

}  // namespace
