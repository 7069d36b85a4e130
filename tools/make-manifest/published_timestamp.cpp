/*
 * Gives changed content a timestamp above all those published before, and unchanged content its
 * old one.
 */
#include "published_timestamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Seconds since the Unix epoch, with the fraction, of a time in nanoseconds.
double TimestampOf(std::int64_t nanoseconds) {
  // Split before converting, because present-day nanosecond counts exceed the 53 bits a double
  // holds exactly.
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  const std::int64_t wholeSeconds = nanoseconds / kPerSecond;
  const std::int64_t fraction = nanoseconds % kPerSecond;
  return static_cast<double>(wholeSeconds) +
         static_cast<double>(fraction) / static_cast<double>(kPerSecond);
}

}  // namespace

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
  // With 100.0 as the newest, a file modified at 100.5 keeps that time, while one from 90.0 or
  // exactly 100.0 gets the next double above 100.0.
  return std::nextafter(newestPublished, std::numeric_limits<double>::infinity());
}
