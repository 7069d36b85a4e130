#pragma once

#include <cstddef>

// How a finished entry's content compared with its manifest digests.
enum class DigestCheck {
  Matched,  // MD5, and SHA-256 when the entry names one
  WrongMd5,
  WrongSha256,  // the MD5 matched: the content was made to collide with it
};

// What one chunk did to the streaming writer.
enum class StreamStep {
  Accepted,     // every byte was decoded and written
  OpenFailed,   // an entry's temporary file could not be created
  WriteFailed,  // a write (or the move into place) failed
  NotBzip2,     // the bytes where a stream should start are no bzip2 stream
  DecodeError,  // any other decompression error
};

struct StreamOutcome {
  StreamStep step = StreamStep::Accepted;
  int systemError = 0;        // OpenFailed, WriteFailed
  int decoderResult = 0;      // the decompressor's last result code
  std::size_t written = 0;    // WriteFailed: bytes the system took
  std::size_t attempted = 0;  // WriteFailed: bytes offered
  std::size_t consumed = 0;   // NotBzip2: bytes of the chunk that earlier streams took
  bool firstEntry = false;    // OpenFailed: the phase's first entry
};

// What the decoder of one entry's stream, inside the streaming writer, made
// of the bytes it was given.
struct EntryDecoded {
  std::size_t used = 0;   // bytes of the entry's stream among them
  bool ended = false;     // the stream ended there; the bytes after it are not the entry's
  StreamOutcome outcome;  // Accepted unless the entry failed
};
