#pragma once

#include <string>
#include <string_view>

// Letter case as a file system that ignores it sees names: a character folds
// to the lower case of its upper case, so that every spelling of a letter
// folds alike (Σ, σ and ς; S, s and ſ). Covered are the Latin blocks (ASCII,
// Latin-1, Extended-A and -B, Extended Additional), Greek and Coptic, and
// Cyrillic with its Supplement, mapped as the C library's Unicode tables map
// them; every other character stands for itself. The table is the engine's
// own, so a manifest is judged alike on every system.
char16_t FoldCase(char16_t c);

// The text folded a code unit at a time: surrogates stand for themselves.
std::u16string FoldCase(std::u16string_view text);
