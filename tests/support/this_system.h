#pragma once

// Whether the tests run on Windows: the few tests that cannot hold there
// skip themselves and say why.
#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif
