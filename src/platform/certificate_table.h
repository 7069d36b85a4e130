#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// An Authenticode signature of a Windows program: the certificate table that
// signing appends at the very end of the file (after up to 7 zero bytes that
// align it to 8 bytes), named by the security entry of the PE optional
// header's data directories. Bytes appended before signing lie in front of
// it and are covered by the signature.
struct CertificateTable {
  std::uint64_t offset = 0;  // where the table starts; it runs to the file's end
  // Where the header fields that describe the signature lie: the security
  // directory entry (8 bytes: table offset and size) and the image checksum
  // (4 bytes), which signing sets too.
  std::uint64_t securityEntry = 0;
  std::uint64_t checksumField = 0;
};

// The certificate table of a PE file (PE32 or PE32+) whose security entry
// names a table ending exactly at the file's end. Any other file, and any
// header that names places outside the file, gives nothing: the headers are
// read as untrusted bytes.
std::optional<CertificateTable> FindCertificateTable(std::string_view file);

}  // namespace platform
