#include "manifest_writer.h"

#include "engine/manifest/manifest_codec.h"

namespace {

std::string CommonAttributes(const ManifestEntry& entry) {
  return " path=\"" + EscapedAttribute(entry.path) + "\" hash=\"" + entry.md5Hex + "\" sha256=\"" +
         entry.sha256Hex + "\" size=\"" + std::to_string(entry.compressedSize) + "\"";
}

}  // namespace

std::string RenderManifest(const std::optional<ManifestEntry>& self,
                           const std::vector<ManifestEntry>& entries) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n";
  if (self) text += "  <self" + CommonAttributes(*self) + "/>\n";
  for (const ManifestEntry& entry : entries) {
    text += entry.critical ? "  <critical" : "  <file";
    text += CommonAttributes(entry);
    text += " timestamp=\"" + TimestampHex(entry.timestamp) + "\"";
    if (entry.once) text += " once=\"\"";
    text += "/>\n";
  }
  text += "</files>\n";
  return text;
}
