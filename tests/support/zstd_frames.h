#pragma once

#include <string>
#include <string_view>

// Real zstd frames for the codec tests, made with libzstd's compressor.

struct ZstdFrameOptions {
  int level = 3;
  int windowLog = 0;     // 0: what the level picks
  bool checksum = true;  // the content's checksum after the last block
  // The content's size in the header. Without it the frame is compressed as
  // a stream whose length is not known, so that its header keeps windowLog
  // however short the content is.
  bool contentSize = true;
  std::string_view prefix;  // a patch's reference: the old content
};

std::string ZstdCompress(std::string_view data, const ZstdFrameOptions& options = {});

// The content compressed as blocks without a last one: a frame that has not
// ended.
std::string ZstdUnendedFrame(std::string_view data);

// A skippable frame holding these bytes.
std::string ZstdSkippableFrame(std::string_view content);
