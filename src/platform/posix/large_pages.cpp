#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20U;

}  // namespace

void LargePageWords::Free::operator()(std::uint32_t* words) const {
  std::free(words);  // NOLINT(cppcoreguidelines-no-malloc): paired with aligned_alloc
}

void LargePageWords::Reserve(std::size_t count) {
  if (count <= capacity_) return;
  const std::size_t bytes =
      (count * sizeof(std::uint32_t) + kLargePage - 1) / kLargePage * kLargePage;
  words_.reset();
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): aligned to the large page for madvise
  void* const memory = std::aligned_alloc(kLargePage, bytes);
  if (memory == nullptr) throw std::bad_alloc();
  // Only a hint: without large pages the array works the same, a little slower.
  static_cast<void>(::madvise(memory, bytes, MADV_HUGEPAGE));
  words_.reset(static_cast<std::uint32_t*>(memory));
  capacity_ = bytes / sizeof(std::uint32_t);
}

}  // namespace platform
