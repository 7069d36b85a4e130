#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "engine/binding/fields.h"
#include "engine/run/download_settings.h"
#include "engine/transfer/curl_handle.h"
#include "engine/transfer/stream_writer.h"
#include "engine/transfer/transfer_pool.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/root_folder.h"

class WindowBinding;

// The settings' decode worker count, with 0 made the processor count.
unsigned DecodeWorkers(const DownloadSettings& settings);

// The state of one update run, which its phases (manifest, self-update,
// check, download) share. It lives on the worker thread for one run; nothing
// in it is touched from another thread.
struct UpdateRun {
  UpdateRun(const DownloadSettings& settings, double& storedTimestamp,
            const std::atomic<bool>& terminated);

  const DownloadSettings& settings;
  double& storedTimestampRef;
  const std::atomic<bool>& terminated;  // asked to stop; looked at when the check starts

  // The client root, open for the whole run: every file the run reads or
  // writes is opened beneath it.
  platform::RootFolder root;

  std::string manifestBuffer;  // body of files.xml
  // A static site's objects folder (relative to the base address, ending
  // with "/"), from the manifest; empty when the site publishes under paths.
  std::string objects;
  bool manifestTooLarge = false;
  std::string requestAddress;  // address of the current request
  std::int64_t transferStart = 0;
  std::int64_t counterFrequency = 0;
  std::int64_t counterNow = 0;
  std::int64_t bytesReceived = 0;
  std::int64_t bytesToReceive = 0;
  std::int64_t bytesAtSample = 0;
  bool buttonsEnabled = true;
  Fields fields;
  TransferPool pool{settings.connections};  // every transfer's connections
  CurlEasyHandle transfer;                  // the run's transfer handle
  StreamWriter writer{root, DecodeWorkers(settings)};
  // While several entries arrive at once: the writer of the entry the file
  // bar follows (the largest in flight). Otherwise `writer`.
  const StreamWriter* fileBarWriter = nullptr;
  StreamStep lastStep = StreamStep::Accepted;  // of the writer's last chunk
  // Set when an entry's digest did not match; such a run does not advance
  // data.dat, so the next quick check still repairs the file.
  bool hashMismatch = false;
  // Set when a running program held an entry's file, so that it kept its old
  // content: the run failed, and data.dat stays as it was for the same reason.
  bool entryNotReplaced = false;
  // Entries whose patch could not serve (missing, damaged, or its result
  // not matching the digests): they are fetched whole after the patches.
  std::set<const File*> failedPatches;
  // An exception raised inside a libcurl callback, raised again once the
  // transfer has returned (see transfer.h).
  std::exception_ptr pendingError;

  WindowBinding& Binding() const { return *settings.binding; }
  const StreamWriter& FileBarWriter() const { return fileBarWriter ? *fileBarWriter : writer; }
  // Text id n of the current language (one locked lookup).
  std::u16string Text(int id) const;
  void SetStatus(int id);  // status Tag n and text n, applied with the next ApplyFields
  void SetStatus(int id, const std::u16string& argument);  // Tag -n, text n + argument
  void Report(const std::u16string& text, const std::u16string& caption,
              platform::MessageIcon icon) const;
  // The name a first downloaded entry must have to be written as ".new".
  std::u16string LauncherFileName() const;

  // Ends a failed update: the unfinished entry is dropped (its target keeps
  // its content), status text 3, and, unless `text` is empty, the box
  // "Unable to download..." with it.
  void FailUpdate(const std::u16string& text);
};
