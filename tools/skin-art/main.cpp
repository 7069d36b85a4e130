// skin-art OUTPUT_FOLDER [PREVIEW_PNG]
//
// Paints every skin picture of the launcher into OUTPUT_FOLDER:
// background.png, en/ and ar/ (the Start and Full check buttons of each
// language), form/ (the pictures of the window description), icon.png, and
// pack.list, which names the pictures of the image pack by id. With
// PREVIEW_PNG it also composes the window as the launcher shows it, to judge
// the whole.
#include <QDir>
#include <QGuiApplication>
#include <iostream>
#include <stdexcept>

#include "art_common.h"
#include "preview.h"
#include "skin_art.h"

namespace {

using namespace skin_art;

void Save(const QImage& image, const QDir& folder, const QString& file) {
  if (!folder.mkpath(QFileInfo(file).path()))
    throw std::runtime_error("cannot create the folder of " + file.toStdString());
  SavePng(image, folder.filePath(file));
}

void SaveStates(const StatePictures& pictures, const QDir& folder, const QString& name) {
  const QString stem = QStringLiteral("form/") + name.toLower();
  Save(pictures.up, folder, stem + "_up.png");
  Save(pictures.over, folder, stem + "_over.png");
  Save(pictures.down, folder, stem + "_down.png");
  Save(pictures.disabled, folder, stem + "_dis.png");
}

void SaveBar(const BarPictures& pictures, const QDir& folder, const QString& name) {
  const QString stem = QStringLiteral("form/") + name.toLower();
  Save(pictures.background, folder, stem + "_background.png");
  Save(pictures.bar, folder, stem + "_bar.png");
  Save(pictures.peak, folder, stem + "_peak.png");
  if (!pictures.decoration.isNull()) Save(pictures.decoration, folder, stem + "_decoration.png");
}

// The pictures of one language and their lines in pack.list: ids base + 50
// to base + 55.
QString SaveLanguage(Language language, const QDir& folder) {
  const int base = language == Language::English ? 0 : 100;
  const QString code = language == Language::English ? "en" : "ar";
  const LauncherButton fullCheck = PaintFullCheckButton(language);
  const LauncherButton start = PaintStartButton(language);
  const struct {
    int id;
    const QImage& image;
    const char* file;
  } pictures[] = {{50, fullCheck.disabled, "fullcheck_disabled.png"},
                  {51, fullCheck.normal, "fullcheck_normal.png"},
                  {52, fullCheck.hover, "fullcheck_hover.png"},
                  {53, start.disabled, "start_disabled.png"},
                  {54, start.normal, "start_normal.png"},
                  {55, start.hover, "start_hover.png"}};
  QString lines;
  for (const auto& picture : pictures) {
    const QString file = code + "/" + picture.file;
    Save(picture.image, folder, file);
    lines += QString::number(base + picture.id) + " " + file + "\n";
  }
  return lines;
}

void WriteSkin(const QDir& folder) {
  Save(PaintBackground(), folder, "background.png");
  QString packList = QStringLiteral(
      "# The launcher's image pack: one picture a line, <id> <file relative to this list>.\n"
      "# Written by skin-art.\n"
      "-1 background.png\n");
  packList += SaveLanguage(Language::English, folder);
  packList += SaveLanguage(Language::Arabic, folder);
  QFile list(folder.filePath("pack.list"));
  if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      list.write(packList.toUtf8()) != packList.toUtf8().size())
    throw std::runtime_error("cannot write pack.list");

  SaveStates(PaintCloseButton(), folder, "CLOSEBTN");
  SaveStates(PaintMinimizeButton(), folder, "MINBTN");
  // One column of even buttons, centred in its recess (x 807 to 883, y 287
  // to 469): the window description puts them 28 pixels apart from y 296.
  const struct {
    const char* name;
    const char* caption;
  } links[] = {{"WEBSITEBTN", "Website"},   {"DISCORDBTN", "Discord"},
               {"FACEBOOKBTN", "Facebook"}, {"INSTAGRAMBTN", "Instagram"},
               {"YOUTUBEBTN", "YouTube"},   {"ACCOUNTBTN", "Account"}};
  QStringList captions;
  for (const auto& link : links) captions << link.caption;
  const int captionPixels = LinkCaptionPixels(captions, kLinkSize);
  for (const auto& link : links)
    SaveStates(PaintLinkButton(link.caption, kLinkSize, captionPixels), folder, link.name);
  SaveStates(PaintLanguageButton("EN"), folder, "ENGBTN");
  SaveStates(PaintLanguageButton("AR"), folder, "SECONDLANGBTN");
  SaveBar(PaintFileBar(), folder, "FILEBAR");
  SaveBar(PaintTotalBar(), folder, "TOTALBAR");
  Save(PaintIcon(), folder, "icon.png");
}

}  // namespace

int main(int argc, char** argv) {
  // Painting needs no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: skin-art OUTPUT_FOLDER [PREVIEW_PNG]\n";
    return 2;
  }
  try {
    LoadFonts();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    WriteSkin(folder);
    if (argc == 3) SavePng(ComposePreview(folder), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& error) {
    std::cerr << "skin-art: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
