// The locale-independent number notation: optional sign, digits with an optional "." and
// fraction, optional exponent. Texts of this shape can stand in SQL as bare numbers and mark a
// sample column as numeric.
#pragma once

#include <string_view>

bool IsPlainNumberText(std::string_view text);
