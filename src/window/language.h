#pragma once

#include <string>
#include <string_view>

#include "engine/binding/texts.h"
#include "platform/resources.h"
#include "skin/png_pack.h"
#include "window/main_form_controls.h"

// What applying a language works on: the interactive window's texts, its
// controls and its image pack, and the resources the texts come from.
struct LanguageTargets {
  Texts& texts;
  MainFormControls& controls;
  const skin::TPngPack& imagePack;
  const platform::ResourceArchive& resources;
};

// Loads the block at languageBase into the texts and applies it: the status
// text (text Tag, or text -Tag followed by the argument when the Tag is
// negative) and the labels' face unless the status Tag is 0, the two progress
// captions, the direction of the labels that carry the language's words (the
// amount and speed lines are numbers and stay left-to-right), and the
// pictures of Full check and Start from the image pack (their hover pictures
// once first needed: the pack must outlive the controls).
void ApplyLanguage(LanguageTargets targets, int languageBase, const std::u16string& argument);

// Whether a language's sentences run right to left: when its first status
// text does (Arabic, for one).
bool LanguageRightToLeft(const Texts& texts);

// Whether a text runs right to left: its first letter is of a right-to-left
// script (Hebrew, Arabic and their presentation forms).
bool RightToLeftText(std::u16string_view text);

// The argument shown after the status text, taken before a switch so that
// the new language can show the same one. Empty unless the status Tag is
// negative.
std::u16string CurrentStatusArgument(const Texts& texts, const TLabel& status);
