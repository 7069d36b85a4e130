#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// The streaming writer's decompressor and digests for one entry: bzip2 stream
// decompression into a caller's buffer and the MD5 and SHA-256 of what came
// out, both over the same bytes in one pass. bzip2 and OpenSSL headers stay
// in the .cpp.
class StreamDecoder {
 public:
  StreamDecoder();
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // Starts a new entry: a fresh decompressor and fresh digests.
  void Start();
  // Ends the decompressor (also at the end of an entry's stream). Idempotent.
  void EndDecompressor();
  // Restarts only the decompressor, keeping the digest (after a reply that
  // was not a bzip2 stream, so that a retry can continue the same file).
  // False when libbz2 could not allocate one; the decompressor is ended then.
  [[nodiscard]] bool RestartDecompressor();

  // Sets the input the next Decompress calls consume.
  void SetInput(const char* data, std::size_t size);
  std::size_t InputLeft() const;
  // Decompresses into out (up to capacity bytes). Returns the bzip2 result
  // code (BZ_OK 0, BZ_STREAM_END 4, errors < 0; -2 when the decompressor is
  // not started) and the number of bytes produced.
  int Decompress(char* out, std::size_t capacity, std::size_t& produced);
  // Compressed bytes consumed since the entry's decompressor was started.
  std::int64_t TotalIn() const;

  void HashUpdate(const char* data, std::size_t size);
  std::array<std::uint8_t, 16> HashFinish();
  // The SHA-256 of the same bytes; call after HashFinish, before Start.
  std::array<std::uint8_t, 32> Sha256Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
