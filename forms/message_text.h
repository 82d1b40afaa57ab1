// The two text rules of the error box: its title and the closing full stop of its message.
#pragma once

#include <string>

namespace forms {

// The program's file name without folder and extension (the last "." and what follows it):
// "/opt/suite/sieve" -> "sieve", "Sieve.exe" -> "Sieve", "my.tool.bin" -> "my.tool".
std::string ProgramStem(const std::string& programPath);

// The error box's title: the stem with every letter after the first in lower case (ASCII letters;
// other characters stay): "SIEVE" -> "Sieve", "sieve" -> "sieve".
std::string ErrorBoxTitle(const std::string& programPath);

// `message` with "." appended unless its last byte, taken unsigned, is at or below "." (so "!",
// "'", "." and "," end it as they are, a letter or a Chinese character gets the full stop). An
// empty message stays empty.
std::string WithClosingFullStop(const std::string& message);

}  // namespace forms
