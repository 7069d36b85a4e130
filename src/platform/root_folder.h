#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/file.h"

namespace platform {

// The layer's own errors, negative so that no system error number (all
// positive) is taken for one of them.
// An operation whose path, through a symbolic link or a ".." step, would
// leave the root folder.
inline constexpr int kLeadsOutside = -1;
// A read of something that is not a regular file (a device, a named pipe, a
// folder).
inline constexpr int kNotARegularFile = -2;
// A file that another program holds open, so that it can be neither replaced
// nor removed (Windows).
inline constexpr int kInUse = -3;

// A folder held open by a descriptor, below which every file is opened
// relative to it. The kernel resolves each path beneath the folder at open
// time (openat2 with RESOLVE_BENEATH): a symbolic link that stays inside is
// followed, one that leads outside fails with kLeadsOutside, and there is no
// window between a test and the open. Relative paths use "/" between folders.
// Errors are errno values or the layer's own (above).
class RootFolder {
 public:
  RootFolder() = default;
  ~RootFolder();
  RootFolder(RootFolder&& other) noexcept;
  RootFolder& operator=(RootFolder&& other) noexcept;
  RootFolder(const RootFolder&) = delete;
  RootFolder& operator=(const RootFolder&) = delete;

  static RootFolder Open(const std::filesystem::path& folder);
  bool IsOpen() const { return handle_ != kNoHandle; }
  int Error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

  // A regular file for reading. Opening never blocks: a named pipe or a
  // device fails with kNotARegularFile.
  FileHandle OpenForReading(const std::filesystem::path& relative) const;
  // A file for writing, created when missing, never through a link as its
  // last step: emptied first, or (append) written at its end.
  FileHandle OpenForWriting(const std::filesystem::path& relative, bool append) const;
  // 0 when a folder is there (links inside the root followed), else the error.
  int FindFolder(const std::filesystem::path& relative) const;
  // One folder level. 0 or the error (EEXIST when something is there).
  int CreateFolder(const std::filesystem::path& relative) const;
  // The folder and its missing parents. 0 or the error.
  int CreateFolders(const std::filesystem::path& relative) const;
  // Adds execute permission to a file wherever read permission is granted.
  // 0 or the error.
  int MakeExecutable(const std::filesystem::path& relative) const;
  // Removes a file; 0 or the error (ENOENT when there was none).
  int Remove(const std::filesystem::path& relative) const;
  // 0 when a file is at `relative` (a regular file's permission bits then
  // go to `mode`), EISDIR for a folder, else the error (ENOENT,
  // kLeadsOutside, ...).
  int TargetMode(const std::filesystem::path& relative, unsigned& mode) const;
  // The size of a regular file, or -1 when there is none.
  long long FileSize(const std::filesystem::path& relative) const;
  // Replaces a file's content through a temporary file beside it named
  // <name><temporarySuffix>, renamed over it once written (PendingFile::
  // CommitDurably: after a power cut the file holds the old content or the
  // new). 0 or the error.
  int WriteAtomically(const std::filesystem::path& relative, std::string_view bytes,
                      const std::string& temporarySuffix) const;
  // Puts every file written and renamed beneath the folder so far on the
  // disk, contents and names: one flush of the folder's file system, far
  // cheaper than one per file for a run's thousands of files. 0 or the error.
  int FlushWrites() const;
  // An exclusive lock on a lock file of the folder, held until the handle is
  // closed or the process ends. EWOULDBLOCK when another process holds it.
  FileHandle Lock(const std::string& lockFileName) const;

  // The descriptor of the folder that holds `relative` (resolved beneath the
  // root) and the name inside it; fd < 0 with the error otherwise.
  struct Parent {
    FileHandle folder;
    std::string name;
  };
  Parent OpenParent(const std::filesystem::path& relative) const;
  // A folder (resolved beneath the root), held open; fd < 0 with the error otherwise.
  FileHandle OpenFolder(const std::filesystem::path& relative) const;

 private:
  NativeHandle handle_ = kNoHandle;
  int error_ = 0;
  std::filesystem::path path_;
};

// The folder of the last file begun, held open for the next one: a client's
// files come sorted by path, so most share the folder of the file before,
// and each is begun without resolving its folder again. Used by one thread.
class FolderCache {
 public:
  // The folder `relative` beneath the root, open or with its error.
  std::shared_ptr<const FileHandle> Open(const RootFolder& root,
                                         const std::filesystem::path& relative);

 private:
  std::filesystem::path path_;
  std::shared_ptr<const FileHandle> folder_;  // open, or none
};

// A file written beside its target under a temporary name and moved over the
// target only by Commit: until then the target keeps its previous content, and
// an abandoned file is removed. The target's permissions carry over.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept = default;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates (or truncates) <target><suffix> in the target's folder. A target
  // that leads outside the root fails with kLeadsOutside, a folder in its
  // place with EISDIR; nothing is created then.
  static PendingFile Begin(const RootFolder& root, const std::filesystem::path& target,
                           const std::string& suffix);
  // The same, with the target's folder taken from (or added to) folders.
  static PendingFile Begin(const RootFolder& root, const std::filesystem::path& target,
                           const std::string& suffix, FolderCache& folders);
  bool IsOpen() const { return file_.IsOpen(); }
  int Error() const { return error_ != 0 ? error_ : file_.Error(); }

  std::size_t Write(const void* data, std::size_t size) { return file_.Write(data, size); }
  // The open temporary file, for output written through a mapping (it is
  // open for reading too, which a mapping for writing needs).
  const FileHandle& Handle() const { return file_; }
  // Starts the content again from its first byte. 0 or the error.
  int Rewind();
  // Moves the file over its target. 0 or the error (the file is removed then).
  // Neither the content nor the rename need be on the disk yet
  // (RootFolder::FlushWrites puts them there).
  int Commit();
  // Commit with the content on the disk before the rename and the rename on
  // the disk before it returns.
  int CommitDurably();
  // Removes the temporary file.
  void Abandon();

 private:
  std::shared_ptr<const FileHandle> folder_;
  FileHandle file_;
  std::string name_;
  std::string temporaryName_;
  int error_ = 0;
};

// A system error in words ("No space left on device"); kLeadsOutside reads
// "it leads outside the client folder".
std::u16string SystemErrorText(int error);

// SystemErrorText, and for kInUse the programs that hold the file open where
// the system can tell ("it is in use by another program: game.exe").
std::u16string FileErrorText(int error, const std::filesystem::path& file);

// The exception for a file that could not be written or put on the disk:
// "<what> \"<path>\". System error <number> (<words>)".
Exception FileFailure(std::string_view what, const std::filesystem::path& path, int error);

}  // namespace platform
