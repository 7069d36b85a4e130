/*
 * Builds a web folder for update tests. Add and SetSelf compress content, write the streams at
 * once and keep the matching manifest entries in memory; Publish then writes those entries to
 * files.xml. The layout decides the stream names, which come from the path or from the content's
 * SHA-256, so a file must be added before its stream can be named or replaced.
 */
#include "support/test_site.h"

#include <cstring>
#include <stdexcept>

#include "engine/bzip2/bz2_compress.h"
#include "engine/manifest/manifest_codec.h"
#include "platform/hex.h"
#include "platform/md5.h"
#include "platform/sha256.h"
#include "support/php_server.h"
#include "support/zstd_frames.h"

namespace {

std::string Sha256Hex(const std::string& content) {
  platform::Sha256 sha256;
  platform::Sha256Digest digest{};
  if (!sha256.Start() || !sha256.Add(content.data(), content.size()) || !sha256.Finish(digest)) {
    throw std::runtime_error("SHA-256 failed");
  }
  return platform::HexText(digest);
}

}  // namespace

std::string Bz2(const std::string& content) {
  return CompressBz2(content, 9, 0, 0);
}

std::string PatchName(const std::string& path, const std::string& older) {
  return SlashPath(path) + "." + Md5Hex(older) + ".zpatch";
}

std::string Md5Hex(const std::string& content) {
  platform::Md5 md5;
  platform::Md5Digest digest{};
  if (!md5.Start() || !md5.Add(content.data(), content.size()) || !md5.Finish(digest)) {
    throw std::runtime_error("MD5 failed");
  }
  std::string hex;
  // Two hex digits and the terminating zero: byte 10 becomes "0a".
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

std::string DoubleBytes(double value) {
  std::string bytes(8, '\0');
  // The bytes are in the machine's own order.
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

TestSite::TestSite(SiteLayout layout) : layout_(layout) {
  if (layout_ == SiteLayout::Paths) InstallBatchEndpoint(folder_.path());
}

std::string TestSite::StreamName(const std::string& path, const std::string& suffix) const {
  if (layout_ == SiteLayout::Paths) return SlashPath(path) + suffix;
  // Under Objects a path that was never added makes at() throw. A digest starting "ab12" gives
  // "objects/ab/ab12...", so files with equal content share one stream.
  const std::string& sha256 = sha256s_.at(path);
  return "objects/" + sha256.substr(0, 2) + "/" + sha256 + suffix;
}

void TestSite::WriteStream(const std::string& path, const std::string& content,
                           const std::string& suffix, const std::string& bytes) {
  // The digest must be stored before StreamName looks it up. It is that of the uncompressed
  // content, so all forms of one file differ only in their suffix.
  sha256s_[path] = Sha256Hex(content);
  folder_.Write(StreamName(path, suffix), bytes);
}

void TestSite::Add(const SiteFile& file) {
  const std::string stream = Bz2(file.content);
  WriteStream(file.path, file.content, ".bz2", stream);
  const std::string element = file.critical ? "critical" : "file";
  // The hash is the MD5 of the uncompressed content, while size counts the compressed .bz2 bytes.
  // An override changes only what is announced, not the stream, so a test can publish an entry
  // that disagrees with its file.
  std::string entry = "<" + element + " path=\"" + file.path + "\" hash=\"" +
                      file.hash.value_or(Md5Hex(file.content)) + "\" size=\"" +
                      std::to_string(file.size.value_or(static_cast<std::int64_t>(stream.size()))) +
                      "\" timestamp=\"" + TimestampHex(file.timestamp) + "\"";
  if (layout_ == SiteLayout::Objects) entry += " sha256=\"" + Sha256Hex(file.content) + "\"";
  if (file.once) entry += " once=\"\"";
  if (file.zst) {
    const std::string zst = ZstdCompress(file.content, {.level = 19, .windowLog = 23});
    WriteStream(file.path, file.content, ".zst", zst);
    entry += " zsize=\"" +
             std::to_string(file.zsize.value_or(static_cast<std::int64_t>(zst.size()))) + "\"";
  }
  std::string patches;
  for (const std::string& older : file.olderContents) {
    // patches is empty only in the first round, so firstPatch replaces just the patch of the first
    // older content. The others are compressed with the older content as prefix, which a reader
    // needs again to unpack them.
    const std::string patch = patches.empty() && file.firstPatch
                                  ? *file.firstPatch
                                  : ZstdCompress(file.content, {.level = 19, .prefix = older});
    WriteStream(file.path, file.content, "." + Md5Hex(older) + ".zpatch", patch);
    // Items are separated by a space, each the older content's MD5 and the patch size, as in
    // "<md5>:120 <md5>:95".
    patches += (patches.empty() ? "" : " ") + Md5Hex(older) + ":" + std::to_string(patch.size());
  }
  if (!patches.empty()) entry += " patches=\"" + patches + "\"";
  entries_.push_back(entry + "/>");
}

void TestSite::SetSelf(const std::string& path, const std::string& content,
                       std::optional<std::string> hash) {
  const std::string stream = Bz2(content);
  WriteStream(path, content, ".bz2", stream);
  // An announced hash replaces only this attribute; the stream, its size and any sha256 still
  // follow the content.
  self_ = "<self path=\"" + path + "\" hash=\"" + hash.value_or(Md5Hex(content)) + "\"";
  if (layout_ == SiteLayout::Objects) self_ += " sha256=\"" + Sha256Hex(content) + "\"";
  self_ += " size=\"" + std::to_string(stream.size()) + "\"/>";
}

void TestSite::ReplaceStream(const std::string& path, const std::string& bytes) {
  // The manifest entry keeps the size and digests of the original stream.
  folder_.Write(StreamName(path, ".bz2"), bytes);
}

void TestSite::ReplaceFile(const std::string& relative, const std::string& bytes) {
  folder_.Write(relative, bytes);
}

void TestSite::RemoveFile(const std::string& relative) {
  std::filesystem::remove(folder_.path() / relative);
}

void TestSite::Publish() const {
  // Each call rewrites files.xml in full, so anything added later is listed only after another
  // call.
  std::string xml =
      layout_ == SiteLayout::Paths
          ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n"
          : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files objects=\"objects/\">\n";
  if (!self_.empty()) xml += "  " + self_ + "\n";
  for (const std::string& entry : entries_) xml += "  " + entry + "\n";
  folder_.Write("files.xml", xml + "</files>\n");
}
