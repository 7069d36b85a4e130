#include "engine/manifest/manifest.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/manifest/manifest_body.h"
#include "engine/manifest/manifest_codec.h"
#include "engine/manifest/path_clash.h"
#include "engine/manifest/path_rules.h"
#include "engine/manifest/text_conversion.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/hex.h"
#include "platform/message_box.h"

namespace {

constexpr char16_t kErrorCaption[] = u"Error in XML file!";

bool IsNamed(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// A timestamp the codec does not read is refused in the words of a failed
// "0x"-prefixed signed 64-bit integer conversion.
double ReadTimestamp(std::string_view digits) {
  const std::optional<double> timestamp = TimestampFromHex(digits);
  if (!timestamp) {
    throw platform::ConvertError("'0x" + std::string(digits) + "' is not a valid integer value");
  }
  return *timestamp;
}

// The optional SHA-256 digest beside the MD5 one.
void ReadSha256(const pugi::xml_node& node, File& entry) {
  const pugi::xml_attribute sha256 = node.attribute("sha256");
  if (sha256) ParseSha256(entry, sha256.value());
}

// The launcher's own executable: path, digests and size only.
File ReadSelf(const pugi::xml_node& node) {
  File self;
  self.path = FromUtf8(node.attribute("path").value());
  ParseHash(self, node.attribute("hash").value());
  ReadSha256(node, self);
  self.size = node.attribute("size").as_llong(-1);
  return self;
}

// "<md5>:<size>" pairs between spaces. An offer that does not read so is
// left out: the entry still comes whole.
std::vector<PatchOffer> ReadPatches(std::string_view text) {
  std::vector<PatchOffer> offers;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view pair = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t colon = pair.find(':');
    PatchOffer offer;
    std::int64_t size = 0;
    const std::string_view digits = colon == std::string_view::npos ? "" : pair.substr(colon + 1);
    const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (colon == std::string_view::npos || !platform::ParseHex(pair.substr(0, colon), offer.base) ||
        error != std::errc() || rest != digits.data() + digits.size() || digits.empty() ||
        size <= 0) {
      continue;
    }
    offer.size = size;
    offers.push_back(offer);
  }
  return offers;
}

File ReadEntry(const pugi::xml_node& node) {
  const bool critical = IsNamed(node, "critical");
  const bool once = static_cast<bool>(node.attribute("once"));
  std::u16string path = FromUtf8(node.attribute("path").value());
  const std::string_view hashText = node.attribute("hash").value();
  const std::int64_t size = node.attribute("size").as_llong(0);
  const pugi::xml_attribute timestamp = node.attribute("timestamp");
  const double stamp = timestamp ? ReadTimestamp(timestamp.value()) : 0.0;
  File entry(critical, once, std::move(path), hashText, size, stamp);
  ReadSha256(node, entry);
  entry.zsize = node.attribute("zsize").as_llong(0);
  entry.patches = ReadPatches(node.attribute("patches").value());
  return entry;
}

// The most bytes any form of the entry could make the run receive.
std::int64_t LargestForm(const File& entry) {
  std::int64_t largest = std::max(entry.size, entry.zsize);
  for (const PatchOffer& offer : entry.patches) largest = std::max(largest, offer.size);
  return largest;
}

void ReportInvalid(const std::u16string& text) {
  platform::ShowMessage(text, kErrorCaption, platform::MessageIcon::Error);
}

// The one place where a manifest naming a path that is no usable entry path
// (outside the client folder, or a name Windows misreads) is refused: no file
// may be read or written for such a path, so the whole manifest is rejected
// before anything of it is used.
bool RefuseInvalidPath(const File& entry) {
  const std::optional<std::u16string_view> fault = PathFault(entry.path);
  if (!fault) return false;
  ReportInvalid(u"Invalid path (" + std::u16string(*fault) + u"): " + entry.path);
  return true;
}

void ReportClash(const PathClash& clash) {
  ReportInvalid(u"Invalid paths (" + std::u16string(clash.reason) + u"): \"" + clash.first +
                u"\" and \"" + clash.second + u"\"");
}

// A static site's objects folder: names of letters, digits, ".", "-" and "_"
// with "/" after each, none of them "." or "..", so that it stays beneath the
// base address whatever the server makes of it.
bool IsObjectsFolder(std::string_view folder) {
  if (folder.empty() || folder.back() != '/') return false;
  while (!folder.empty()) {
    const std::size_t slash = folder.find('/');
    const std::string_view name = folder.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
      if (!plain) return false;
    }
    folder.remove_prefix(slash + 1);
  }
  return true;
}

// Every entry of a static site is found by its SHA-256.
bool RefuseWithoutSha256(const File& entry) {
  if (entry.sha256) return false;
  ReportInvalid(u"Invalid entry (no SHA-256 on a static site): " + entry.path);
  return true;
}

}  // namespace

bool ParseManifest(std::string_view body, ManifestSet& manifest, File& self) {
  std::string objects;
  return ParseManifest(body, manifest, self, objects);
}

bool ParseManifest(std::string_view body, ManifestSet& manifest, File& self, std::string& objects) {
  const std::string text = ManifestText(body);
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    ReportInvalid(platform::FromAnsi(parsed.description()));
    return false;
  }
  const bool hasTimestampElement = document.find_node([](const pugi::xml_node& node) {
    return node.type() == pugi::node_element && IsNamed(node, "timestamp");
  });
  if (hasTimestampElement) {
    ReportInvalid(u"Invalid XML (contains <timestamp />)!");
    return false;
  }

  const pugi::xml_attribute objectsAttribute = document.document_element().attribute("objects");
  const std::string newObjects = objectsAttribute ? objectsAttribute.value() : "";
  const bool isStatic = static_cast<bool>(objectsAttribute);
  if (isStatic && !IsObjectsFolder(newObjects)) {
    ReportInvalid(u"Invalid objects folder: " + FromUtf8(newObjects));
    return false;
  }

  pugi::xml_node node = document.document_element().first_child();
  File newSelf;
  if (node && IsNamed(node, "self")) {
    newSelf = ReadSelf(node);
    if (RefuseInvalidPath(newSelf)) return false;
    if (isStatic && RefuseWithoutSha256(newSelf)) return false;
    if (newSelf.size < -1) {  // -1 stands for an absent size
      ReportInvalid(u"Invalid size (negative): " + newSelf.path);
      return false;
    }
    node = node.next_sibling();
  }
  ManifestSet accepted;
  std::int64_t total = 0;  // what the entries would make the run receive at most
  PathClashFinder clashes;
  std::optional<PathClash> clash;  // the first; reported once every entry passed its own checks
  for (; node; node = node.next_sibling()) {
    File entry = ReadEntry(node);
    if (RefuseInvalidPath(entry)) return false;
    if (isStatic && RefuseWithoutSha256(entry)) return false;
    if (entry.size < 0 || entry.zsize < 0) {
      ReportInvalid(u"Invalid size (negative): " + entry.path);
      return false;
    }
    if (__builtin_add_overflow(total, LargestForm(entry), &total)) {
      ReportInvalid(u"Invalid sizes (their sum is too large): " + entry.path);
      return false;
    }
    if (!clash) clash = clashes.Add(entry.path);
    // An entry whose path the set holds already is dropped, the first in
    // document order staying: the same path twice, or a spelling that the
    // set's order sees as the same and the clash check does not (case pairs
    // beyond the Latin, Greek and Cyrillic letters).
    accepted.insert(std::move(entry));
  }
  if (clash) {
    ReportClash(*clash);
    return false;
  }

  // Nothing of the previous manifest is replaced before the whole document
  // has been accepted.
  self = std::move(newSelf);
  manifest.swap(accepted);
  objects = newObjects;
  return true;
}
