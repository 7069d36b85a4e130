#include "published_timestamp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "timestamp_bits.h"

double NewestTimestamp(const BuildCache& published) {
  double newest = 0.0;
  for (const auto& [path, entry] : published) newest = std::max(newest, entry.timestamp);
  return newest;
}

double PublishedTimestamp(const SourceFile& file, const std::string& md5Hex,
                          const BuildCache& published, double newestPublished) {
  const auto previous = published.find(file.manifestPath);
  if (previous != published.end() && previous->second.md5Hex == md5Hex) {
    return previous->second.timestamp;
  }
  const double modified = TimestampOf(file.modifiedNs);
  if (modified > newestPublished) return modified;
  return std::nextafter(newestPublished, std::numeric_limits<double>::infinity());
}
