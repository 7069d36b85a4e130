#include "platform/root_folder.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/disk_steps.h"
#include "platform/utf8_path.h"
#include "platform/windows/handle.h"
#include "platform/windows/windows_error.h"

// Windows has no openat2: every path beneath the root is walked one name at a
// time with NtCreateFile relative to the folder opened before it, and each
// handle is checked for where it really is (GetFinalPathNameByHandleW), since
// the system follows symbolic links, junctions and mount points on its own. A
// link that stays inside is followed; one that leads outside fails with
// kLeadsOutside. The native call also takes no DOS device names ("NUL",
// "COM1") and refuses a ".." step, unlike CreateFileW.

namespace platform {
namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// A sharing violation that lasts only a moment (a virus scanner opening each
// new file) is tried again for about a second before it counts.
constexpr int kInUseTries = 10;
constexpr DWORD kInUsePauseMs = 100;

// The native information class of a rename (FileRenameInformation).
constexpr int kFileRenameInformation = 10;

struct NativeOpen {
  ACCESS_MASK access = 0;
  ULONG share = kShareAll;
  ULONG disposition = FILE_OPEN;
  ULONG options = 0;
};

// One name (no separator) opened relative to an open folder.
FileHandle OpenName(HANDLE folder, std::wstring_view name, const NativeOpen& how) {
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.data());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status = NtCreateFile(&handle, how.access | SYNCHRONIZE, &attributes, &io, nullptr,
                                       FILE_ATTRIBUTE_NORMAL, how.share, how.disposition,
                                       how.options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) return FileHandle::Adopt(kNoHandle, ErrorFromNtStatus(status));
  return AdoptHandle(handle, 0);
}

// Where an open file or folder really is, "\\?\X:\..." with no trailing "\".
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// True when `inner` is `outer` or lies below it; names compare as the file
// system does, without regard to letter case.
bool IsBeneath(const std::wstring& inner, const std::wstring& outer) {
  if (outer.empty() || inner.size() < outer.size()) return false;
  if (inner.size() > outer.size() && inner[outer.size()] != L'\\') return false;
  return CompareStringOrdinal(inner.data(), static_cast<int>(outer.size()), outer.data(),
                              static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
}

// Fails the file with kLeadsOutside when it is not beneath the root.
FileHandle KeepBeneath(FileHandle file, const std::wstring& root) {
  if (file.IsOpen() && !IsBeneath(FinalPath(HandleOf(file)), root)) {
    return FileHandle::Adopt(kNoHandle, kLeadsOutside);
  }
  return file;
}

// The names of a relative path; ".." (which the walk could not follow
// beneath the root) fails it.
bool SplitNames(const std::filesystem::path& relative, std::vector<std::wstring>& names) {
  for (const std::filesystem::path& step : relative) {
    const std::wstring& name = step.native();
    if (name.empty() || name == L"." || name == L"/" || name == L"\\") continue;
    if (name == L"..") return false;
    names.push_back(name);
  }
  return true;
}

// The walk: each folder of `relative` opened from the one before it and
// checked to be beneath the root, then the last name opened as `last` says
// (the root itself for an empty path).
FileHandle OpenBeneath(HANDLE root, const std::filesystem::path& relative, const NativeOpen& last) {
  std::vector<std::wstring> names;
  if (!SplitNames(relative, names)) return FileHandle::Adopt(kNoHandle, kLeadsOutside);
  const std::wstring rootPath = FinalPath(root);
  if (rootPath.empty()) return FileHandle::Adopt(kNoHandle, ErrorFromWindows(GetLastError()));
  if (names.empty()) {
    // The root itself, which the native open takes no empty name for.
    if ((last.options & FILE_DIRECTORY_FILE) == 0) return FileHandle::Adopt(kNoHandle, EISDIR);
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), root, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return FileHandle::Adopt(kNoHandle, ErrorFromWindows(GetLastError()));
    }
    return AdoptHandle(copy, 0);
  }
  FileHandle folder;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const HANDLE from = folder.IsOpen() ? HandleOf(folder) : root;
    FileHandle next = KeepBeneath(
        OpenName(from, names[i], {kFolderAccess, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE}),
        rootPath);
    if (!next.IsOpen()) return next;
    folder = std::move(next);
  }
  return KeepBeneath(OpenName(folder.IsOpen() ? HandleOf(folder) : root, names.back(), last),
                     rootPath);
}

BY_HANDLE_FILE_INFORMATION Information(const FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(HandleOf(file), &information)) {
    information.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
  }
  return information;
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& information) {
  return information.dwFileAttributes != INVALID_FILE_ATTRIBUTES &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name a file can have inside a folder.
bool IsFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"/\\") == std::wstring::npos;
}

// Marks an open file for deletion when its last handle closes.
bool DeleteOnClose(const FileHandle& file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(HandleOf(file), FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// Renames an open file to `name` in `folder`, over what is there: the native
// call, since SetFileInformationByHandle takes the name for a DOS path on
// some systems and drops the folder. The Windows error, or ERROR_SUCCESS.
DWORD RenameInto(const FileHandle& file, HANDLE folder, const std::wstring& name) {
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      NtSetInformationFile(HandleOf(file), &io, rename, static_cast<ULONG>(buffer.size()),
                           static_cast<FILE_INFORMATION_CLASS>(kFileRenameInformation));
  return status < 0 ? RtlNtStatusToDosError(status) : ERROR_SUCCESS;
}

}  // namespace

RootFolder::~RootFolder() {
  if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

RootFolder::RootFolder(RootFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      error_(other.error_),
      path_(std::move(other.path_)) {}

RootFolder& RootFolder::operator=(RootFolder&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    error_ = other.error_;
    path_ = std::move(other.path_);
  }
  return *this;
}

RootFolder RootFolder::Open(const std::filesystem::path& folder) {
  RootFolder root;
  root.path_ = folder;
  const HANDLE handle = CreateFileW(LongPath(folder).c_str(), kFolderAccess, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    root.error_ = ErrorFromWindows(GetLastError());
  } else {
    root.handle_ = reinterpret_cast<NativeHandle>(handle);
  }
  return root;
}

FileHandle RootFolder::OpenForReading(const std::filesystem::path& relative) const {
  FileHandle file = OpenBeneath(
      reinterpret_cast<HANDLE>(handle_), relative,
      {FILE_READ_DATA | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_NON_DIRECTORY_FILE});
  if (file.Error() == EISDIR) return FileHandle::Adopt(kNoHandle, kNotARegularFile);
  if (file.IsOpen() && GetFileType(HandleOf(file)) != FILE_TYPE_DISK) {
    return FileHandle::Adopt(kNoHandle, kNotARegularFile);
  }
  return file;
}

FileHandle RootFolder::OpenForWriting(const std::filesystem::path& relative, bool append) const {
  // Never through a link as the last step: the link itself is opened, and
  // refused.
  const ACCESS_MASK access = append ? FILE_APPEND_DATA : FILE_WRITE_DATA | FILE_APPEND_DATA;
  const ULONG disposition = append ? FILE_OPEN_IF : FILE_OVERWRITE_IF;
  FileHandle file = OpenBeneath(reinterpret_cast<HANDLE>(handle_), relative,
                                {access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 disposition, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT});
  if (file.IsOpen() && (Information(file).dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return FileHandle::Adopt(kNoHandle, ELOOP);
  }
  return file;
}

int RootFolder::FindFolder(const std::filesystem::path& relative) const {
  return OpenFolder(relative).Error();
}

RootFolder::Parent RootFolder::OpenParent(const std::filesystem::path& relative) const {
  Parent parent;
  parent.name = PathToUtf8(relative.filename());
  parent.folder = OpenFolder(relative.parent_path());
  if (parent.folder.IsOpen() && !IsFileName(relative.filename().native())) {
    parent.folder = FileHandle::Adopt(kNoHandle, EINVAL);
  }
  return parent;
}

FileHandle RootFolder::OpenFolder(const std::filesystem::path& relative) const {
  return OpenBeneath(reinterpret_cast<HANDLE>(handle_), relative,
                     {kFolderAccess, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE});
}

int RootFolder::CreateFolder(const std::filesystem::path& relative) const {
  const FileHandle parent = OpenFolder(relative.parent_path());
  if (!parent.IsOpen()) return parent.Error();
  const std::wstring name = relative.filename().native();
  if (!IsFileName(name)) return EINVAL;
  return OpenName(HandleOf(parent), name,
                  {kFolderAccess, kShareAll, FILE_CREATE, FILE_DIRECTORY_FILE})
      .Error();
}

int RootFolder::MakeExecutable(const std::filesystem::path& relative) const {
  // Windows runs a file by its name's extension: there is no permission to add.
  return OpenForReading(relative).Error();
}

int RootFolder::Remove(const std::filesystem::path& relative) const {
  const FileHandle file = OpenBeneath(reinterpret_cast<HANDLE>(handle_), relative,
                                      {DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                                       FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT});
  if (!file.IsOpen()) return file.Error();
  return DeleteOnClose(file) ? 0 : ErrorFromWindows(GetLastError());
}

int RootFolder::TargetMode(const std::filesystem::path& relative, unsigned& mode) const {
  const FileHandle target = OpenBeneath(reinterpret_cast<HANDLE>(handle_), relative,
                                        {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0});
  if (!target.IsOpen()) return target.Error();
  // Windows files carry no permission bits to pass on.
  mode = 0;
  return IsFolder(Information(target)) ? EISDIR : 0;
}

long long RootFolder::FileSize(const std::filesystem::path& relative) const {
  const FileHandle file = OpenBeneath(reinterpret_cast<HANDLE>(handle_), relative,
                                      {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0});
  LARGE_INTEGER size{};
  if (!file.IsOpen() || IsFolder(Information(file)) || !GetFileSizeEx(HandleOf(file), &size)) {
    return -1;
  }
  return size.QuadPart;
}

int RootFolder::FlushWrites() const {
  // Each file's content is on the disk before its rename (PendingFile::
  // Commit), and NTFS journals the renames: nothing is left to flush.
  TellDiskStep(DiskStep::WritesFlushed, {});
  return 0;
}

FileHandle RootFolder::Lock(const std::string& lockFileName) const {
  FileHandle file = OpenBeneath(reinterpret_cast<HANDLE>(handle_), PathFromUtf8(lockFileName),
                                {FILE_READ_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                                 FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT});
  if (!file.IsOpen()) return file;
  OVERLAPPED at{};
  if (!LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &at)) {
    return FileHandle::Adopt(kNoHandle, ErrorFromWindows(GetLastError()));
  }
  return file;
}

PendingFile PendingFile::Begin(const RootFolder& root, const std::filesystem::path& target,
                               const std::string& suffix, FolderCache& folders) {
  PendingFile pending;
  std::shared_ptr<const FileHandle> folder = folders.Open(root, target.parent_path());
  const std::wstring name = target.filename().native();
  if (!folder->IsOpen() || !IsFileName(name)) {
    pending.error_ = folder->IsOpen() ? EINVAL : folder->Error();
    return pending;
  }
  // Whatever is there, followed through links, must be a file beneath the
  // root (or nothing).
  unsigned mode = 0;
  if (const int error = root.TargetMode(target, mode); error != 0 && error != ENOENT) {
    pending.error_ = error;
    return pending;
  }
  const std::wstring temporaryName = name + PathFromUtf8(suffix).native();
  // Read access too: a mapping for writing (OutputMapping) needs it.
  FileHandle file =
      KeepBeneath(OpenName(HandleOf(*folder), temporaryName,
                           {FILE_READ_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_OVERWRITE_IF,
                            FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT}),
                  FinalPath(HandleOf(root.OpenFolder({}))));
  if (!file.IsOpen()) {
    pending.error_ = file.Error();
    return pending;
  }
  pending.file_ = std::move(file);
  pending.folder_ = std::move(folder);
  pending.name_ = PathToUtf8(name);
  pending.temporaryName_ = PathToUtf8(temporaryName);
  return pending;
}

int PendingFile::Rewind() {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(HandleOf(file_), start, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(HandleOf(file_))) {
    return ErrorFromWindows(GetLastError());
  }
  return 0;
}

int PendingFile::Commit() {
  if (folder_ == nullptr) return EBADF;
  // The content reaches the disk before the name does, so that a power cut
  // never leaves the target renamed over an empty file.
  if (!FlushFileBuffers(HandleOf(file_))) {
    const int error = ErrorFromWindows(GetLastError());
    Abandon();
    return error;
  }
  TellDiskStep(DiskStep::FileFlushed, name_);
  const std::wstring name = PathFromUtf8(name_).native();
  DWORD error = RenameInto(file_, HandleOf(*folder_), name);
  for (int tries = 1;
       tries < kInUseTries && (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED);
       ++tries) {
    Sleep(kInUsePauseMs);
    error = RenameInto(file_, HandleOf(*folder_), name);
  }
  if (error != ERROR_SUCCESS) {
    int failure = ErrorFromWindows(error);
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
      // Access is refused either because the target is read-only or because a
      // running program holds it open.
      const FileHandle target =
          OpenName(HandleOf(*folder_), name, {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0});
      const bool readOnly =
          target.IsOpen() && (Information(target).dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      failure = readOnly ? EACCES : kInUse;
    }
    Abandon();
    return failure;
  }
  TellDiskStep(DiskStep::Renamed, name_);
  file_.Close();
  temporaryName_.clear();
  folder_.reset();
  return 0;
}

int PendingFile::CommitDurably() {
  // Commit puts the content on the disk first; the rename is journaled.
  return Commit();
}

void PendingFile::Abandon() {
  if (file_.IsOpen() && !temporaryName_.empty()) DeleteOnClose(file_);
  file_.Close();
  temporaryName_.clear();
  folder_.reset();
}

std::u16string SystemErrorText(int error) {
  if (error == kLeadsOutside) return u"it leads outside the client folder";
  if (error == kNotARegularFile) return u"it is not a regular file";
  if (error == kInUse) return u"it is in use by another program";
  if (error <= kWindowsErrorBase)
    return WindowsErrorText(static_cast<DWORD>(kWindowsErrorBase - error));
  return Utf8ToUtf16(std::strerror(error));
}

}  // namespace platform
