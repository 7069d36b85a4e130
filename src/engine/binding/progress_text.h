#pragma once

#include <cstdint>
#include <string>

// The texts of the transfer lines. Units are decimal (1 KB = 1,000 bytes).

// "0.5 MB of 2.0 MB" while the manifest arrives.
std::u16string ManifestAmountText(std::int64_t received, std::int64_t total);
// "5 MB of 20 MB (27%)", or the GB form above 1,000,000,000 bytes, while files arrive.
std::u16string DownloadAmountText(std::int64_t received, std::int64_t toReceive);
// "512 B/s", "3 KB/s" or "1.5 MB/s".
std::u16string SpeedText(double bytesPerSecond);
