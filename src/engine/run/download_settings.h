#pragma once

#include <chrono>
#include <filesystem>
#include <string>

class Texts;
class WindowBinding;

// How a launcher whose digest differs from the manifest's self entry is updated.
enum class SelfUpdateMode {
  // The running launcher: fetch the new executable as "<name>.new", hand the
  // swap to the update script and quit.
  ReplaceAndRestart,
  // A front end that is not the launcher (update-cli): fetch the launcher
  // file of the client root in place, make it executable, and go on.
  FetchInPlace,
};

// Two: every large entry in flight holds a block-parallel decoder of its own
// (about 30 MB with two workers).
inline constexpr unsigned kDefaultConnections = 2;

// What the window hands each worker; the worker keeps its own copy.
struct DownloadSettings {
  std::u16string baseAddress;        // every request address starts with it; ends with "/"
  std::u16string gamePath;           // game executable relative to the client root
  bool spareFlag = false;            // kept, no decision taken on it
  bool fullCheck = false;            // every non-"once" file is hashed
  WindowBinding* binding = nullptr;  // the window's labels, bars and buttons
  const Texts* texts = nullptr;      // owned by the window; read one text at a time
  bool skipPeerVerification = false;
  bool skipHostVerification = false;
  // Certificates (PEM) that the server's must lead to, in place of the
  // system's store; empty: the system's store. UTF-8.
  std::string caFile;

  // The launcher's folder: entry paths and data.dat resolve against it.
  std::filesystem::path clientRoot;
  // The running launcher's executable (hashed by the self-update, and the
  // name a first downloaded entry gets ".new" appended to).
  std::filesystem::path launcherPath;
  SelfUpdateMode selfUpdate = SelfUpdateMode::ReplaceAndRestart;

  // A connection not opened within connectTimeout, or a transfer that brings
  // no byte for stallTimeout, is broken. A broken transfer is tried up to
  // transferTries times in all, with pauses of retryPause, then three times
  // that, and so on.
  std::chrono::milliseconds connectTimeout{30'000};
  std::chrono::seconds stallTimeout{60};
  int transferTries = 3;
  std::chrono::milliseconds retryPause{5'000};
  // The largest files.xml the run holds in memory.
  std::size_t manifestLimit = 64u << 20;
  // minisign public keys ("RW...", blank-separated) that a release must be
  // signed with; empty: releases are not checked for a signature.
  std::string publicKeys;
  // Threads that decode one large entry block-parallel; 0 for one per
  // processor, 1 to decode every entry on the worker thread alone.
  unsigned decodeWorkers = 0;
  // Connections to the server open at once, and so the large entries
  // fetched at the same time.
  unsigned connections = kDefaultConnections;
};
