#pragma once

#include <string>

#include "support/php_server.h"
#include "support/test_site.h"
#include "window/settings_texts.h"

// A small release on a web server of the test's (PHP's, on the Linux side):
// a launcher run against it ends at once with the client in step and no
// box, its Start button enabled.
class PublishedSite {
 public:
  PublishedSite() : server_(Published(site_)) {}

  // Launcher settings that point at this server; no desktop shortcut.
  SettingsTexts Settings(std::u16string gamePath = u"start.exe") const {
    const std::string address = server_.BaseAddress();
    return {.baseAddress = std::u16string(address.begin(), address.end()),
            .iconSwitch = u"1",
            .gamePath = std::move(gamePath)};
  }
  std::string BaseAddress() const { return server_.BaseAddress(); }

  static constexpr char kReadme[] = "Welcome to Tarnwick\n";

 private:
  static const std::filesystem::path& Published(TestSite& site) {
    site.Add({.path = "readme.txt", .content = kReadme});
    site.Publish();
    InstallBatchEndpoint(site.root());
    return site.root();
  }

  TestSite site_;
  PhpServer server_;
};
