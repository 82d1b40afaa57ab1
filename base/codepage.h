// The system's 8-bit code page, GBK (code page 936), and byte-wise comparison in it.
#pragma once

#include <string>

namespace base {

// UTF-8 to GBK. A character that GBK cannot hold, or a byte that is no valid UTF-8, becomes "?",
// as the system's conversion does.
std::string Utf8ToGbk(const std::string& utf8);
// GBK to UTF-8; a byte sequence that is no GBK becomes U+FFFD.
std::string GbkToUtf8(const std::string& gbk);

// Compares two UTF-8 texts byte by byte in GBK, bytes unsigned; a text that is the beginning of
// the other is less. Returns <0, 0 or >0.
int CompareGbk(const std::string& a, const std::string& b);

}  // namespace base
