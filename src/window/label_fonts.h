#pragma once

#include <string>
#include <vector>

#include "platform/resources.h"
#include "window/catalogue_fonts.h"

// The faces the labels draw with beside the catalogue's: the lining figures
// come first, so that digits are drawn from them ("12", not old-style
// figures), and the Arabic face last, for the letters the catalogue's face
// has no glyphs for. Every other character comes from the catalogue's face.
std::u16string FiguresFamily();
std::u16string ArabicFamily();

// Registers the two faces from their RCDATA resources (named like the
// families); a missing one ends the process as a missing catalogue font does.
void RegisterLabelFonts(const platform::ResourceArchive& resources, const FontRegistrar& registrar);

// The families of a label whose face the catalogue names.
std::vector<std::u16string> LabelFamilies(const std::u16string& catalogueFace);
