#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// An array of 32-bit words for random access all over several megabytes:
// backed by large pages where the system gives them, so that a walk through
// it does not miss the address translation cache at nearly every step. Its
// contents start undefined.
class LargePageWords {
 public:
  // Makes room for at least count words; the contents are lost.
  void Reserve(std::size_t count);
  std::uint32_t* Data() { return words_.get(); }

 private:
  struct Free {
    void operator()(std::uint32_t* words) const;
  };
  std::unique_ptr<std::uint32_t[], Free> words_;
  std::size_t capacity_ = 0;
};

}  // namespace platform
