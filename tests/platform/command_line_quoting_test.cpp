#include "platform/command_line_quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The Microsoft C runtime's splitting of a command line (the rules of
// msvcrt since 2008 and of the Universal CRT), written out here so that the
// quoting is checked on every system: the program name runs to the next
// quotation mark when it starts with one, else to the next blank, with no
// escapes; in the arguments, 2n backslashes before a quotation mark give n
// and the mark opens or closes quoting, 2n+1 give n and a literal mark,
// backslashes elsewhere stand for themselves, and "" inside quoting is a
// literal mark.
std::vector<std::string> SplitLikeTheCRuntime(const std::string& line) {
  std::vector<std::string> argv;
  std::size_t i = 0;
  std::string program;
  if (i < line.size() && line[i] == '"') {
    for (++i; i < line.size() && line[i] != '"'; ++i) program += line[i];
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i) program += line[i];
  }
  argv.push_back(program);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < line.size()) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
          ++i;
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      argument.append(backslashes, '\\');
      if (i >= line.size() || (!quoted && (line[i] == ' ' || line[i] == '\t'))) break;
      argument += line[i++];
    }
    argv.push_back(argument);
  }
  return argv;
}

struct QuotingCase {
  std::string argument;
  std::string quoted;
};

class ArgumentQuoting : public testing::TestWithParam<QuotingCase> {};

TEST_P(ArgumentQuoting, QuotesAsTheRuntimeReadsIt) {
  EXPECT_EQ(platform::QuoteCommandLineArgument(GetParam().argument), GetParam().quoted);
  // Alone and between others, it comes back as it was.
  const std::vector<std::string> argv = {"C:\\Program Files\\Game\\game.exe", "first",
                                         GetParam().argument, "last"};
  const std::optional<std::string> line = platform::ComposeCommandLine(argv);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(SplitLikeTheCRuntime(*line), argv) << *line;
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentQuoting,
                         testing::Values(QuotingCase{"plain", "plain"},                          //
                                         QuotingCase{"", "\"\""},                                //
                                         QuotingCase{"two words", "\"two words\""},              //
                                         QuotingCase{"tab\there", "\"tab\there\""},              //
                                         QuotingCase{"line\nfeed", "\"line\nfeed\""},            //
                                         QuotingCase{"vertical\vtab", "\"vertical\vtab\""},      //
                                         QuotingCase{"say \"hi\"", "\"say \\\"hi\\\"\""},        //
                                         QuotingCase{"\"", "\"\\\"\""},                          //
                                         QuotingCase{"\"\"", "\"\\\"\\\"\""},                    //
                                         QuotingCase{"C:\\a\\b", "C:\\a\\b"},                    //
                                         QuotingCase{"C:\\a b\\", "\"C:\\a b\\\\\""},            //
                                         QuotingCase{"C:\\a b\\\\", "\"C:\\a b\\\\\\\\\""},      //
                                         QuotingCase{"back\\\"slash", "\"back\\\\\\\"slash\""},  //
                                         QuotingCase{"\\\\\"", "\"\\\\\\\\\\\"\""},              //
                                         QuotingCase{"trailing\\", "trailing\\"},                //
                                         QuotingCase{"a\\\\b c", "\"a\\\\b c\""},                //
                                         QuotingCase{"%PATH% & ^ | < > !",
                                                     "\"%PATH% & ^ | < > !\""},  //
                                         QuotingCase{"\xc3\x9c"
                                                     "ber \xd8\xb9",
                                                     "\"\xc3\x9c"
                                                     "ber \xd8\xb9\""},  //
                                         QuotingCase{"--dir=C:\\x y\\", "\"--dir=C:\\x y\\\\\""}));

TEST(ComposeCommandLine, QuotesTheProgramNameWithoutEscapes) {
  EXPECT_EQ(platform::ComposeCommandLine({"C:\\Games\\a b\\launcher.exe"}),
            "\"C:\\Games\\a b\\launcher.exe\"");
  // A backslash at the end of the name stays single: the runtime reads the
  // program name up to the next quotation mark, with no escapes.
  EXPECT_EQ(platform::ComposeCommandLine({"C:\\dir\\", "x"}), "\"C:\\dir\\\" x");
  EXPECT_EQ(SplitLikeTheCRuntime("\"C:\\dir\\\" x"), (std::vector<std::string>{"C:\\dir\\", "x"}));
}

TEST(ComposeCommandLine, RefusesWhatNoCommandLineCanCarry) {
  EXPECT_FALSE(platform::ComposeCommandLine({}).has_value());
  EXPECT_FALSE(platform::ComposeCommandLine({"a\"b.exe", "x"}).has_value());
}

TEST(ComposeCommandLine, EveryShortArgumentOfTheSpecialCharactersComesBack) {
  // Every text of up to four characters from the ones that matter.
  const std::string alphabet = "\\\" \ta";
  std::vector<std::string> texts = {""};
  for (std::size_t begin = 0, length = 0; length < 4; ++length) {
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (const char c : alphabet) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  for (const std::string& text : texts) {
    const std::vector<std::string> argv = {"p.exe", text, text + "\\", "\\" + text};
    const std::optional<std::string> line = platform::ComposeCommandLine(argv);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(SplitLikeTheCRuntime(*line), argv) << *line;
  }
}

}  // namespace
