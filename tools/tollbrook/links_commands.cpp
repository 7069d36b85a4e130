/*
 * Prints a launcher's link addresses or merges new ones into them. Both commands start from the
 * stored addresses. A set overlays the options given, derives an account address if the launcher
 * had no links and none was given, and writes the whole list back as one resource.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "commands.h"
#include "launcher_file.h"
#include "platform/code_page.h"
#include "report.h"
#include "window/settings_links.h"

namespace {

using Address = std::u16string LinkAddresses::*;

// Same order as kLinksOptions: SetLinks uses one index for both, so reordering only one of them
// would store an address under the wrong name.
constexpr std::array<Address, 6> kAddresses = {&LinkAddresses::website,   &LinkAddresses::account,
                                               &LinkAddresses::discord,   &LinkAddresses::youtube,
                                               &LinkAddresses::instagram, &LinkAddresses::facebook};

std::optional<LinkAddresses> ReadLinks(const std::filesystem::path& launcher) {
  return ReadLinkAddresses(ReadLauncherResources(launcher));
}

}  // namespace

const std::array<std::string_view, 6> kLinksOptions = {"website", "account",   "discord",
                                                       "youtube", "instagram", "facebook"};

int ShowLinks(const Options& options) {
  const std::optional<LinkAddresses> links = ReadLinks(options.launcher);
  if (!links) {
    ReportError(options.launcher.string() + " has no link addresses");
    return kFailed;
  }
  const std::string text = ComposeLinkAddresses(*links);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kDone;
}

int SetLinks(const Options& options) {
  const std::optional<LinkAddresses> current = ReadLinks(options.launcher);
  LinkAddresses links = current.value_or(LinkAddresses{});
  // Has to run before the account default below, which is derived from links.website and so must
  // see a website given on this command line. An option with an empty value counts as given and
  // empties its address.
  for (std::size_t i = 0; i < kAddresses.size(); ++i) {
    const auto given = options.values.find(std::string(kLinksOptions[i]));
    if (given != options.values.end()) links.*kAddresses[i] = platform::Utf8ToUtf16(given->second);
  }
  // A launcher without links gets the website's register page, as a links
  // file without an account line would give it.
  if (!current && !options.Has("account")) links.account = DefaultAccountAddress(links.website);
  WriteLauncherResource(options.launcher, options.out,
                        {platform::ResourceType::RcData, std::u16string(kLinksResourceName),
                         ComposeLinkAddresses(links)});
  return kDone;
}
