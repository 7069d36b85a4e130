#include "window/label_fonts.h"

#include "window/catalogue_fonts.h"

void RegisterLabelFonts(const platform::ResourceArchive& resources) {
  for (const char* family : {kFiguresFamily, kArabicFamily}) {
    LoadFontResource(resources, QString::fromLatin1(family).toStdU16String());
  }
}

QStringList LabelFamilies(const QString& catalogueFace) {
  return {QString::fromLatin1(kFiguresFamily), catalogueFace, QString::fromLatin1(kArabicFamily)};
}
