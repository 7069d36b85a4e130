/*
 * Runs whole manifest bodies through ParseManifest and checks its three outcomes: true with the
 * set and the self entry filled, false with an error message, or an exception with no message.
 * Each outcome has a table of cases and a parameterized test that starts from records made by
 * Earlier, which an accepted body must replace and the other two must leave alone. Summary reduces
 * records to entries that can be compared and printed, and a MessageRecorder gathers what the
 * parser reports. Single tests cover digests, patches, the objects folder and the limit on path
 * length.
 */
#include "engine/manifest/manifest.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "support/message_recorder.h"

namespace {

// What a test compares of one parsed entry; paths in UTF-8, timestamps as
// their bit patterns so that -0.0 and denormals compare exactly.
struct Entry {
  // The digests, the .zst size and the patches are not part of this summary; tests of their own
  // further down check them.
  std::string path;
  bool critical = false;
  bool once = false;
  std::int64_t size = 0;
  std::uint64_t timestampBits = 0;
  bool operator==(const Entry&) const = default;
};

// Prints the timestamp as hexadecimal bits, in the form the tables use. The stream keeps std::hex
// until it is told otherwise, so without std::dec the size of the next entry in a printed vector
// would come out in hexadecimal too.
void PrintTo(const Entry& e, std::ostream* out) {
  *out << "{\"" << e.path << "\"" << (e.critical ? " critical" : "") << (e.once ? " once" : "")
       << " size=" << e.size << " timestamp=0x" << std::hex << e.timestampBits << std::dec << "}";
}

Entry Summary(const File& file) {
  return {platform::Utf16ToUtf8(file.path), file.critical, file.once, file.size,
          std::bit_cast<std::uint64_t>(file.timestamp)};
}

// Keeps the set's order, so expected lists are written sorted by path and not in document order.
std::vector<Entry> Summary(const ManifestSet& manifest) {
  std::vector<Entry> entries;
  for (const File& file : manifest) entries.push_back(Summary(file));
  return entries;
}

// The set and the self entry hold these before each call, to see that a
// refused manifest leaves them as they were.
File Earlier(std::u16string path) {
  // Size 7 and timestamp 2.0 differ from the defaults of a record, so one that was reset can be
  // told from one that was left alone.
  return File(false, false, std::move(path), "00112233445566778899aabbccddeeff", 7, 2.0);
}
// Repeats the size and timestamp that Earlier sets; the two have to be changed together.
Entry EarlierSummary(std::string path) {
  return {std::move(path), false, false, 7, std::bit_cast<std::uint64_t>(2.0)};
}

// A body that has to parse without any message, with everything the call should leave behind.
struct AcceptedCase {
  // Used as the test's name by the lambda at the end of the table, so it has to be unique and free
  // of spaces and punctuation.
  const char* name;
  std::string body;
  std::vector<Entry> entries;  // in the set's order
  Entry self;                  // default when there is no self element
};

void PrintTo(const AcceptedCase& c, std::ostream* out) {
  *out << c.name;
}

class AcceptedManifest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedManifest, FillsTheSetAndTheSelfEntry) {
  const AcceptedCase& c = GetParam();
  // Stands ahead of the call, so that a message reported while parsing is caught.
  MessageRecorder recorder;
  // The set starts with an entry on purpose: if parsing added to it instead of replacing its
  // contents, earlier.txt would still be there and the comparison would fail.
  ManifestSet manifest = {Earlier(u"earlier.txt")};
  File self = Earlier(u"earlier.exe");
  // Stops here on a refusal, because the comparisons after it would only show the earlier records;
  // the recorded lines give the parser's own reason.
  ASSERT_TRUE(ParseManifest(c.body, manifest, self)) << testing::PrintToString(recorder.Lines());
  EXPECT_EQ(Summary(manifest), c.entries);
  // For a body without a self element the expected entry is a default one, so the earlier self
  // must be reset and not merely left in place.
  EXPECT_EQ(Summary(self), c.self);
  EXPECT_EQ(recorder.Lines(), std::vector<std::string>{});
}

// The bits of the double 1.0: sign 0, exponent field 0x3FF, fraction 0.
constexpr std::uint64_t kOneBits = 0x3FF0000000000000;

// A few rows lean on others. The self element counts as such only as the first element, though
// comments and instructions may precede it; later it is an ordinary entry. Its timestamp "ZZ" does
// no harm because it is not read, while the same text on an ordinary entry raises an exception in
// the table of raising bodies. 9437185000 is above 4294967295, so reading the size in 32 bits
// would show. Of two entries with the very same path the first stays, so size 5 wins over 9 and
// the critical mark is dropped.
INSTANTIATE_TEST_SUITE_P(
    Manifests, AcceptedManifest,
    testing::Values(
        AcceptedCase{"EmptyDocumentElement", "<files/>", {}, {}},
        AcceptedCase{"DocumentElementWithAnyName",
                     R"(<anything>
  <file path="a.txt" hash="00112233445566778899aabbccddeeff" size="10"/>
</anything>)",
                     {{"a.txt", false, false, 10, 0}},
                     {}},
        AcceptedCase{"TheSamePathTwiceKeepsTheFirstInDocumentOrder",
                     R"(<files>
  <file path="Data\A.txt" hash="00112233445566778899aabbccddeeff" size="5"/>
  <critical path="Data\A.txt" hash="00112233445566778899aabbccddeeff" size="9"/>
</files>)",
                     {{"Data\\A.txt", false, false, 5, 0}},
                     {}},
        AcceptedCase{"CriticalOnlyByTheExactName",
                     R"(<files>
  <critical path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
  <Critical path="b" hash="00112233445566778899aabbccddeeff" size="1"/>
  <normal path="c" hash="00112233445566778899aabbccddeeff" size="1"/>
  <CRITICAL path="d" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                     {{"a", true, false, 1, 0},
                      {"b", false, false, 1, 0},
                      {"c", false, false, 1, 0},
                      {"d", false, false, 1, 0}},
                     {}},
        AcceptedCase{
            "OnceByPresenceWhateverItsValue",
            R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1" once=""/>
  <file path="b" hash="00112233445566778899aabbccddeeff" size="1" once="0"/>
  <file path="c" hash="00112233445566778899aabbccddeeff" size="1" Once="1"/>
</files>)",
            {{"a", false, true, 1, 0}, {"b", false, true, 1, 0}, {"c", false, false, 1, 0}},
            {}},
        AcceptedCase{"SizeReadAsSigned64BitAndZeroWhenAbsent",
                     R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="9437185000"/>
  <file path="b" hash="00112233445566778899aabbccddeeff"/>
</files>)",
                     {{"a", false, false, 9437185000, 0}, {"b", false, false, 0, 0}},
                     {}},
        AcceptedCase{"TimestampDigitsAreTheBitsOfTheDouble",
                     R"(<files>
  <file path="absent" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="one" hash="00112233445566778899aabbccddeeff" size="1" timestamp="3FF0000000000000"/>
  <file path="one-lower" hash="00112233445566778899aabbccddeeff" size="1" timestamp="3ff0000000000000"/>
  <file path="low-end" hash="00112233445566778899aabbccddeeff" size="1" timestamp="1"/>
  <file path="sign-bit" hash="00112233445566778899aabbccddeeff" size="1" timestamp="8000000000000000"/>
</files>)",
                     {{"absent", false, false, 1, 0},
                      {"low-end", false, false, 1, 1},
                      {"one", false, false, 1, kOneBits},
                      {"one-lower", false, false, 1, kOneBits},
                      {"sign-bit", false, false, 1, 0x8000000000000000}},
                     {}},
        AcceptedCase{"SelfEntryTakesPathHashAndSizeOnly",
                     R"(<files>
  <self path="Launcher.exe" hash="00112233445566778899AABBCCDDEEFF" size="300" timestamp="ZZ" once=""/>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                     {{"a", false, false, 1, 0}},
                     {"Launcher.exe", false, false, 300, 0}},
        AcceptedCase{
            "SelfSizeIsMinusOneWhenAbsent",
            R"(<files><self path="L.exe" hash="00112233445566778899aabbccddeeff"/></files>)",
            {},
            {"L.exe", false, false, -1, 0}},
        AcceptedCase{"SelfNotFirstIsAnOrdinaryEntry",
                     R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
  <self path="b" hash="00112233445566778899aabbccddeeff" size="3" timestamp="3FF0000000000000"/>
</files>)",
                     {{"a", false, false, 1, 0}, {"b", false, false, 3, kOneBits}},
                     {}},
        AcceptedCase{"CommentsAndInstructionsAreDropped",
                     R"(<?xml version="1.0"?>
<files><!-- the launcher comes first --><?note x?>
  <self path="L.exe" hash="00112233445566778899aabbccddeeff" size="2"/>
  <!-- files -->
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                     {{"a", false, false, 1, 0}},
                     {"L.exe", false, false, 2, 0}},
        AcceptedCase{"AnythingInsideAnEntryIsIgnored",
                     R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1">text<file path="inner"/><Timestamp/></file>
</files>)",
                     {{"a", false, false, 1, 0}},
                     {}},
        AcceptedCase{"EncodingDeclarationIsIgnored",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                     "<files><file path=\"\xC3\x84\\\xC3\xB6.txt\" "
                     "hash=\"00112233445566778899aabbccddeeff\" size=\"1\"/></files>",
                     {{"\xC3\x84\\\xC3\xB6.txt", false, false, 1, 0}},
                     {}},
        AcceptedCase{"DotsInsideNamesStayInsideTheClientFolder",
                     R"(<files>
  <self path="..a" hash="00112233445566778899aabbccddeeff"/>
  <file path="a..b" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path=".\z" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                     {{".\\z", false, false, 1, 0}, {"a..b", false, false, 1, 0}},
                     {"..a", false, false, -1, 0}},
        AcceptedCase{"EntryWithoutPath",
                     R"(<files><file hash="00112233445566778899aabbccddeeff" size="1"/></files>)",
                     {{"", false, false, 1, 0}},
                     {}}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

TEST(ParseManifest, ReadsTheDigestOfEntriesAndSelf) {
  ManifestSet manifest;
  File self;
  // The self entry and the file carry different digests, so a mix-up between the two records would
  // be seen.
  ASSERT_TRUE(ParseManifest(R"(<files>
  <self path="L.exe" hash="0123456789ABCDEF0123456789abcdef"/>
  <file path="a" hash="FEDCBA9876543210fedcba9876543210" size="1"/>
</files>)",
                            manifest, self));
  // The text spells the same eight bytes twice, with capital letters in the first half and small
  // ones in the second, so both halves must come out alike.
  const std::array<std::uint8_t, 16> selfDigest = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  const std::array<std::uint8_t, 16> entryDigest = {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10,
                                                    0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  EXPECT_EQ(self.hash, selfDigest);
  // Stops on an empty set, whose begin() must not be dereferenced.
  ASSERT_EQ(manifest.size(), 1u);
  EXPECT_EQ(manifest.begin()->hash, entryDigest);
}

TEST(ParseManifest, ReadsAnOptionalSha256OfEntriesAndSelf) {
  ManifestSet manifest;
  File self;
  // Sixty-four digits: the same sixteen bytes twice, once with capital and once with small
  // letters.
  const std::string sha256 = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
  // The raw literals break off right after the opening quote of each sha256 value and go on with
  // its closing quote, so the digest is spliced in between.
  ASSERT_TRUE(ParseManifest(R"(<files>
  <self path="L.exe" hash="0123456789ABCDEF0123456789abcdef" sha256=")" +
                                sha256 + R"("/>
  <file path="a" hash="FEDCBA9876543210fedcba9876543210" sha256=")" +
                                sha256 + R"("/>
  <file path="b" hash="FEDCBA9876543210fedcba9876543210"/>
</files>)",
                            manifest, self));
  platform::Sha256Digest digest{};
  // Builds the expected bytes 00, 11, 22 up to ff and then once more: k = 17 gives 0x11 * 1, the
  // same as k = 1.
  for (std::size_t k = 0; k < digest.size(); ++k)
    digest[k] = static_cast<std::uint8_t>(0x11 * (k % 16));
  EXPECT_EQ(self.sha256, digest);
  ASSERT_EQ(manifest.size(), 2u);
  EXPECT_EQ(manifest.begin()->sha256, digest);
  // An absent attribute leaves the optional without a value. That differs from an attribute that
  // is present but empty, which raises an exception on the self entry (EmptySelfSha256).
  EXPECT_FALSE(std::next(manifest.begin())->sha256.has_value());
}

// The .zst size and the patches on offer; an offer that does not read as
// "<md5>:<size>" is left out, and the entry still comes whole.
TEST(ParseManifest, ReadsTheZstdSizeAndThePatchesOnOffer) {
  ManifestSet manifest;
  File self;
  // Of the five offers the first and the last survive. The ones between fail on their digest
  // ("nohash"), on a size that is no number ("x") and on a size of zero. The list runs over a line
  // break, which has to part two offers just as a space does.
  ASSERT_TRUE(ParseManifest(R"(<files>
  <file path="a" hash="FEDCBA9876543210fedcba9876543210" size="9" zsize="7"
        patches="00112233445566778899AABBCCDDEEFF:5 nohash:4 00112233445566778899aabbccddeef0:x
                 00112233445566778899aabbccddeeff:0 ffeeddccbbaa99887766554433221100:3"/>
  <file path="b" hash="FEDCBA9876543210fedcba9876543210" size="9"/>
</files>)",
                            manifest, self));
  ASSERT_EQ(manifest.size(), 2u);
  // Refers into the set, so it holds only while the entry stays there.
  const File& a = *manifest.begin();
  EXPECT_EQ(a.zsize, 7);
  ASSERT_EQ(a.patches.size(), 2u);
  // The first and last byte of the digest together would reveal a reversed order.
  EXPECT_EQ(a.patches[0].base[0], 0x00);
  EXPECT_EQ(a.patches[0].base[15], 0xff);
  EXPECT_EQ(a.patches[0].size, 5);
  // The surviving offers keep the order of the attribute, with no gap where others were dropped.
  EXPECT_EQ(a.patches[1].base[0], 0xff);
  EXPECT_EQ(a.patches[1].size, 3);
  const File& b = *std::next(manifest.begin());
  // Without the attributes the size is 0 and the list is empty; neither is an error.
  EXPECT_EQ(b.zsize, 0);
  EXPECT_TRUE(b.patches.empty());
}

// A static site names its objects folder on the root; a site under paths
// names none.
TEST(ParseManifest, ReadsTheObjectsFolderOfAStaticSite) {
  // Carries a SHA-256 because entries are refused without one as soon as the root names an objects
  // folder. The same entry then serves all the roots below.
  const std::string entry =
      R"(<file path="a" hash="00112233445566778899aabbccddeeff" size="1" sha256=")" +
      std::string(64, 'a') + R"("/>)";
  struct Case {
    // Only the opening tag; the entry and the closing tag are added at the call.
    std::string root;
    std::string objects;
  };
  // The last folder shows that nested folders and names with a hyphen, an underscore, a dot and
  // digits are accepted.
  for (const Case& c : {Case{"<files>", ""}, Case{R"(<files objects="objects/">)", "objects/"},
                        Case{R"(<files objects="cdn/v-2_x.y/">)", "cdn/v-2_x.y/"}}) {
    ManifestSet manifest;
    File self;
    // Stale on purpose: a root without the attribute has to set this to empty, or a folder from an
    // earlier manifest would live on.
    std::string objects = "left from before";
    ASSERT_TRUE(ParseManifest(c.root + entry + "</files>", manifest, self, objects)) << c.root;
    EXPECT_EQ(objects, c.objects);
  }
}

// A body in one particular encoding or line-break style, and the path its entry should yield
// before the system code page is taken into account.
struct EncodedCase {
  const char* name;
  std::string body;
  std::string path;  // of the one entry, UTF-8
};

void PrintTo(const EncodedCase& c, std::ostream* out) {
  *out << c.name;
}

class EncodedManifest : public testing::TestWithParam<EncodedCase> {};

// A body with a byte-order mark is read through the system's 8-bit code
// page: UTF-8 on POSIX systems, so every character is kept; on Windows the
// ANSI code page, which keeps only its own characters.
TEST_P(EncodedManifest, IsReadThroughTheSystemCodePage) {
  MessageRecorder recorder;
  ManifestSet manifest;
  File self;
  ASSERT_TRUE(ParseManifest(GetParam().body, manifest, self))
      << testing::PrintToString(recorder.Lines());
  // Takes the expected path the way the body goes: into the 8-bit code page, then read as UTF-8.
  // Where the code page is UTF-8 the path comes out unchanged. The rows without a byte-order mark
  // use the plain path "a", which the conversion does not alter.
  const std::string path = platform::Utf16ToUtf8(
      platform::Utf8ToUtf16(platform::ToAnsi(platform::Utf8ToUtf16(GetParam().path))));
  EXPECT_EQ(Summary(manifest), (std::vector<Entry>{{path, false, false, 1, 0}}));
}

// Spells the text as UTF-16 bytes behind a byte-order mark. Each code unit is split by itself, so
// a surrogate pair keeps its order and only the bytes within a unit change places: U+00C4 becomes
// 00 C4 in big-endian and C4 00 in little-endian order.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // The braces build a string from exactly two characters, so the zero byte of a plain letter is
    // kept and does not end the string.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Declares UTF-16 although the parser reads the text after its conversion to 8 bits, so the
// declaration must not make it decode the text a second time. One letter outside ASCII and one
// surrogate pair test both kinds of code unit.
constexpr std::u16string_view kWideManifest =
    u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<files>\r\n"
    u"  <file path=\"\u00c4\\\U0001F600.txt\" hash=\"00112233445566778899aabbccddeeff\" "
    u"size=\"1\"/>\r\n</files>\r\n";

// Both UTF-16 rows come from one text and expect one path, so only the byte order differs between
// them. The line-break rows also put a break between two attributes inside a tag, where it must
// count as white space.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedManifest,
    testing::Values(
        EncodedCase{"Utf8ByteOrderMark",
                    "\xEF\xBB\xBF<files><file path=\"\xC3\x84\" "
                    "hash=\"00112233445566778899aabbccddeeff\" size=\"1\"/></files>",
                    "\xC3\x84"},
        EncodedCase{"Utf16LittleEndian", Utf16(kWideManifest, false),
                    "\xC3\x84\\\xF0\x9F\x98\x80.txt"},
        EncodedCase{"Utf16BigEndian", Utf16(kWideManifest, true), "\xC3\x84\\\xF0\x9F\x98\x80.txt"},
        EncodedCase{"CarriageReturnLineBreaks",
                    "<files>\r<file path=\"a\"\rhash=\"00112233445566778899aabbccddeeff\" "
                    "size=\"1\"/>\r</files>",
                    "a"},
        EncodedCase{"CarriageReturnLineFeedLineBreaks",
                    "<files>\r\n<file path=\"a\"\r\nhash=\"00112233445566778899aabbccddeeff\" "
                    "size=\"1\"/>\r\n</files>\r\n",
                    "a"}),
    [](const testing::TestParamInfo<EncodedCase>& info) { return info.param.name; });

// A body that ParseManifest turns down by returning false, with the one message it should report.
// Bodies that make it throw are in RaisingCase.
struct RefusedCase {
  const char* name;
  std::string body;
  std::string report;  // "caption: text"
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusedManifest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedManifest, IsReportedAndLeavesSetAndSelfAsTheyWere) {
  const RefusedCase& c = GetParam();
  MessageRecorder recorder;
  // Filled beforehand, since an empty set could not show whether a refused body had cleared it.
  ManifestSet manifest = {Earlier(u"earlier.txt")};
  File self = Earlier(u"earlier.exe");
  EXPECT_FALSE(ParseManifest(c.body, manifest, self));
  // Comparing the whole list also rules out a second message: a body with several faults is
  // reported for one of them only.
  EXPECT_EQ(recorder.Lines(), std::vector<std::string>{c.report});
  // Has to hold before front() is called, which is undefined on an empty list.
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages().front().icon, platform::MessageIcon::Error);
  // This holds even for a body with valid entries ahead of the fault
  // (OutsidePathAfterValidEntries), so no entry may reach the caller's records before the whole
  // body has passed.
  EXPECT_EQ(Summary(manifest), std::vector<Entry>{EarlierSummary("earlier.txt")});
  EXPECT_EQ(Summary(self), EarlierSummary("earlier.exe"));
}

// Puts the path into the attribute as it stands, so callers must pass text without quotes,
// ampersands or angle brackets; backslashes need no escaping in XML.
std::string OneEntry(const std::string& path) {
  return "<files><file path=\"" + path +
         "\" hash=\"00112233445566778899aabbccddeeff\" size=\"1\"/></files>";
}

// The report ends with the path exactly as the manifest spells it, so the same text goes into the
// body and into the expected message.
RefusedCase InvalidPath(const char* name, const std::string& path, const std::string& fault) {
  return {name, OneEntry(path), "Error in XML file!: Invalid path (" + fault + "): " + path};
}

RefusedCase OutsidePath(const char* name, const std::string& path) {
  return InvalidPath(name, path, "outside the client folder");
}

// The root has no entries, so nothing but the folder itself can cause the refusal. For the empty
// folder the message ends after the colon and the space.
RefusedCase ObjectsFolder(const char* name, const std::string& folder) {
  return {name, "<files objects=\"" + folder + "\"/>",
          "Error in XML file!: Invalid objects folder: " + folder};
}

// Several rows fix which fault is named. A timestamp element wins over a bad digest, and wherever
// it stands it is found, even as the root. "Maps/a.pak" and "maps/b.pak" clash through their
// folder though the file names differ, and "b.pak" between them does not matter. In the rows about
// sums, entry a alone brings the total to 9223372036854775807, the largest signed 64-bit value,
// and still passes; b no longer fits and is the one reported. A negative .zst size gets the same
// message as a negative size.
INSTANTIATE_TEST_SUITE_P(
    Manifests, RefusedManifest,
    testing::Values(
        // The objects folder stays beneath the base address, whatever the
        // server makes of it, and every entry of a static site is found by
        // its SHA-256.
        ObjectsFolder("ObjectsFolderWithAParentStep", "objects/../../"),
        ObjectsFolder("ObjectsFolderFromTheServersRoot", "/objects/"),
        ObjectsFolder("ObjectsFolderOnAnotherServer", "https://example.com/objects/"),
        ObjectsFolder("ObjectsFolderWithoutTheFinalSlash", "objects"),
        ObjectsFolder("ObjectsFolderWithAnEncodedStep", "%2e%2e/"),
        ObjectsFolder("EmptyObjectsFolder", ""),
        RefusedCase{"StaticSiteEntryWithoutSha256", R"(<files objects="objects/">
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                    "Error in XML file!: Invalid entry (no SHA-256 on a static site): a"},
        RefusedCase{"StaticSiteSelfWithoutSha256", R"(<files objects="objects/">
  <self path="Launcher.exe" hash="00112233445566778899aabbccddeeff" size="2"/>
</files>)",
                    "Error in XML file!: Invalid entry (no SHA-256 on a static site): "
                    "Launcher.exe"},
        RefusedCase{"UnclosedStartTag", "<files><file",
                    "Error in XML file!: Error parsing start element tag"},
        RefusedCase{"EmptyBody", "", "Error in XML file!: No document element found"},
        RefusedCase{"MissingEndTag", "<files>", "Error in XML file!: Start-end tags mismatch"},
        RefusedCase{"TimestampElementBetweenEntries", R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
  <timestamp/>
</files>)",
                    "Error in XML file!: Invalid XML (contains <timestamp />)!"},
        RefusedCase{"TimestampElementNestedInAnEntry", R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"><x><timestamp>1</timestamp></x></file>
</files>)",
                    "Error in XML file!: Invalid XML (contains <timestamp />)!"},
        RefusedCase{"TimestampDocumentElement", "<timestamp/>",
                    "Error in XML file!: Invalid XML (contains <timestamp />)!"},
        // The timestamp check comes before any digest is read.
        RefusedCase{"TimestampElementBesideAnInvalidDigest",
                    R"(<files><file path="a" hash="bad"/><timestamp/></files>)",
                    "Error in XML file!: Invalid XML (contains <timestamp />)!"},
        OutsidePath("ParentStep", "..\\x"), OutsidePath("ParentStepInTheMiddle", "a\\..\\b"),
        OutsidePath("ParentStepWithSlashes", "a/../b"), OutsidePath("ParentStepAtTheEnd", "a\\.."),
        OutsidePath("ParentFolderItself", ".."), OutsidePath("LeadingBackslash", "\\abs"),
        OutsidePath("LeadingSlash", "/abs"), OutsidePath("NetworkShare", "\\\\server\\share\\x"),
        OutsidePath("DriveLetter", "C:\\x"), OutsidePath("DriveRelative", "c:x"),
        OutsidePath("LongPathPrefix", "\\\\?\\C:\\x"), OutsidePath("DeviceNamespace", "\\\\.\\nul"),
        InvalidPath("DeviceName", "nul", "a device name on Windows"),
        InvalidPath("DeviceNameWithExtensionsInAFolder", "maps\\Con.tar.gz",
                    "a device name on Windows"),
        InvalidPath("SuperscriptPort", "COM\xC2\xB9.log", "a device name on Windows"),
        InvalidPath("AlternateDataStream", "a.txt:stream", "a colon in a name"),
        InvalidPath("TrailingDot", "readme.", "a name ending in a dot or a space"),
        InvalidPath("FolderOfDots", "x\\...\\y", "a name ending in a dot or a space"),
        InvalidPath("TrailingSpaceOfAFolder", "maps \\a.pak", "a name ending in a dot or a space"),
        RefusedCase{"SelfWithADeviceName", R"(<files>
  <self path="AUX.exe" hash="00112233445566778899aabbccddeeff" size="2"/>
</files>)",
                    "Error in XML file!: Invalid path (a device name on Windows): AUX.exe"},
        // On Windows both name one file; the Linux launcher refuses them too,
        // so a manifest behaves alike for every player.
        RefusedCase{"PathsThatDifferOnlyInLetterCase", R"(<files>
  <file path="Data\A.txt" hash="00112233445566778899aabbccddeeff" size="5"/>
  <critical path="data\a.TXT" hash="00112233445566778899aabbccddeeff" size="9"/>
</files>)",
                    "Error in XML file!: Invalid paths (one name in two letter cases): "
                    "\"Data\\A.txt\" and \"data\\a.TXT\""},
        RefusedCase{"FoldersThatDifferOnlyInLetterCase", R"(<files>
  <file path="Maps/a.pak" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="b.pak" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="maps/b.pak" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                    "Error in XML file!: Invalid paths (one name in two letter cases): "
                    "\"Maps/a.pak\" and \"maps/b.pak\""},
        RefusedCase{"OneFileInTwoSpellings", R"(<files>
  <file path="maps\a.pak" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="maps/a.pak" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                    "Error in XML file!: Invalid paths (two spellings of one file): "
                    "\"maps\\a.pak\" and \"maps/a.pak\""},
        RefusedCase{
            "SelfOutsideTheClientFolder", R"(<files>
  <self path="..\Launcher.exe" hash="00112233445566778899aabbccddeeff" size="2"/>
</files>)",
            "Error in XML file!: Invalid path (outside the client folder): ..\\Launcher.exe"},
        // Valid entries before it are not kept either; an entry's own fault is
        // reported before the clash of two entries ("a" and "A").
        RefusedCase{"OutsidePathAfterValidEntries", R"(<files>
  <self path="L.exe" hash="00112233445566778899aabbccddeeff" size="2"/>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="A" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="../a" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                    "Error in XML file!: Invalid path (outside the client folder): ../a"},
        RefusedCase{"NegativeSize", R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
  <file path="c" hash="00112233445566778899aabbccddeeff" size="-3"/>
</files>)",
                    "Error in XML file!: Invalid size (negative): c"},
        RefusedCase{"NegativeSelfSize", R"(<files>
  <self path="L.exe" hash="00112233445566778899aabbccddeeff" size="-2"/>
</files>)",
                    "Error in XML file!: Invalid size (negative): L.exe"},
        RefusedCase{"NegativeZstdSize", R"(<files>
  <file path="c" hash="00112233445566778899aabbccddeeff" size="3" zsize="-3"/>
</files>)",
                    "Error in XML file!: Invalid size (negative): c"},
        // What a run could receive counts its largest form.
        RefusedCase{"PatchSizesWhoseSumDoesNotFit", R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"
        patches="00112233445566778899aabbccddeeff:9223372036854775807"/>
  <file path="b" hash="00112233445566778899aabbccddeeff" size="1" zsize="9223372036854775807"/>
</files>)",
                    "Error in XML file!: Invalid sizes (their sum is too large): b"},
        // Two entries of the largest size once overflowed the total to receive.
        RefusedCase{"SizesWhoseSumDoesNotFit", R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="9223372036854775807"/>
  <file path="b" hash="00112233445566778899aabbccddeeff" size="9223372036854775807"/>
</files>)",
                    "Error in XML file!: Invalid sizes (their sum is too large): b"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A body whose fault reaches the caller as an exception: digests and timestamps that cannot be
// read, unlike the structural faults, paths and sizes in RefusedCase.
struct RaisingCase {
  const char* name;
  std::string body;
  bool convertError;  // platform::ConvertError rather than the general type
  std::string message;
};

void PrintTo(const RaisingCase& c, std::ostream* out) {
  *out << c.name;
}

class RaisingManifest : public testing::TestWithParam<RaisingCase> {};

TEST_P(RaisingManifest, RaisesAndLeavesSetAndSelfAsTheyWere) {
  const RaisingCase& c = GetParam();
  MessageRecorder recorder;
  // The same starting records as for refused bodies: leaving by an exception must not lose them
  // either.
  ManifestSet manifest = {Earlier(u"earlier.txt")};
  File self = Earlier(u"earlier.exe");
  try {
    // The result is not looked at, because returning at all, with true or false, is the failure
    // reported on the next line.
    ParseManifest(c.body, manifest, self);
    FAIL() << "no exception";
  } catch (const platform::Exception& error) {
    EXPECT_EQ(std::string(error.what()), c.message);
    // Checks the type both ways: a general exception where a ConvertError is expected fails, and
    // so does a ConvertError where the general type is expected. The handler catches by reference,
    // so the cast and typeid see the type that was really thrown.
    EXPECT_EQ(dynamic_cast<const platform::ConvertError*>(&error) != nullptr, c.convertError)
        << typeid(error).name();
  }
  // The exception alone carries the fault; a message as well would report it twice.
  EXPECT_EQ(recorder.Lines(), std::vector<std::string>{});
  EXPECT_EQ(Summary(manifest), std::vector<Entry>{EarlierSummary("earlier.txt")});
  EXPECT_EQ(Summary(self), EarlierSummary("earlier.exe"));
}

// The expected message puts "0x" in front of the text as received: "ZZ" gives '0xZZ', the empty
// text gives '0x', and "0x1" gives '0x0x1'. The entry has no size, which is allowed, so the
// timestamp is its only fault.
RaisingCase BadTimestamp(const char* name, const std::string& text) {
  return {name,
          "<files><file path=\"a\" hash=\"00112233445566778899aabbccddeeff\" timestamp=\"" + text +
              "\"/></files>",
          true, "'0x" + text + "' is not a valid integer value"};
}

// Stray text between entries is taken for an entry without attributes, so it ends in the message
// for an empty digest, the same as in MissingDigest. White space between entries does not, as the
// indented bodies accepted above show. The digest of 63 letters and a "g" has the full 64
// characters and so gets past a check of the length alone. A SHA-256 may be left out, but once
// present it has to be complete.
INSTANTIATE_TEST_SUITE_P(
    Manifests, RaisingManifest,
    testing::Values(
        RaisingCase{"DigestOf31Digits",
                    R"(<files><file path="a" hash="00112233445566778899aabbccddeef"/></files>)",
                    false, "Invalid hash: 00112233445566778899aabbccddeef"},
        RaisingCase{"DigestOf33Digits",
                    R"(<files><file path="a" hash="00112233445566778899aabbccddeeff0"/></files>)",
                    false, "Invalid hash: 00112233445566778899aabbccddeeff0"},
        RaisingCase{"MissingDigest", R"(<files><file path="a" size="1"/></files>)", false,
                    "Invalid hash: "},
        RaisingCase{"InvalidSelfDigest", R"(<files><self path="L.exe" hash="xyz"/></files>)", false,
                    "Invalid hash: xyz"},
        RaisingCase{"TextBetweenEntries", R"(<files>
  <file path="a" hash="00112233445566778899aabbccddeeff" size="1"/>
  stray text
  <file path="b" hash="00112233445566778899aabbccddeeff" size="1"/>
</files>)",
                    false, "Invalid hash: "},
        RaisingCase{"Sha256Of63Digits",
                    "<files><file path=\"a\" hash=\"00112233445566778899aabbccddeeff\" "
                    "sha256=\"" +
                        std::string(63, 'a') + "\"/></files>",
                    false, "Invalid hash: " + std::string(63, 'a')},
        RaisingCase{"Sha256NotHexadecimal",
                    "<files><file path=\"a\" hash=\"00112233445566778899aabbccddeeff\" "
                    "sha256=\"" +
                        std::string(63, 'a') + "g\"/></files>",
                    false, "Invalid hash: " + std::string(63, 'a') + "g"},
        RaisingCase{
            "EmptySelfSha256",
            R"(<files><self path="L.exe" hash="00112233445566778899aabbccddeeff" sha256=""/></files>)",
            false, "Invalid hash: "},
        BadTimestamp("TimestampNotHexadecimal", "ZZ"), BadTimestamp("EmptyTimestamp", ""),
        BadTimestamp("TimestampOf17Digits", "00000000000000001"),
        BadTimestamp("TimestampWithPrefix", "0x1"), BadTimestamp("NegativeTimestamp", "-1"),
        BadTimestamp("TimestampWithSpace", " 1")),
    [](const testing::TestParamInfo<RaisingCase>& info) { return info.param.name; });

TEST(ParseManifest, PathOf4094CodeUnitsPassesWithoutWarning) {
  MessageRecorder recorder;
  ManifestSet manifest;
  File self;
  // The longest path that passes without a warning, one code unit below the next test.
  ASSERT_TRUE(ParseManifest(OneEntry(std::string(4094, 'a')), manifest, self));
  EXPECT_EQ(recorder.Lines(), std::vector<std::string>{});
  EXPECT_EQ(manifest.begin()->path.size(), 4094u);
}

TEST(ParseManifest, PathOf4095CodeUnitsWarnsAndParsingGoesOn) {
  MessageRecorder recorder;
  ManifestSet manifest;
  File self;
  const std::string path(4095, 'a');
  ASSERT_TRUE(ParseManifest(OneEntry(path), manifest, self));
  // The warning quotes the path in full and, unlike the errors above, does not make the call
  // return false.
  EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"Warning: Too long: \"" + path + "\""});
  // At this length the warning comes although nothing is lost yet: all 4095 code units are kept.
  EXPECT_EQ(manifest.begin()->path.size(), 4095u);
}

// The folder check sees the path as it is used: cut to 4095 code units,
// "b...b\..." ends in a ".." step.
TEST(ParseManifest, PathThatLeavesTheClientFolderOnceCutIsRefused) {
  MessageRecorder recorder;
  ManifestSet manifest;
  File self;
  // 4092 letters, a backslash and three dots make 4096 code units. The cut takes the last dot and
  // leaves "..", a parent step. Checked before the cut, the name "..." would have been refused for
  // its final dot instead, with a different message.
  const std::string path = std::string(4092, 'b') + "\\...";
  EXPECT_FALSE(ParseManifest(OneEntry(path), manifest, self));
  // The order matters: the warning comes first and quotes the whole path, then the error quotes
  // the 4095 code units that were left.
  EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{
                                  "Warning: Too long: \"" + path + "\"",
                                  "Error in XML file!: Invalid path (outside the client folder): " +
                                      path.substr(0, 4095)}));
  // The set was empty before the call, so this shows that the refused entry was not added.
  EXPECT_TRUE(manifest.empty());
}

}  // namespace
