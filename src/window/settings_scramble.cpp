/*
 * XORs a buffer in place with a 512-byte table that repeats from its start.
 */
#include "window/settings_scramble.h"

void ScrambleSettings(std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^
                                 kSettingsTable[i % kSettingsTableSize]);
  }
}
