#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The settings resource is not kept as plain text in the executable: stored
// byte i is plain byte i XOR kSettingsTable[i mod 512]. The launcher and
// tollbrook share the table, so one reads what the other writes.
inline constexpr std::size_t kSettingsTableSize = 512;
extern const std::array<std::uint8_t, kSettingsTableSize> kSettingsTable;

// XORs every byte with the table in place. Scrambling twice gives the bytes
// back, so the same call serves reader and writer.
void ScrambleSettings(std::string& bytes);
