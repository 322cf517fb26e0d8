// Line breaks inside one-line values. An INI value cannot hold a line break, so multi-line texts
// (a query's SQL, a name that holds one) are stored with each break written as a marker, one
// marker per form so that the text reads back as it was typed:
//   CR LF -> "{<br>}" (the only form in files of earlier versions), LF -> "{<lf>}", CR -> "{<cr>}".
// A marker typed by the user reads back as the break it stands for.
#pragma once

#include <string>

std::string EncodeLineBreaks(const std::string& text);
std::string DecodeLineBreaks(const std::string& text);

// The text with every CR LF and every lone CR made LF: two texts that differ only in their
// line-break forms (a query shown in an editor and read back from it) become equal.
std::string UnifyLineBreaks(const std::string& text);
