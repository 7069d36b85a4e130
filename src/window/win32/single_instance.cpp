#include "window/win32/single_instance.h"

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// A class of this program's own, so that FindWindowExW meets no other
// program's window of the same title.
constexpr wchar_t kWindowClass[] = L"TarnwickLauncherInstance";
constexpr UINT kLaterStartMessage = WM_APP + 1;
// The running one may just have taken the mutex and not yet made its window:
// a later start looks for it for a few seconds.
constexpr int kFindAttempts = 50;
constexpr DWORD kFindPauseMilliseconds = 100;

// The full path as Windows resolves it ("/" as "\", "." and ".." steps
// gone), in upper case as the file system compares names.
std::wstring FoldedFullPath(const std::filesystem::path& path) {
  const std::wstring given = path.wstring();
  std::wstring full(MAX_PATH, L'\0');
  DWORD length =
      GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) {
    full = given;
  } else {
    full.resize(length);
  }
  const int size = static_cast<int>(full.size());
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(), size, full.data(), size,
                nullptr, nullptr, 0);
  return full;
}

// FNV-1a, 64 bits, over the UTF-16 text: the name need not hide the path,
// only tell launcher files apart.
std::uint64_t NameHash(std::wstring_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const wchar_t c : text) {
    for (const int shift : {0, 8}) {
      hash ^= (static_cast<std::uint64_t>(c) >> shift) & 0xff;
      hash *= 0x100000001b3ULL;
    }
  }
  return hash;
}

HINSTANCE ThisModule() {
  return GetModuleHandleW(nullptr);
}

// Lets the running launcher take the foreground (this start has it, having
// just been started by the user) and asks it to come to the front.
void AskForTheFront(const std::wstring& name) {
  for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
    if (const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, name.c_str())) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      AllowSetForegroundWindow(process);
      PostMessageW(window, kLaterStartMessage, 0, 0);
      return;
    }
    Sleep(kFindPauseMilliseconds);
  }
}

}  // namespace

std::wstring SingleInstance::InstanceName(const std::filesystem::path& launcherPath) {
  wchar_t hash[17];
  std::swprintf(hash, std::size(hash), L"%016llx",
                static_cast<unsigned long long>(NameHash(FoldedFullPath(launcherPath))));
  return std::wstring(L"tarnwick-launcher-") + hash;
}

std::unique_ptr<SingleInstance> SingleInstance::Claim(const std::filesystem::path& launcherPath,
                                                      std::function<void()> onLaterStart) {
  const std::wstring name = InstanceName(launcherPath);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  const DWORD error = GetLastError();
  // A mutex of another user's launcher of the same file cannot be opened:
  // it is taken as well.
  if (mutex == nullptr ? error == ERROR_ACCESS_DENIED : error == ERROR_ALREADY_EXISTS) {
    if (mutex != nullptr) CloseHandle(mutex);
    AskForTheFront(name);
    return nullptr;
  }

  static const ATOM windowClass = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = WindowProcedure;
    description.hInstance = ThisModule();
    description.lpszClassName = kWindowClass;
    return RegisterClassExW(&description);
  }();
  std::unique_ptr<SingleInstance> instance(new SingleInstance(mutex, std::move(onLaterStart)));
  if (windowClass != 0) {
    instance->window_ = CreateWindowExW(0, kWindowClass, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, ThisModule(), nullptr);
  }
  if (instance->window_ != nullptr) {
    SetWindowLongPtrW(instance->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(instance.get()));
  }
  return instance;
}

SingleInstance::~SingleInstance() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

LRESULT CALLBACK SingleInstance::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == kLaterStartMessage) {
    auto* const instance =
        reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (instance != nullptr && instance->onLaterStart_) instance->onLaterStart_();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
