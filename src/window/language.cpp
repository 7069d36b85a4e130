#include "window/language.h"

#include <array>
#include <cwctype>

#include "window/label_fonts.h"

namespace {

constexpr int kFullCheckDisabled = 50;

// Which state pictures an image of the pack goes to. The displayed picture
// takes it too when the button is in the matching state (disabled, or
// enabled for the normal picture); hover pictures wait for the pointer.
enum class Slot { Disabled, Normal, Hover };

// The pack images of a language, from languageBase + kFullCheckDisabled on:
// Full check's three, then Start's.
constexpr std::array kPictureSlots{Slot::Disabled, Slot::Normal, Slot::Hover,
                                   Slot::Disabled, Slot::Normal, Slot::Hover};

void AssignPicture(skin::TImgBtn& button, Slot slot, const skin::PngImage& image) {
  switch (slot) {
    case Slot::Disabled:
      button.SetDisPict(image);
      if (!button.Enabled()) button.SetPicture(image);
      break;
    case Slot::Normal:
      button.SetUpPict(image);
      button.SetDownPict(image);
      if (button.Enabled()) button.SetPicture(image);
      break;
    case Slot::Hover:
      button.SetOverPict(image);
      break;
  }
}

// Hover pictures are decoded when the pointer first comes: most runs never
// show them, and Start's is a strip as large as its normal one.
void AssignHoverLater(skin::TImgBtn& button, const skin::TPngPack& pack, int id) {
  button.SetOverPictLater([&pack, id] {
    skin::PngImage image;
    pack.GetImage(id, image);
    return image;
  });
}

}  // namespace

void ApplyLanguage(LanguageTargets targets, int languageBase, const std::u16string& argument) {
  skin::PngImage image;
  targets.texts.LoadBlock(languageBase,
                          [&](std::uint32_t id) { return targets.resources.LoadString(id); });
  const std::u16string face = SplitFontNames(targets.texts.Get(text_id::kFontNames)).faceName;
  MainFormControls& c = targets.controls;

  const int tag = c.lblStatus->Tag();
  if (tag != 0) {
    const std::u16string status =
        tag < 0 ? ComposeStatus(targets.texts.Get(-tag), argument) : targets.texts.Get(tag);
    c.lblStatus->SetCaption(status, tag < 0 ? argument.size() : 0);
    for (TLabel* label : c.CatalogueFaceLabels()) {
      LabelFont font = label->Font();
      font.families = LabelFamilies(face);
      label->SetFont(font);
    }
  }
  const bool rightToLeft = LanguageRightToLeft(targets.texts);
  for (TLabel* label : c.WordLabels()) label->SetRightToLeft(rightToLeft);
  c.fileProgress->SetCaption(targets.texts.Get(text_id::kFileProgress));
  c.totalProgress->SetCaption(targets.texts.Get(text_id::kTotalProgress));

  const std::array<skin::TImgBtn*, 2> buttons{c.FullCheckBtn, c.StartBtn};
  for (std::size_t i = 0; i < kPictureSlots.size(); ++i) {
    skin::TImgBtn& button = *buttons[i / 3];
    const int id = languageBase + kFullCheckDisabled + static_cast<int>(i);
    if (kPictureSlots[i] == Slot::Hover) {
      AssignHoverLater(button, targets.imagePack, id);
      continue;
    }
    targets.imagePack.GetImage(id, image);
    AssignPicture(button, kPictureSlots[i], image);
  }
}

bool RightToLeftText(std::u16string_view text) {
  for (const char16_t unit : text) {
    const bool rightToLeft = (unit >= 0x0590 && unit <= 0x08FF) ||
                             (unit >= 0xFB1D && unit <= 0xFDFF) ||
                             (unit >= 0xFE70 && unit <= 0xFEFF);
    if (rightToLeft) return true;
    // Any other letter runs left to right.
    if (unit < 0x80 ? std::iswalpha(unit) != 0 : unit >= 0xC0) return false;
  }
  return false;
}

bool LanguageRightToLeft(const Texts& texts) {
  return RightToLeftText(texts.Get(text_id::kCheckingFiles));
}

std::u16string CurrentStatusArgument(const Texts& texts, const TLabel& status) {
  if (status.Tag() >= 0) return {};
  return StatusArgument(texts.Get(-status.Tag()), status.Caption());
}
