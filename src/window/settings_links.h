#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/resources.h"

// The RCDATA resource that holds the addresses of the window's six link
// buttons: UTF-8 lines "name=address", names as in LinkAddresses. Blank lines
// and lines starting with '#' are skipped.
inline constexpr char16_t kLinksResourceName[] = u"LINKS";

struct LinkAddresses {
  std::u16string website;
  std::u16string account;
  std::u16string discord;
  std::u16string youtube;
  std::u16string instagram;
  std::u16string facebook;
};

// The account page when the links name none: the website's register page.
std::u16string DefaultAccountAddress(std::u16string_view website);

// Names that are not given stay empty, except account (see above). Raises
// platform::Exception for a line without "=" or with an unknown name.
LinkAddresses ParseLinkAddresses(std::string_view text);

// All six lines, in the order of LinkAddresses. Raises platform::Exception
// when an address holds a line break.
std::string ComposeLinkAddresses(const LinkAddresses& links);

// The addresses in the archive's links resource; nothing when there is none.
// Raises like ParseLinkAddresses.
std::optional<LinkAddresses> ReadLinkAddresses(
    const platform::ResourceArchive& archive = platform::ResourceArchive::Own());
