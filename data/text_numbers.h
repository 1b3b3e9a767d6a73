// Decoding spectrum files into characters, and reading the leading number
// of a field the way the spectrum readers need it.
#pragma once

#include <string>
#include <string_view>

namespace skyhum
{
// Decodes a file's bytes into characters (code points): UTF-16 when the
// bytes begin with a UTF-16 byte-order mark, UTF-8 otherwise (a UTF-8
// byte-order mark is dropped, a malformed byte counts as one character).
// Writes into `text`, reusing its storage.
void decodeText(std::string_view bytes, std::u32string& text);

// The leading decimal number of a field: white space skipped, an optional
// sign, digits with an optional decimal point, an optional exponent (e or E,
// optional sign, digits). Reading stops at the first character that does not
// belong to the number. A field without such a number, or one whose value
// is not finite in double precision, reads as 0.
double leadingDecimal(std::u32string_view field);
} // namespace skyhum
