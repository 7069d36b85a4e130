#pragma once

#include "engine/binding/texts.h"

// The English block of the catalogue the launcher carries (resources/).
const Texts& EnglishTexts();
