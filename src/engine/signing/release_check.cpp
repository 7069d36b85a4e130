/*
 * Decides whether a fetched manifest may be used. CheckSignedRelease parses the signature text,
 * has VerifyMinisign check it against the manifest bytes, and only then reads the release number
 * and expiry from the trusted comment. The first failed step ends the check with a message for the
 * user. EntryWithoutSha256 is a separate test on the parsed manifest.
 */
#include "engine/signing/release_check.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "engine/signing/minisign_verify.h"
#include "engine/signing/release_comment.h"

namespace {

// A verdict without a release number is a refusal; otherBytes stays false unless the caller sets
// it.
ReleaseVerdict Refuse(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

std::string KeyIdList(std::span<const MinisignPublicKey> keys) {
  std::string list;
  for (const MinisignPublicKey& key : keys) {
    list += (list.empty() ? "" : ", ") + KeyIdText(key.keyId);
  }
  return list;
}

// "YYYY-MM-DD HH:MM:SS UTC", from the civil calendar of std::chrono.
std::string UtcText(std::int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds(seconds)};
  // floor rounds towards the past, so the time of day is never negative: -1 second gives day -1
  // and 23:59:59, that is 1969-12-31 23:59:59.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02u %02ld:%02ld:%02lld UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                static_cast<long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()));
  return text.data();
}

}  // namespace

ReleaseVerdict CheckSignedRelease(std::span<const MinisignPublicKey> keys,
                                  std::string_view manifest,
                                  const std::optional<std::string>& signatureText,
                                  std::uint64_t acceptedRelease, std::int64_t now) {
  if (!signatureText) return Refuse("files.xml is not signed: files.xml.minisig is missing");
  const std::optional<MinisignSignature> signature = ParseMinisignSignature(*signatureText);
  if (!signature) return Refuse("files.xml.minisig is not a minisign signature");
  // Must come before the comment is parsed: until the result is Valid, the release number and
  // expiry could be anybody's text.
  switch (VerifyMinisign(keys, manifest, *signature)) {
    case SignatureCheck::Valid:
      break;
    case SignatureCheck::WrongKey:
      return Refuse("files.xml is signed with another key (" + KeyIdText(signature->keyId) +
                    "); this launcher accepts " + KeyIdList(keys));
    case SignatureCheck::LegacyForm:
      return Refuse("files.xml.minisig has the legacy form; sign with minisign's default form");
    case SignatureCheck::BadSignature: {
      ReleaseVerdict verdict = Refuse("The signature of files.xml is not valid");
      // The one refusal that sets this flag, so a caller can tell mismatched files from the other
      // problems.
      verdict.otherBytes = true;
      return verdict;
    }
    case SignatureCheck::BadTrustedComment:
      return Refuse("The signature of the trusted comment is not valid");
  }
  std::string error;
  const std::optional<ReleaseComment> comment =
      ParseReleaseComment(signature->trustedComment, error);
  if (!comment) return Refuse(error);
  if (!comment->release) return Refuse("The signed release has no release number");
  // The same release passes again, so a client can recheck the one it has: with 7 accepted, 7 and
  // 8 pass and 6 is refused.
  if (*comment->release < acceptedRelease) {
    return Refuse("Release " + std::to_string(*comment->release) + " is older than release " +
                  std::to_string(acceptedRelease) + ", which this client has already accepted");
  }
  // The expiry second itself counts as expired; a comment without an expiry never expires.
  if (comment->expires && *comment->expires <= now) {
    return Refuse("Release " + std::to_string(*comment->release) + " expired on " +
                  UtcText(*comment->expires));
  }
  return {comment->release, {}};
}

std::optional<std::u16string> EntryWithoutSha256(const ManifestSet& manifest, const File& self) {
  // An empty path means there is no self entry to test.
  if (!self.path.empty() && !self.sha256) return self.path;
  for (const File& entry : manifest) {
    if (!entry.sha256) return entry.path;
  }
  return std::nullopt;
}
