#pragma once

#include <filesystem>

#include "support/run_program.h"

// Authenticode signing of Windows programs as an operator does it: a
// self-signed code-signing certificate made by openssl, and osslsigncode to
// sign and to verify. Both run on the Linux side (from the Windows tests
// through the server broker).
class CodeSigner {
 public:
  // Makes the key and the certificate in the folder; throws when openssl fails.
  explicit CodeSigner(const std::filesystem::path& folder);

  // Signs `program` into `signedProgram` (SHA-256 digests).
  ProgramResult Sign(const std::filesystem::path& program,
                     const std::filesystem::path& signedProgram) const;
  // Checks the program's signature against the certificate.
  ProgramResult Verify(const std::filesystem::path& program) const;

 private:
  std::filesystem::path key_;
  std::filesystem::path certificate_;
};
