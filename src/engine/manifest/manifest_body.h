#pragma once

#include <string>
#include <string_view>

// The manifest body as the XML reader gets it. A body that starts with a
// byte-order mark (UTF-8, UTF-16 LE or BE) is decoded by it and re-encoded in
// the system's 8-bit code page (UTF-8 here); any other body passes byte for
// byte. Line breaks (CR LF, CR or LF) become LF, and every line, the last one
// included, ends with LF; an empty body stays empty.
std::string ManifestText(std::string_view body);
