// How many characters a data-aware editor takes for its field.
#pragma once

namespace db {
class TField;
}

namespace forms {

// The most characters (UTF-16 units, as Qt's edit fields count them; a character beyond the
// Basic Multilingual Plane counts two) that an editor of `field` takes: the least of `ownLimit`
// (0: none) and, for a text field, its Size; but never fewer than `shown`, the length of the text
// the editor shows from the field, so that a longer value written by another program is shown and
// kept whole rather than cut by the showing. No limit is the largest int.
int EditLimit(const db::TField* field, int ownLimit, int shown);

}  // namespace forms
