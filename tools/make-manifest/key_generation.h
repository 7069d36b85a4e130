#pragma once

#include <string>

// Writes a new minisign key pair: PREFIX.pub and PREFIX.sec, the secret half
// unencrypted (as `minisign -G -W` writes it) and readable by its owner only.
// Existing files are never overwritten. Returns the public key line ("RW...").
// Throws platform::Exception when a file exists or cannot be written.
std::string GenerateKeyPair(const std::string& prefix);
