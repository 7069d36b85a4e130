#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/resources.h"

// Registers a font file's bytes for this process with the toolkit's text
// renderer; false when it refuses them.
using FontRegistrar = std::function<bool(std::string_view fontFile)>;

// Registers, for this process, the font of every language block's font text
// ("resource|face", string ids 0, 100, 200, ... up to the first empty one).
// A font resource that is missing or not a font ends the process with exit
// code 1 after the "Failure" box whose caption names the failing step.
void RegisterCatalogueFonts(const platform::ResourceArchive& resources,
                            const FontRegistrar& registrar);

// Registers the font file held in the RCDATA resource of that name.
void LoadFontResource(const platform::ResourceArchive& resources, const std::u16string& name,
                      const FontRegistrar& registrar);
