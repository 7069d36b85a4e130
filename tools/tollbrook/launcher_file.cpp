/*
 * Reads a launcher's resources and replaces one of them, either in place or in a copy. When an
 * output path is given, a write copies the launcher first; it then notes whether the target is
 * signed, replaces the resource and warns if a signature was there. Failures detected here go
 * through Fail, which throws.
 */
#include "launcher_file.h"

#include <string>
#include <system_error>

#include "platform/exception.h"
#include "platform/file.h"
#include "report.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& file,
                       const std::error_code& error) {
  throw platform::Exception("cannot " + what + " " + file.string() + ": " + error.message());
}

// The copy keeps the launcher's mode, so a copied launcher stays executable.
void CopyLauncher(const std::filesystem::path& launcher, const std::filesystem::path& out) {
  std::error_code error;
  // copy_file refuses to copy a file onto itself, so when out names the launcher the copy is
  // skipped and the write happens in place.
  if (std::filesystem::equivalent(launcher, out, error)) return;
  std::filesystem::copy_file(launcher, out, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) Fail("copy the launcher to", out, error);
  const std::filesystem::file_status status = std::filesystem::status(launcher, error);
  // Runs only when the mode could be read; a failure of either step ends in the Fail below.
  if (!error) std::filesystem::permissions(out, status.permissions(), error);
  if (error) Fail("set the mode of", out, error);
}

}  // namespace

platform::ResourceArchive ReadLauncherResources(const std::filesystem::path& launcher) {
  if (!platform::FileExists(launcher)) {
    Fail("read", launcher, std::make_error_code(std::errc::no_such_file_or_directory));
  }
  return platform::ResourceArchive::ReadFrom(launcher);
}

void WriteLauncherResource(const std::filesystem::path& launcher,
                           const std::optional<std::filesystem::path>& out,
                           platform::Resource resource) {
  if (out) CopyLauncher(launcher, *out);
  const std::filesystem::path& target = out ? *out : launcher;
  // A signed launcher loses its signature, which cannot match the changed
  // file; the operator has to sign it again.
  const bool wasSigned = platform::CarriesSignature(target);
  const int error = platform::ReplaceResource(target, std::move(resource));
  if (error != 0) Fail("write", target, std::error_code(error, std::generic_category()));
  if (wasSigned) {
    ReportWarning(target.string() +
                  ": the Authenticode signature was removed; sign the file again");
  }
}
