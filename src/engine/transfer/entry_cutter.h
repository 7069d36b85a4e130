#pragma once

#include <cstddef>
#include <string>

// How the first bytes of an entry's stream look.
enum class StreamStart {
  Bzip2,      // "BZh" and a block-size digit from 1 to 9
  Zstd,       // a zstd frame's magic
  Undecided,  // too few bytes to tell, all fitting
  NoStream,   // a byte that neither header has (a server's message)
};

// What the decompressors would say of a stream starting with `bytes`.
StreamStart CheckStreamStart(const std::string& bytes);

// Cuts a batch reply, the entries' streams back to back, into each entry's
// whole stream. Every entry's compressed size is exact, so the cut needs no
// decoding: the next entry starts where the size says. An entry the site
// has in both forms may come in either (a server that does not serve .zst
// sends .bz2), and its first byte tells which size counts.
class EntryCutter {
 public:
  // Starts collecting the stream of an entry of `size` bytes as bzip2 and
  // `zstdSize` as zstd (0: it comes as bzip2).
  void Start(std::size_t size, std::size_t zstdSize);
  // Takes the current entry's bytes from the front of `data` and returns how
  // many: all of them, or those up to the entry's end.
  std::size_t Take(const char* data, std::size_t length);
  // Drops what has been collected; the entry starts again from its first byte.
  void Restart();

  std::size_t Collected() const { return stream_.size(); }
  bool Complete() const { return decided_ && stream_.size() == size_; }
  StreamStart Start() const { return CheckStreamStart(stream_); }
  // Hands over the complete stream; the cutter is empty afterwards.
  std::string Release();

 private:
  std::string stream_;
  std::size_t size_ = 0;  // of the form the first bytes told
  std::size_t bzip2Size_ = 0;
  std::size_t zstdSize_ = 0;
  bool decided_ = true;
};
