/*
 * Walks the language blocks' font texts and passes each named resource's bytes to the registrar.
 * Any failure ends the process, so a normal return means every font reached was accepted.
 */
#include "window/catalogue_fonts.h"

#include "engine/binding/texts.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

constexpr std::uint32_t kLanguageBlockSize = 100;

[[noreturn]] void FailStartUp(const std::u16string& step) {
  platform::ShowMessage(u"Failure", step, platform::MessageIcon::Error);
  platform::ExitProcess(1);
}

}  // namespace

void LoadFontResource(const platform::ResourceArchive& resources, const std::u16string& name,
                      const FontRegistrar& registrar) {
  const auto bytes = resources.Find(platform::ResourceType::RcData, name);
  // FailStartUp never returns, so the bytes are read below only when they were found.
  if (!bytes) FailStartUp(u"FindResource");
  if (!registrar(*bytes)) FailStartUp(u"AddFontMemResourceEx");
}

void RegisterCatalogueFonts(const platform::ResourceArchive& resources,
                            const FontRegistrar& registrar) {
  for (std::uint32_t base = 0;; base += kLanguageBlockSize) {
    const std::u16string fontText = resources.LoadString(base);
    // The first gap ends the walk: with texts at 0, 100 and 300, the last is not reached.
    if (fontText.empty()) return;
    LoadFontResource(resources, SplitFontNames(fontText).resourceName, registrar);
  }
}
