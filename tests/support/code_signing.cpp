/*
 * Has openssl make one self-signed certificate and its key, which osslsigncode then uses for each
 * signing, while verification needs the certificate alone.
 */
#include "support/code_signing.h"

#include <stdexcept>

CodeSigner::CodeSigner(const std::filesystem::path& folder)
    : key_(folder / "signing-key.pem"), certificate_(folder / "signing-certificate.pem") {
  // With -nodes the key gets no passphrase, so neither this command nor a later signing stops to
  // ask for one.
  const ProgramResult made =
      RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                  key_.string(), "-out", certificate_.string(), "-days", "2", "-subj",
                  "/CN=Launcher test signer", "-addext", "extendedKeyUsage=codeSigning"});
  if (made.exitCode != 0)
    throw std::runtime_error("openssl cannot make a certificate: " + made.err);
}

ProgramResult CodeSigner::Sign(const std::filesystem::path& program,
                               const std::filesystem::path& signedProgram) const {
  return RunProgram({"osslsigncode", "sign", "-certs", certificate_.string(), "-key", key_.string(),
                     "-h", "sha256", "-in", program.string(), "-out", signedProgram.string()});
}

ProgramResult CodeSigner::Verify(const std::filesystem::path& program) const {
  // A self-signed certificate is its own issuer, so it can stand as the authority file here.
  return RunProgram(
      {"osslsigncode", "verify", "-CAfile", certificate_.string(), "-in", program.string()});
}
