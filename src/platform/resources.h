#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// Resources travel inside the executable: an archive appended to the linked
// file and closed by a trailer, so that one file carries the string table,
// the settings, the image pack, the font and the window pictures, and a
// self-update replaces all of them at once.
enum class ResourceType : std::uint16_t {
  String = 6,   // one text of the string table, UTF-16LE, id = string id
  RcData = 10,  // raw bytes
};

// A resource is named by an integer id or by a name; names compare without
// regard to letter case.
using ResourceName = std::variant<std::uint32_t, std::u16string>;

struct Resource {
  ResourceType type = ResourceType::RcData;
  ResourceName name;
  std::string bytes;
};

// True when both name the same resource: equal ids, or names equal without
// regard to letter case.
bool SameResourceName(const ResourceName& a, const ResourceName& b);

// A string-table entry: the text stored as UTF-16LE.
Resource StringResource(std::uint32_t id, std::u16string_view text);

class ResourceArchive {
 public:
  ResourceArchive() = default;
  explicit ResourceArchive(std::vector<Resource> resources) : resources_(std::move(resources)) {}

  // The archive appended to the given file, in front of the signature when
  // the file is a signed Windows program. A file without an archive, or
  // with a damaged one, gives an empty archive: no resources, never an error.
  static ResourceArchive ReadFrom(const std::filesystem::path& file);
  // The running executable's archive, read once.
  static const ResourceArchive& Own();

  // The bytes of a resource, or nothing when there is none.
  std::optional<std::string_view> Find(ResourceType type, const ResourceName& name) const;
  // String id of the string table; an absent id gives an empty text.
  std::u16string LoadString(std::uint32_t id) const;

  // Adds a resource or replaces the one of the same type and name.
  void Put(Resource resource);

  const std::vector<Resource>& Resources() const { return resources_; }

  // The archive as the bytes appended to an executable, trailer included.
  std::string Serialize() const;

 private:
  std::vector<Resource> resources_;
};

// True when the executable is a Windows program signed with Authenticode
// (certificate_table.h).
bool CarriesSignature(const std::filesystem::path& executable);

// Appends the archive to an executable, replacing the archive it carries.
// A signed executable loses its signature, which cannot match the changed
// file: it has to be signed again afterwards. Returns 0 or the system error
// code; the file is replaced atomically.
int WriteArchiveInto(const std::filesystem::path& executable, const ResourceArchive& archive);

// Replaces (or adds) one resource in an executable's archive.
int ReplaceResource(const std::filesystem::path& executable, Resource resource);

}  // namespace platform
