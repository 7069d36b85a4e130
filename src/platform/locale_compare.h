#pragma once

#include <string_view>

namespace platform {

// Case-insensitive comparison under the user's locale: both texts are case
// folded, then compared with the locale's collation, ties broken by code
// point order. A strict weak ordering in which texts that differ only in
// letter case are equal. Returns <0, 0 or >0.
int CompareTextNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace platform
