#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// One file of a test server: its manifest entry and its content.
struct SiteFile {
  std::string path;  // manifest form, "\" between folders
  std::string content;
  double timestamp = 1.0;
  bool critical = false;
  bool once = false;
  std::optional<std::int64_t> size;   // the manifest size; the .bz2 size when absent
  std::optional<std::string> hash;    // the manifest digest; the content's when absent
  bool zst = false;                   // also published as <path>.zst, its size in zsize
  std::optional<std::int64_t> zsize;  // the manifest's zsize; the .zst size when absent
  // Older contents, each with a patch from it to this content.
  std::vector<std::string> olderContents;
  // Published (and listed with its size) in place of the first one's patch.
  std::optional<std::string> firstPatch;
};

// Where a site keeps the streams of its files.
enum class SiteLayout {
  Paths,    // <path>.bz2, <path>.zst, <path>.<old md5>.zpatch, and download.php
  Objects,  // a static site: objects/<2 hex>/<sha256>.bz2 (.zst, .<old md5>.zpatch)
};

// A web folder as the game server's operator publishes it: files.xml, the
// streams and, under paths, the batch endpoint download.php.
class TestSite {
 public:
  explicit TestSite(SiteLayout layout = SiteLayout::Paths);

  const std::filesystem::path& root() const { return folder_.path(); }
  // Adds a file: its .bz2 form in the tree and its entry in the manifest.
  void Add(const SiteFile& file);
  // The launcher entry that comes first in the manifest.
  // A digest other than the content's can be announced.
  void SetSelf(const std::string& path, const std::string& content,
               std::optional<std::string> hash = std::nullopt);
  // Replaces a published .bz2 form by other bytes (an error page, a cut stream).
  void ReplaceStream(const std::string& path, const std::string& bytes);
  // The site's name ("/" between folders) of the stream of an added file
  // in the form that `suffix` names (".bz2", ".zst", ".<old md5>.zpatch").
  std::string StreamName(const std::string& path, const std::string& suffix) const;
  // Replaces any published file ("/" between folders) by other bytes.
  void ReplaceFile(const std::string& relative, const std::string& bytes);
  void RemoveFile(const std::string& relative);
  // Writes files.xml from what was added.
  void Publish() const;

 private:
  // Writes a stream of `content` in the form `suffix` names.
  void WriteStream(const std::string& path, const std::string& content, const std::string& suffix,
                   const std::string& bytes);

  SiteLayout layout_;
  TempFolder folder_;
  std::map<std::string, std::string> sha256s_;  // by path, under SiteLayout::Objects
  std::string self_;
  std::vector<std::string> entries_;
};

std::string Bz2(const std::string& content);
// The site's name of the patch of manifest path `path` from `older` ("/"
// between folders).
std::string PatchName(const std::string& path, const std::string& older);
std::string Md5Hex(const std::string& content);
// The bytes of a double, as data.dat holds it.
std::string DoubleBytes(double value);
