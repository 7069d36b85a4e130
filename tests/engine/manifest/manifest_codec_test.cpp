/*
 * Checks that the writing and the reading side of the manifest format agree. The first test spells
 * an entry with ManifestPath, EscapedAttribute and TimestampHex and hands the body to
 * ParseManifest. The second gives texts straight to TimestampFromHex, to fix which spellings it
 * takes.
 */
#include "engine/manifest/manifest_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/manifest/manifest.h"
#include "platform/code_page.h"

namespace {

// What make-manifest writes for one entry, read back by the engine's parser:
// the path through its separators and escaping, the timestamp through its
// bits, for the doubles whose bits are easiest to lose.
TEST(ManifestCodec, WhatTheWriterSpellsTheReaderReadsBackBitForBit) {
  const std::string slashPath = "a&b/<c> \"d\"/'e'.txt";
  for (const double timestamp :
       {0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1'700'000'000.25,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()}) {
    const std::string hex = TimestampHex(timestamp);
    const std::string body =
        "<files><file path=\"" + EscapedAttribute(ManifestPath(slashPath)) +
        "\" hash=\"00112233445566778899aabbccddeeff\" size=\"1\" timestamp=\"" + hex +
        "\"/></files>";
    ManifestSet manifest;
    File self;

    ASSERT_TRUE(ParseManifest(body, manifest, self)) << body;

    ASSERT_EQ(manifest.size(), 1u);
    // The smallest denormal has only its lowest bit set, so this also proves that leading zeros
    // are written out.
    EXPECT_EQ(hex.size(), 16u) << hex;
    // Compared as doubles, 0.0 and -0.0 would be equal and a lost sign would pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(manifest.begin()->timestamp),
              std::bit_cast<std::uint64_t>(timestamp))
        << hex;
    const std::string path = platform::Utf16ToUtf8(manifest.begin()->path);
    EXPECT_EQ(path, "a&b\\<c> \"d\"\\'e'.txt");
    EXPECT_EQ(SlashPath(path), slashPath);
  }
}

TEST(ManifestCodec, TimestampsOfFewerDigitsOrCapitalsAreReadAndOtherTextIsNot) {
  const std::optional<double> lowestBit = TimestampFromHex("1");
  ASSERT_TRUE(lowestBit);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*lowestBit), 1u);
  EXPECT_EQ(TimestampFromHex("7FF0000000000000"), std::numeric_limits<double>::infinity());
  // The seventeen-digit text has the value 1, so it is refused for its length and not for its
  // value.
  for (const char* text : {"", "00000000000000001", "0x1", "-1", "+1", " 1", "1 ", "g"}) {
    EXPECT_EQ(TimestampFromHex(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
