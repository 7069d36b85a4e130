#pragma once

#include <array>
#include <string_view>

#include "options.h"

// Each returns the exit code. They raise platform::Exception when the
// launcher cannot be read or written.

// Prints the six settings texts, one "name=text" line each, and a
// "publicKey=" line with the public keys when the launcher carries any.
int ShowSettings(const Options& options);
// Replaces the texts given, keeps the others; --public-key replaces the
// public keys (a resource of its own; the caller has checked they are keys).
// Given alone, only the keys are written.
int SetSettings(const Options& options);

// Prints the six link addresses, one "name=address" line each.
int ShowLinks(const Options& options);
// Replaces the addresses given, keeps the others.
int SetLinks(const Options& options);

// The option names of the set and links commands.
extern const std::array<std::string_view, 7> kSetOptions;
extern const std::array<std::string_view, 6> kLinksOptions;
