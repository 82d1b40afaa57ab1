// The format routine: a pattern with %s, %d, %g, %x (with optional width and precision, as
// "%.8x") and %%, filled from the arguments in order. A directive that does not fit its
// argument raises EConvertError "Format '%s' invalid or incompatible with argument".
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "base/variant.h"

namespace base {

std::string Format(const std::string& pattern, const std::vector<Variant>& args);

}  // namespace base
