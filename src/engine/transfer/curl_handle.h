#pragma once

#include <memory>

// A libcurl easy handle with one owner. The handle type is void in libcurl's
// interface, so curl.h stays inside the units that call it.
struct CurlEasyDeleter {
  void operator()(void* handle) const;
};
using CurlEasyHandle = std::unique_ptr<void, CurlEasyDeleter>;

// A new easy handle, or an empty one when libcurl cannot create it.
CurlEasyHandle NewCurlEasy();
