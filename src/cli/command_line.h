/*
 * Carries the options from the parser to main(), which copies them into the download settings. The
 * initial values are the defaults, since the parser writes only the fields whose arguments it
 * meets.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run/download_settings.h"

// update-cli [--full] [--game-path REL] [--dir CLIENT_ROOT]
//            [--connect-timeout SECONDS] [--stall-timeout SECONDS]
//            [--decode-workers N] [--connections N] [--public-key KEY]...
//            [--ca-file FILE] BASE_ADDRESS
// update-cli --help
struct CommandLine {
  // Test this first: when it is set, parsing stopped at "--help", so the other fields hold only
  // what came before it and baseAddress may still be empty.
  bool help = false;
  bool fullCheck = false;
  // The parser accepts 1 to 86,400 for both timeouts, so neither can be set to 0 to switch it off.
  long connectTimeout = 30;    // seconds
  long stallTimeout = 60;      // seconds
  unsigned decodeWorkers = 0;  // 0: one per processor
  unsigned connections = kDefaultConnections;
  std::string publicKeys;  // every --public-key, blank-separated
  std::string caFile;      // empty: the system's certificate store
  std::string gamePath = "game";
  // Read as UTF-8 and made absolute by main(), so a relative path counts from the current folder.
  std::string clientRoot = ".";
  // Has no default: without "--help", a parse that gives no address fails.
  std::string baseAddress;
};

// The defaults and ranges below are plain text, not built from the constants. A change to a
// default above or to a limit in the parser must be repeated here by hand.
constexpr const char* kUsage =
    "usage: update-cli [--full] [--game-path REL] [--dir CLIENT_ROOT]\n"
    "                  [--connect-timeout SECONDS] [--stall-timeout SECONDS]\n"
    "                  [--decode-workers N] [--connections N] [--public-key KEY]...\n"
    "                  [--ca-file FILE] BASE_ADDRESS\n"
    "       update-cli --help\n"
    "\n"
    "  --full                     hash every file instead of trusting timestamps\n"
    "  --game-path REL            the game executable, relative to the client folder\n"
    "                             (data.dat lies beside it; default: game)\n"
    "  --dir CLIENT_ROOT          the client folder (default: the current folder)\n"
    "  --connect-timeout SECONDS  give up a connection not opened within this (default 30)\n"
    "  --stall-timeout SECONDS    give up a transfer that brings no byte for this (default 60)\n"
    "  --decode-workers N         threads decoding a large file (default: one per processor)\n"
    "  --connections N            connections to the server at once, and so large files\n"
    "                             fetched at the same time (1 to 16, default 2)\n"
    "  --public-key KEY           accept only releases signed with this minisign key\n"
    "                             (\"RW...\"); give it again to accept any of several\n"
    "  --ca-file FILE             trust the HTTPS server only through these certificates\n"
    "                             (PEM) instead of the system's store\n";

// The parsed command line, or nothing (with the reason in `error`).
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);
