/*
 * Reads the signing key, finds the release number of the signature already published, and signs a
 * manifest with a new one. A bad key file throws, whereas an unusable signature file only yields
 * 0, so a first publication needs no special case.
 */
#include "release_signing.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/signing/minisign_files.h"
#include "engine/signing/release_comment.h"
#include "platform/exception.h"

namespace {

// An empty file gives an empty string, which stays distinct from a file that could not be read.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

constexpr std::int64_t kSecondsPerDay = 86'400;

}  // namespace

MinisignSecretKey ReadSecretKey(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadText(file);
  if (!text) throw platform::Exception("cannot read the secret key " + file.string());
  std::string error;
  const std::optional<MinisignSecretKey> key = ParseMinisignSecretKey(*text, error);
  if (!key) throw platform::Exception(file.string() + ": " + error);
  return *key;
}

std::uint64_t PublishedRelease(const std::filesystem::path& signatureFile) {
  const std::optional<std::string> text = ReadText(signatureFile);
  const std::optional<MinisignSignature> signature =
      text ? ParseMinisignSignature(*text) : std::nullopt;
  // A missing file and text that does not parse both end here.
  if (!signature) return 0;
  std::string ignored;
  const std::optional<ReleaseComment> comment =
      ParseReleaseComment(signature->trustedComment, ignored);
  // A comment may parse and yet carry no release number, which counts as 0 too.
  return comment ? comment->release.value_or(0) : 0;
}

// The signature covers the manifest string as passed, so the published file must have exactly
// these bytes.
std::string SignRelease(const MinisignSecretKey& key, const std::string& manifest,
                        std::uint64_t release, std::optional<unsigned> expiresDays) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  ReleaseComment comment;
  comment.release = release;
  comment.timestamp = now;
  // Thirty days add 2,592,000 seconds to the same clock reading used for the timestamp; without
  // expiresDays the field is left unset.
  if (expiresDays) comment.expires = now + static_cast<std::int64_t>(*expiresDays) * kSecondsPerDay;
  return SignMinisign(key, manifest, ComposeReleaseComment(comment));
}
