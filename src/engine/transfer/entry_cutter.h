#pragma once

#include <cstddef>
#include <string>

// How the first bytes of an entry's stream look to a bzip2 decompressor.
enum class StreamStart {
  Bzip2,      // "BZh" and a block-size digit from 1 to 9
  Undecided,  // too few bytes to tell, all fitting
  NotBzip2,   // a byte that no bzip2 header has (a server's message)
};

// What the decompressor would say of a stream starting with `bytes`.
StreamStart CheckStreamStart(const std::string& bytes);

// Cuts a batch reply, the entries' streams back to back, into each entry's
// whole stream. Every entry's compressed size is exact, so the cut needs no
// decoding: the next entry starts where the size says.
class EntryCutter {
 public:
  // Starts collecting the stream of an entry of `size` compressed bytes.
  void Start(std::size_t size);
  // Takes the current entry's bytes from the front of `data` and returns how
  // many: all of them, or those up to the entry's end.
  std::size_t Take(const char* data, std::size_t length);
  // Drops what has been collected; the entry starts again from its first byte.
  void Restart() { stream_.clear(); }

  std::size_t Collected() const { return stream_.size(); }
  bool Complete() const { return stream_.size() == size_; }
  StreamStart Start() const { return CheckStreamStart(stream_); }
  // Hands over the complete stream; the cutter is empty afterwards.
  std::string Release();

 private:
  std::string stream_;
  std::size_t size_ = 0;
};
