#include "engine/bzip2/bz2_move_to_front.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Takes bytes at many indices, short and long, from a full list and from a
// short one, and compares the list with one moved a byte at a time.
TEST(Bz2MoveToFront, TakesEveryIndexAsAPlainListDoes) {
  for (const int count : {256, 37}) {
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    Bz2MoveToFront list;
    list.Reset(expected.data(), count);

    std::mt19937 random(7);
    std::vector<std::size_t> indices;
    for (int i = 0; i < count; ++i) indices.push_back(static_cast<std::size_t>(i));
    for (int i = 0; i < 2'000; ++i) indices.push_back(random() % static_cast<unsigned>(count));
    for (const std::size_t index : indices) {
      const std::uint8_t byte = list.Take(index);
      ASSERT_EQ(byte, expected[index]) << "index " << index;
      std::rotate(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(index),
                  expected.begin() + static_cast<std::ptrdiff_t>(index) + 1);
      ASSERT_EQ(list.Front(), byte);
    }
    // What the list holds now shows through taking each byte from the back.
    for (int i = count - 1; i >= 0; --i) {
      ASSERT_EQ(list.Take(static_cast<std::size_t>(count - 1)),
                expected[static_cast<std::size_t>(i)]);
    }
  }
}

}  // namespace
