/*
 * Turns the three kinds of Windows failure (error codes, NT statuses, HRESULTs) into one int: 0,
 * an errno value, or a number counted down from kWindowsErrorBase. The other two converters hand
 * what they don't settle themselves to ErrorFromWindows where a Windows code exists.
 */
#include "platform/windows/windows_error.h"

#include <winternl.h>
#include <cerrno>

#include <string>

namespace platform {

int ErrorFromWindows(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    // What LockFileEx reports when RootFolder::Lock finds the lock already held.
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_BAD_EXE_FORMAT:
      return ENOEXEC;
    default:
      // Keeps the code recoverable: 32 becomes kWindowsErrorBase - 32, and SystemErrorText
      // subtracts again to get 32 and its text.
      return kWindowsErrorBase - static_cast<int>(error);
  }
}

int ErrorFromNtStatus(long status) {
  // The statuses whose POSIX counterpart the callers look for; the others
  // as the Windows error the system would report.
  switch (static_cast<unsigned long>(status)) {
    // Translated by the system this would turn into an access error, and OpenForReading could not
    // tell a folder by EISDIR.
    case 0xC00000BAUL:  // STATUS_FILE_IS_A_DIRECTORY
      return EISDIR;
    case 0xC0000103UL:  // STATUS_NOT_A_DIRECTORY
      return ENOTDIR;
    case 0xC0000035UL:  // STATUS_OBJECT_NAME_COLLISION
      return EEXIST;
    case 0xC0000033UL:  // STATUS_OBJECT_NAME_INVALID: a ".." step among others
      return EINVAL;
    default:
      return ErrorFromWindows(RtlNtStatusToDosError(status));
  }
}

int ErrorFromHresult(HRESULT result) {
  if (SUCCEEDED(result)) return 0;
  // 0x80070005 carries Windows error 5, access denied, and so gives EACCES.
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return ErrorFromWindows(HRESULT_CODE(result));
  return result == E_OUTOFMEMORY ? ENOMEM : EIO;
}

std::u16string WindowsErrorText(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::u16string text(reinterpret_cast<const char16_t*>(words), length);
  // FormatMessageW allocated the buffer, so it is freed here, after the copy.
  LocalFree(words);
  // System messages end in a period and a line break; only the tail is cut, so periods inside the
  // text stay.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ' ||
                           text.back() == u'.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace platform
