/*
 * Checks the list of interface texts and the helpers that build and take apart status lines, using
 * the project's real string catalogue. LoadBlock fills a Texts from consecutive ids, starting at 0
 * for English and 100 for Arabic, and stops at the first empty string; Get then reads by position
 * in the block. ComposeStatus and StatusArgument are inverse steps, which lets a shown line be
 * rebuilt after a language switch. The last test reads from one thread while another refills the
 * same list.
 */
#include "engine/binding/texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/resource_list.h"
#include "platform/resources.h"

namespace {

const std::u16string kFileInUse =
    u"FILE IN USE!\n\nYour game is running or file is being used by a different application. "
    u"Please close the game first and try again!";

// The catalogue as the launcher carries it, built from the project's
// resources the way resource-pack builds it.
const platform::ResourceArchive& Catalogue() {
  // Built on the first call and then shared by the tests. The macro has to be a string literal,
  // since it is joined to the path at compile time.
  static const platform::ResourceArchive archive =
      platform::BuildArchiveFromList(LAUNCHER_SOURCE_DIR "/resources/strings.list");
  return archive;
}

std::u16string LoadString(std::uint32_t id) {
  return Catalogue().LoadString(id);
}

// Returns the message so that tests can compare it; a read that succeeds gives \"no error\" and
// fails the comparison with a readable value.
std::string IndexError(const Texts& texts, int id) {
  try {
    texts.Get(id);
  } catch (const platform::Exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(Texts, EachLanguageBlockYieldsEighteenTextsReadUpToTheFirstEmptyId) {
  for (const int base : {0, 100}) {
    std::vector<std::uint32_t> idsRead;
    Texts texts;
    texts.LoadBlock(base, [&](std::uint32_t id) {
      idsRead.push_back(id);
      return LoadString(id);
    });

    EXPECT_EQ(texts.Count(), 18u) << base;
    // 18 texts plus the empty one that ends the block: for base 100 the ids read are 100 to 118.
    ASSERT_EQ(idsRead.size(), 19u) << base;
    for (std::uint32_t i = 0; i < idsRead.size(); ++i) EXPECT_EQ(idsRead[i], base + i);
  }
}

TEST(Texts, CatalogueHoldsTheExactTexts) {
  // The English download text ends in a space and the Arabic one holds %s; ComposeStatus depends
  // on that difference, so spaces and markers must match exactly.
  const struct {
    int base;
    int id;
    std::u16string text;
  } cases[] = {
      {0, text_id::kFontNames, u"TarnwickSerif|TarnwickSerif-Bold"},
      {100, text_id::kFontNames, u"TarnwickSerif|TarnwickSerif-Bold"},
      {0, text_id::kCheckingFiles, u"Checking files, please wait..."},
      {0, text_id::kDownloading, u"Downloading "},
      {0, text_id::kUpToDate, u"All files are up to date, You may start the game"},
      {0, text_id::kFileInUse, kFileInUse},
      {100, text_id::kFileInUse, kFileInUse},
      {0, text_id::kPathIsCaseSensitive, u"Path is case-sensitive - try to correct it."},
      {100, text_id::kPathIsCaseSensitive, u"Path is case-sensitive - try to correct it."},
      {100, text_id::kCheckingFiles, u"فحص الملفات"},
      {100, text_id::kChecking, u"جاري التحقق %s"},
      {100, text_id::kDownloading, u"تحميل %s"},
      {100, text_id::kExtracting, u"إستخراج %s"},
      {100, text_id::kDownloadingList, u"تحميل قائمة التحديثات"},
      {100, text_id::kFileProgress, u"حميل"},
      {100, text_id::kLogin, u"e-فات"},
      {100, text_id::kRememberMe, u"للعبة"},
  };
  Texts english;
  english.LoadBlock(0, LoadString);
  Texts arabic;
  arabic.LoadBlock(100, LoadString);
  for (const auto& c : cases) {
    EXPECT_EQ((c.base == 0 ? english : arabic).Get(c.id), c.text) << c.base << "+" << c.id;
  }
  // Guards the constant itself, which the table uses for both languages: the first 12 characters
  // are the heading and the blank line follows at index 12.
  EXPECT_EQ(kFileInUse.size(), 127u);
  EXPECT_EQ(kFileInUse.substr(12, 2), u"\n\n");
}

TEST(Texts, NoBlockFollowsTheArabicOne) {
  Texts texts;
  texts.LoadBlock(200, LoadString);
  EXPECT_EQ(texts.Count(), 0u);
}

TEST(Texts, CatalogueCarriesThePlainDefaultSettings) {
  // These ids lie far above both text blocks, whose loading ends at 18 and 118, so LoadBlock does
  // not pick the settings up as texts.
  EXPECT_EQ(LoadString(64832), u"");
  EXPECT_EQ(LoadString(64833), u"http://127.0.0.1:8080/");
  EXPECT_EQ(LoadString(64834), u"Play Tarnwick");
  EXPECT_EQ(LoadString(64835), u"1");
  EXPECT_EQ(LoadString(64836), u"0");
  EXPECT_EQ(LoadString(64837), u"game/start-game");
  EXPECT_EQ(LoadString(64838), u"");
}

TEST(Texts, ReadingBeyondTheListFailsWithTheIndex) {
  for (const int base : {0, 100}) {
    Texts texts;
    texts.LoadBlock(base, LoadString);
    // 18 is one past the last text. The message gives the position asked for, not the resource id,
    // so it is the same for both bases.
    EXPECT_EQ(IndexError(texts, 18), "List index out of bounds (18)") << base;
    EXPECT_EQ(IndexError(texts, -1), "List index out of bounds (-1)") << base;
  }
  EXPECT_EQ(IndexError(Texts(), 0), "List index out of bounds (0)");
}

TEST(Texts, AnEmptyIdEndsTheBlockEarlyAndARefillDropsTheOldTexts) {
  Texts texts({u"old 0", u"old 1", u"old 2", u"old 3"});
  // Id 10 gives \"text 0\", 11 gives \"text 1\" and 12 ends the block. Without dropping the old
  // list, index 2 would still return \"old 2\".
  texts.LoadBlock(10, [](std::uint32_t id) {
    return id == 12 ? u"" : u"text " + std::u16string(1, u'0' + id % 10);
  });

  ASSERT_EQ(texts.Count(), 2u);
  EXPECT_EQ(texts.Get(1), u"text 1");
  EXPECT_EQ(IndexError(texts, 2), "List index out of bounds (2)");
}

TEST(ComposeStatus, ArgumentFollowsTheTextOrTakesThePlaceOfTheMarker) {
  // With several markers the last one is replaced, as in the final row. A %s inside the argument
  // is plain text and is not filled in again.
  const struct {
    std::u16string text;
    std::u16string argument;
    std::u16string shown;
  } cases[] = {
      {u"Downloading ", u"data/maps/a.pak", u"Downloading data/maps/a.pak"},
      {u"تحميل %s", u"data/maps/a.pak", u"تحميل data/maps/a.pak"},
      {u"تحميل %s", u"", u"تحميل "},
      {u"Downloading ", u"odd %s name", u"Downloading odd %s name"},
      {u"تحميل %s", u"odd %s name", u"تحميل odd %s name"},
      {u"100%s done %s", u"x", u"100%s done x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComposeStatus(c.text, c.argument), c.shown);
    // The same row is run backwards: the text and the shown line must give back the argument, even
    // when that is empty or contains %s.
    EXPECT_EQ(StatusArgument(c.text, c.shown), c.argument);
  }
}

TEST(StatusArgument, ShownTextNotComposedFromTheTextGivesNoArgument) {
  EXPECT_EQ(StatusArgument(u"Downloading ", u"Checking files, please wait..."), u"");
  EXPECT_EQ(StatusArgument(u"تحميل %s", u"Downloading data/a.pak"), u"");
  // The shown line lacks the text's trailing space, so it does not start with the whole text.
  EXPECT_EQ(StatusArgument(u"Downloading ", u"Downloading"), u"");
}

TEST(StatusArgument, ArgumentCarriesOverToTheOtherLanguage) {
  Texts texts;
  texts.LoadBlock(0, LoadString);
  const std::u16string shown = ComposeStatus(texts.Get(text_id::kDownloading), u"data/a.pak");
  // Has to happen before the Arabic block is loaded: only the text that composed the line can
  // separate the argument from it.
  const std::u16string argument = StatusArgument(texts.Get(text_id::kDownloading), shown);
  texts.LoadBlock(100, LoadString);

  EXPECT_EQ(shown, u"Downloading data/a.pak");
  EXPECT_EQ(ComposeStatus(texts.Get(text_id::kDownloading), argument), u"تحميل data/a.pak");
}

TEST(SplitFontNames, ResourceNameBeforeTheFirstBarAndFaceAfterIt) {
  // Without a bar the whole text is the face name and the resource name stays empty. Later bars
  // belong to the face name.
  const struct {
    std::u16string fontText;
    std::u16string resourceName;
    std::u16string faceName;
  } cases[] = {
      {u"TarnwickSerif|TarnwickSerif-Bold", u"TarnwickSerif", u"TarnwickSerif-Bold"},
      {u"Tahoma", u"", u"Tahoma"},
      {u"a|b|c", u"a", u"b|c"},
      {u"|Face", u"", u"Face"},
      {u"Font|", u"Font", u""},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    const FontNames split = SplitFontNames(c.fontText);
    EXPECT_EQ(split.resourceName, c.resourceName);
    EXPECT_EQ(split.faceName, c.faceName);
  }
}

// The window refills the list on a language switch while the worker reads
// single texts: a read sees either the whole old block or the whole new one.
TEST(Texts, ReadsDuringRefillsSeeWholeBlocksOnly) {
  std::vector<std::u16string> english;
  std::vector<std::u16string> arabic;
  for (std::uint32_t id = 0; id < 18; ++id) {
    english.push_back(LoadString(id));
    arabic.push_back(LoadString(100 + id));
  }
  Texts texts;
  texts.LoadBlock(0, LoadString);
  // Every string load yields, so an unguarded refill would be caught half done.
  auto slowLoad = [](std::uint32_t id) {
    std::this_thread::yield();
    return LoadString(id);
  };

  std::atomic<bool> refilling{true};
  std::thread window([&] {
    // Even rounds load Arabic and odd ones English. The list starts out English, so every round
    // really changes the language.
    for (int round = 0; round < 100; ++round) texts.LoadBlock(round % 2 == 0 ? 100 : 0, slowLoad);
    refilling = false;
  });
  int reads = 0;
  int torn = 0;
  // The second condition ensures at least one pass of reads even if the other thread has finished
  // before this loop starts.
  while (refilling || reads == 0) {
    for (const int id : {text_id::kPathIsCaseSensitive, text_id::kDownloading}) {
      ++reads;
      try {
        const std::u16string text = texts.Get(id);
        if (text != english[id] && text != arabic[id]) ++torn;
      } catch (const platform::Exception&) {
        // An index error means the reader met a list that was emptied or only partly filled, which
        // counts as torn just like a wrong text.
        ++torn;
      }
    }
  }
  window.join();

  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

}  // namespace
