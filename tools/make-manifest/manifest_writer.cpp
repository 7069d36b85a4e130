/*
 * Renders the release as XML text in memory: the self entry first, when there is one, then the
 * files in the order given. Attributes shared by both kinds come from CommonAttributes; the caller
 * writes and signs the result.
 */
#include "manifest_writer.h"

#include "engine/manifest/manifest_codec.h"

namespace {

// Joins old MD5 and patch size with a colon and separates the pairs with a space, so sizes 120 and
// 75 give "<md5>:120 <md5>:75".
std::string PatchList(const std::vector<PublishedPatch>& patches) {
  std::string list;
  for (const PublishedPatch& patch : patches) {
    if (!list.empty()) list += ' ';
    list += patch.oldMd5Hex + ':' + std::to_string(patch.size);
  }
  return list;
}

std::string CommonAttributes(const ManifestEntry& entry) {
  // The path can hold characters that XML reserves and is escaped; hex digits and numbers need no
  // escaping.
  std::string text = " path=\"" + EscapedAttribute(entry.path) + "\" hash=\"" + entry.md5Hex +
                     "\" sha256=\"" + entry.sha256Hex + "\" size=\"" +
                     std::to_string(entry.compressedSize) + "\"";
  // A missing zsize or patches attribute means that there is none; 0 or an empty list is not
  // written.
  if (entry.zstdSize != 0) text += " zsize=\"" + std::to_string(entry.zstdSize) + "\"";
  if (!entry.patches.empty()) text += " patches=\"" + PatchList(entry.patches) + "\"";
  return text;
}

}  // namespace

std::string RenderManifest(const std::optional<ManifestEntry>& self,
                           const std::vector<ManifestEntry>& entries,
                           const std::optional<std::string>& objectsFolder) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files";
  // The slash is added here, so the folder must be passed without one.
  if (objectsFolder) text += " objects=\"" + EscapedAttribute(*objectsFolder + "/") + "\"";
  text += ">\n";
  if (self) text += "  <self" + CommonAttributes(*self) + "/>\n";
  for (const ManifestEntry& entry : entries) {
    // Critical files differ by element name, while once is an attribute with an empty value that
    // is left out when not set.
    text += entry.critical ? "  <critical" : "  <file";
    text += CommonAttributes(entry);
    text += " timestamp=\"" + TimestampHex(entry.timestamp) + "\"";
    if (entry.once) text += " once=\"\"";
    text += "/>\n";
  }
  text += "</files>\n";
  return text;
}
