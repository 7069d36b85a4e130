#include "window/win32/memory_fonts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace {

// The face a font of that name gets in a device context.
std::wstring FaceChosenFor(const wchar_t* faceName) {
  const HDC context = CreateCompatibleDC(nullptr);
  const HFONT font =
      CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, faceName);
  const HGDIOBJ previous = SelectObject(context, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(context, LF_FACESIZE, face);
  SelectObject(context, previous);
  DeleteObject(font);
  DeleteDC(context);
  return face;
}

TEST(MemoryFonts, ARegisteredFontFileGivesItsFaceToThisProcess) {
  const std::string font = ReadFileBytes(std::filesystem::path(LAUNCHER_SOURCE_DIR) /
                                         "resources/fonts/TarnwickFigures.ttf");
  ASSERT_FALSE(font.empty());
  // The system names the face it found, which for an unknown name is another.
  ASSERT_NE(FaceChosenFor(L"TarnwickUnknownFace"), L"TarnwickUnknownFace");

  ASSERT_TRUE(RegisterMemoryFont(font));

  EXPECT_EQ(FaceChosenFor(L"TarnwickFigures"), L"TarnwickFigures");
}

TEST(MemoryFonts, BytesThatAreNoFontAreRefused) {
  EXPECT_FALSE(RegisterMemoryFont("just some text, no font at all"));
  EXPECT_FALSE(RegisterMemoryFont(""));
}

}  // namespace
