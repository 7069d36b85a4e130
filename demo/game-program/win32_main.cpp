// demo-game.exe: stands in for the game in scripts/demo on Windows. It leaves
// the marker file game-started.txt in its working folder (the launcher starts
// the game in the client's folder), then shows a window for a few seconds
// and ends.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kShownMilliseconds = 5000;
constexpr int kWidth = 480;
constexpr int kHeight = 200;

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// What the demo checks: the game ran, from where and in which folder.
bool WriteMarker() {
  wchar_t program[MAX_PATH] = {};
  wchar_t folder[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  GetCurrentDirectoryW(MAX_PATH, folder);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILE* marker = _wfopen(L"game-started.txt", L"wb");
  if (marker == nullptr) return false;
  std::fprintf(
      marker,
      "The game started at %04u-%02u-%02uT%02u:%02u:%02u\nprogram: %s\nworking folder: %s\n",
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, Utf8(program).c_str(),
      Utf8(folder).c_str());
  return std::fclose(marker) == 0;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      HFONT font = CreateFontW(-26, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                               DEFAULT_PITCH, L"Tahoma");
      HGDIOBJ previous = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, L"Tarnwick\nThe game is running.", -1, &area, DT_CENTER | DT_NOPREFIX);
      SelectObject(dc, previous);
      DeleteObject(font);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // The marker first: it tells that the game started even where no window
  // can be shown.
  if (!WriteMarker()) {
    std::fprintf(stderr, "demo-game: cannot write game-started.txt\n");
    return 1;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"TarnwickDemoGame";
  RegisterClassW(&windowClass);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND window = CreateWindowExW(
      0, windowClass.lpszClassName, L"Tarnwick \u2014 the game is running", WS_OVERLAPPEDWINDOW,
      (work.left + work.right - kWidth) / 2, (work.top + work.bottom - kHeight) / 2, kWidth,
      kHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 0;  // the marker is what counts
  ShowWindow(window, show);
  SetTimer(window, 1, kShownMilliseconds, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
