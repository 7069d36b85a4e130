/*
 * One name serves both as the resource to load and as the family a label asks for, so a font's
 * resource and its family must be named alike.
 */
#include "window/label_fonts.h"

std::u16string FiguresFamily() {
  return u"TarnwickFigures";
}

std::u16string ArabicFamily() {
  return u"TarnwickNaskh";
}

void RegisterLabelFonts(const platform::ResourceArchive& resources,
                        const FontRegistrar& registrar) {
  for (const std::u16string& family : {FiguresFamily(), ArabicFamily()}) {
    LoadFontResource(resources, family, registrar);
  }
}

std::vector<std::u16string> LabelFamilies(const std::u16string& catalogueFace) {
  return {FiguresFamily(), catalogueFace, ArabicFamily()};
}
