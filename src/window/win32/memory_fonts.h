#pragma once

#include <string_view>

// Registers the faces of a font file (TrueType or OpenType bytes) for this
// process alone and for the rest of its life; other programs do not see them.
// Register a face before any font is created with its name: Wine keeps the
// substitute it found for a face name not yet registered. False when the
// system refuses the bytes.
bool RegisterMemoryFont(std::string_view fontFileBytes);
