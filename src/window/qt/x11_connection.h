#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The X server connection Qt's windows use, or null on another platform.
xcb_connection_t* X11Connection();

// An xcb reply, freed with free() as xcb asks.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> OwnedReply(Reply* reply) {
  return XcbReply<Reply>(reply, &std::free);
}
