// png-pack <output> <id>=<file.png> [<id>=<file.png>...]
// png-pack <output> --list <list>
//   Writes the image pack holding the PNG files, in the given order, to the
//   output file. The list has one "<id> <file>" a line, files relative to it.
//
// Exit codes: 0 done, 1 failed, 2 wrong command line.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "image_list.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/message_box.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;

void Report(const std::string& text) {
  platform::ShowMessage(platform::Utf8ToUtf16(text), u"png-pack", platform::MessageIcon::Error);
}

constexpr char kUsage[] =
    "usage: png-pack <output> <id>=<file.png> [<id>=<file.png>...]\n"
    "       png-pack <output> --list <list>";

int Usage(const std::string& problem) {
  Report(problem + "\n" + kUsage);
  return kWrongCommandLine;
}

struct ImageArgument {
  std::int32_t id;
  std::string_view file;
};

// "<id>=<file>"; nothing for any other text.
std::optional<ImageArgument> ParseImageArgument(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos || equals + 1 == argument.size()) return std::nullopt;
  const std::optional<std::int32_t> id = png_pack::ParseImageId(argument.substr(0, equals));
  if (!id) return std::nullopt;
  return ImageArgument{*id, argument.substr(equals + 1)};
}

int Write(const std::filesystem::path& output, const std::vector<skin::PackedImage>& images) {
  const int error = platform::WriteFileAtomically(output, skin::WritePngPack(images));
  if (error == 0) return kDone;
  Report("cannot write " + output.string() + ": " + std::generic_category().message(error));
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::puts(kUsage);
    return kDone;
  }
  if (argc < 3) return Usage(argc < 2 ? "no output file" : "no images");
  const std::filesystem::path output = argv[1];
  const std::vector<std::string_view> arguments(argv + 2, argv + argc);
  const bool fromList = arguments.front() == "--list";
  if (fromList && arguments.size() != 2) return Usage("--list takes one list file");

  // The whole command line is checked before any file is read, so that a
  // mistyped argument is told apart from a missing picture.
  std::vector<ImageArgument> images;
  if (!fromList) {
    for (const std::string_view argument : arguments) {
      const std::optional<ImageArgument> image = ParseImageArgument(argument);
      if (!image) return Usage("not <id>=<file.png>: \"" + std::string(argument) + "\"");
      images.push_back(*image);
    }
  }

  try {
    std::vector<skin::PackedImage> pack;
    if (fromList) {
      pack = png_pack::ReadImageList(arguments[1]);
    } else {
      for (const ImageArgument& image : images) {
        png_pack::AddImage(pack, png_pack::LoadImage(image.id, image.file));
      }
    }
    return Write(output, pack);
  } catch (const platform::Exception& error) {
    Report(error.what());
    return kFailed;
  }
}
