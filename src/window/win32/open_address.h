#pragma once

#include <string>
#include <string_view>

// Opens a web address (http:// or https://, the scheme in any letter case)
// with the user's browser, through the shell's "open". Any other address is
// refused with an error box that names it: the shell would run a program or
// open a file given in its place. A shell that cannot open it says so in a
// box too.
void OpenAddress(const std::u16string& address);

// Whether OpenAddress opens the address.
bool IsWebAddress(std::u16string_view address);
