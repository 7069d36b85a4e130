#include "window/label_fonts.h"

#include "window/catalogue_fonts.h"

QString FiguresFamily() {
  return QStringLiteral("TarnwickFigures");
}

QString ArabicFamily() {
  return QStringLiteral("TarnwickNaskh");
}

void RegisterLabelFonts(const platform::ResourceArchive& resources) {
  for (const QString& family : {FiguresFamily(), ArabicFamily()}) {
    LoadFontResource(resources, family.toStdU16String());
  }
}

QStringList LabelFamilies(const QString& catalogueFace) {
  return {FiguresFamily(), catalogueFace, ArabicFamily()};
}
