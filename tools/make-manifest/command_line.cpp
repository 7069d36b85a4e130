/*
 * Turns the arguments into a CommandLine, or into the reason why they are refused.
 * ParseCommandLine goes from left to right: flags stand alone, the other options take the next
 * argument as their value, and what is left are the folders. Rules that tie options together are
 * tested after the loop, so the order of the options does not matter to them. Nothing here touches
 * the file system or works out defaults: an option that is not given leaves its field at the
 * initial value, for the caller to deal with.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

// The extern declaration in the header makes this visible elsewhere; a const object at namespace
// scope would otherwise be local to this file. The defaults that the text states for --versions
// and --keep-releases are not set by the parser, so a change of either has to be made in both
// places.
const char* const kUsageText =
    R"(Usage: make-manifest [OPTIONS] CLIENT_FOLDER OUTPUT_FOLDER
       make-manifest --generate-key PREFIX

Publishes a game client for the launcher: writes OUTPUT_FOLDER/files.xml and,
beside it, every file of CLIENT_FOLDER compressed with bzip2 as <path>.bz2
and with zstd as <path>.zst (one frame, level 19, window of at most 8 MiB).
A file of 1 MiB to 1 GiB also gets patches from the versions published
before it, <path>.<old md5>.zpatch (see --versions), each published only when
it is smaller than 60% of the .zst. Put download.php into OUTPUT_FOLDER as
well and serve the folder under the launcher's base address.

Run it again after changing the client: files whose size and modification
time are unchanged are not compressed again. Every file the new files.xml
names is written first, then its signature (with --sign) and then files.xml,
each replaced in one step; the files of paths that are gone and patches no
longer listed are removed only after that. What the last run published is
kept in a cache file outside OUTPUT_FOLDER (see --cache), the versions to
patch from in the folder <cache file>.versions beside it and the names of
the objects that the last releases use (see --static) in the file <cache
file>.releases; a cache that an earlier version left inside OUTPUT_FOLDER is
moved there.

Every entry names the MD5 and the SHA-256 digest of its file. With --sign the
release is signed: OUTPUT_FOLDER/files.xml.minisig carries a minisign
signature of files.xml whose trusted comment names the release number (one
more than the last release signed for this folder), the time of signing and,
with --expires, the time after which launchers refuse the release.

Options:
  --launcher FILE   the launcher's executable: compressed to
                    OUTPUT_FOLDER/<its name>.bz2 and named by the manifest's
                    self entry; a file of that name at the top of
                    CLIENT_FOLDER is not listed as a client file
  --critical LIST   text file of paths, one per line ("\" or "/" between
                    folders): these files are verified by their digest on
                    every start
  --once LIST       text file of paths: these files are only fetched when
                    missing, never replaced
  --jobs N          compress on N threads (default: one per processor); a
                    file of 64 MiB or more is compressed by all of them
  --versions N      keep N versions of each file between 1 MiB and 1 GiB,
                    the current one included, and publish patches to the
                    current one from the others (default: 3; 0 or 1: no
                    patches)
  --no-zstd         publish the .bz2 files only, as earlier versions did:
                    no .zst files, no patches (those of an earlier run are
                    removed)
  --static          publish a site that any HTTP cache or CDN can serve:
                    every stream is an object named by the SHA-256 of the
                    file's content, OUTPUT_FOLDER/objects/<first two digits>/
                    <sha256>.bz2, .zst and .<old md5>.zpatch, whose bytes
                    never change once written (an object already there is
                    kept); files.xml says so with objects="objects/". Only the
                    launcher is also published under its path, <its name>.bz2,
                    for launchers of earlier versions to update themselves.
                    download.php is not needed. The path-named files of an
                    earlier run are removed; run without --static again, and
                    the objects are removed once no release kept uses them
                    (see --keep-releases)
  --keep-releases N keep the objects that the last N releases published to
                    OUTPUT_FOLDER reference, the current one included, and
                    remove the others (default: 3, at least 1): a launcher
                    that fetched an earlier files.xml a moment ago still finds
                    its objects. Every run is a release
  --sign SECRET_KEY sign the release with this minisign secret key
                    (unencrypted, as minisign -G -W or --generate-key write
                    it); the launcher given with --launcher must carry its
                    public half (tollbrook set --public-key)
  --expires DAYS    with --sign: launchers refuse the release DAYS days after
                    it was signed
  --allow-unconfigured
                    publish a launcher that has no settings (players who
                    update to it cannot start it)
  --cache FILE      where to keep what was published (default:
                    $XDG_STATE_HOME/make-manifest/, or
                    ~/.local/state/make-manifest/, one file per OUTPUT_FOLDER)
  --generate-key PREFIX
                    write a new key pair, PREFIX.pub and PREFIX.sec (readable
                    by you only), and print the public key; nothing else is
                    done
  --help            show this text

Links are followed; dangling links, special files and names that cannot be
manifest paths (holding "\" or control characters, or not UTF-8) are reported
and left out. A path that launchers would refuse stops the run, naming the
file to rename: a Windows device name ("nul", "Aux.txt", "com1.log"), a colon,
a name ending in a dot or a space, or a name that differs from another's only
in letter case ("Maps/a.pak" and "maps/b.pak"). The summary line counts the
.bz2 files of the tree, the launcher's included, those compressed in this run,
those removed, and the bytes of those .bz2 files (with --static: the entries,
the files new or changed, the paths gone and the bytes of their .bz2 objects).

Exit status: 0 on success, 1 when the manifest could not be built, 2 for a
wrong command line.
)";

namespace {

// The whole text must be one number. from_chars stops at the first character that does not fit, so
// "12x" ends early and is refused; an empty text, "-1", "+5" and a number too large for unsigned
// give an error.
bool ParseCount(std::string_view text, unsigned& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// For "0" the number is already stored when this returns false, so a caller must not use it after
// a failure.
bool ParsePositive(std::string_view text, unsigned& number) {
  return ParseCount(text, number) && number > 0;
}

// The action keeps its initial value, Fail, and whatever was parsed before the error is dropped.
CommandLine Refuse(std::string error) {
  CommandLine refused;
  refused.error = std::move(error);
  return refused;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  std::vector<std::string_view> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Help wins as soon as it is reached, whatever follows it. An error found before it is
    // reported instead.
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::ShowHelp;
      return line;
    }
    // Two dashes mark an option, so an argument such as "-x" is taken as a folder.
    if (!argument.starts_with("--")) {
      folders.push_back(argument);
      continue;
    }
    // The flags are handled before a value is fetched below; otherwise they would swallow the
    // argument after them.
    if (argument == "--allow-unconfigured") {
      line.allowUnconfigured = true;
      continue;
    }
    if (argument == "--no-zstd") {
      line.zstd = false;
      continue;
    }
    if (argument == "--static") {
      line.objects = true;
      continue;
    }
    // From here on the argument needs a value. The test comes before the increment, so that the
    // argument list is not read past its end.
    if (i + 1 == argc) return Refuse(std::string(argument) + " needs a value");
    // The value is taken as it stands, even when it begins with "--". When an option is repeated,
    // the later value replaces the earlier one.
    const std::string_view value = argv[++i];
    if (argument == "--launcher") {
      line.launcher = value;
    } else if (argument == "--critical") {
      line.criticalList = value;
    } else if (argument == "--once") {
      line.onceList = value;
    } else if (argument == "--jobs") {
      // 0 is refused because in this field it stands for the default, one thread per processor.
      if (!ParsePositive(value, line.jobs)) return Refuse("--jobs needs a number above 0");
    } else if (argument == "--versions") {
      // Unlike the other counts this one may be 0, which turns patches off just as 1 does.
      unsigned versions = 0;
      if (!ParseCount(value, versions)) return Refuse("--versions needs a number");
      line.versionsKept = versions;
    } else if (argument == "--keep-releases") {
      unsigned releases = 0;
      if (!ParsePositive(value, releases)) return Refuse("--keep-releases needs a number above 0");
      line.releasesKept = releases;
    } else if (argument == "--sign") {
      line.secretKey = value;
    } else if (argument == "--expires") {
      unsigned days = 0;
      if (!ParsePositive(value, days)) return Refuse("--expires needs a number of days above 0");
      line.expiresDays = days;
    } else if (argument == "--cache") {
      line.cacheFile = value;
    } else if (argument == "--generate-key") {
      // An empty PREFIX would look like an option that was not given in the test after the loop.
      if (value.empty()) return Refuse("--generate-key needs a PREFIX");
      line.keyPrefix = value;
    } else {
      return Refuse("unknown option " + std::string(argument));
    }
  }
  // Comes before the folder rules, which a key generation does not meet. The three arguments are
  // the program's name, the option and PREFIX, so an additional folder or flag is refused.
  if (!line.keyPrefix.empty()) {
    if (argc != 3) return Refuse("--generate-key takes nothing else");
    line.action = CommandLine::Action::GenerateKey;
    return line;
  }
  // The expiry time is carried by the signature's trusted comment, so without a key there is
  // nowhere to put it.
  if (line.expiresDays && !line.secretKey) return Refuse("--expires needs --sign");
  // Asks whether --versions was given, not for its value: "--versions 0 --no-zstd" is refused too.
  if (line.versionsKept && !line.zstd)
    return Refuse("--no-zstd publishes no patches: drop --versions");
  // A folder too many or too few is reported only after the options were found to fit together.
  // Their order decides which is which: the client's comes first.
  if (folders.size() != 2) return Refuse("expected CLIENT_FOLDER and OUTPUT_FOLDER");
  line.clientFolder = folders[0];
  line.outputFolder = folders[1];
  // Set only here, once every check has passed.
  line.action = CommandLine::Action::Build;
  return line;
}
