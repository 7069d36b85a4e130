#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/manifest/file_record.h"
#include "platform/root_folder.h"

// The files a run may leave half-written in the client folder when it is
// killed or fails: an entry's temporary "<name>.part" (".new.part" for a
// launcher fetched under its new name), the saved bytes of an entry fetched
// alone ("<name>.bz2.part", ".zst.part" or ".zpatch.part") and a patch's
// copy that is applied once whole ("<name>.zpatch.spool.part"). Their names are listed in a file of
// the folder before the first of them is created, so that a later run removes those it can no
// longer use instead of leaving them to pile up. Only names ending in ".part"
// are ever removed, and never one that is itself an entry of the manifest.
// Used by one run at a time, under the folder's update lock.
class PartialFiles {
 public:
  static constexpr const char* kListFileName = ".update.partial";

  // Reads the list a previous run left (none after a run that completed).
  explicit PartialFiles(const platform::RootFolder& root);

  // Removes the listed files of no further use with this manifest (`entries`
  // and the self entry): every temporary file, and the saved streams of
  // entries that are no longer fetched alone. A saved stream of an
  // entry still in the manifest stays: the check removes it when the entry
  // turns out current, the download goes on from it otherwise.
  void Sweep(const std::vector<File>& entries, const File& self);

  // Adds the names the entries' downloads may leave and writes the list.
  // `launcherName` is the name a launcher is fetched under with ".new" added.
  void Record(const std::vector<File>& entries, const std::u16string& launcherName);

  // After a download that finished every entry: nothing is left, so neither is the list.
  void Clear();

 private:
  void Save();

  const platform::RootFolder& root_;
  std::set<std::string> names_;
};
