// Substitution variables of the query window: lines such as DEFINE year = 2020 region='North'
// define name=value pairs, and every "&&name" of a defined name is replaced by its value before
// the text runs.
#pragma once

#include <string>
#include <vector>

#include "platform/UNameValueList.h"

class TDefinedValuesParser {
 public:
  void SetText(const std::string& text);
  const std::string& Text() const { return FText; }

  // Values := every definition of the text. From "DEFINE" to the end of its line (case-sensitive,
  // anywhere in the line), " =" and "= " become "=", the rest is split into words as a command
  // line is (double quotes group words and are dropped), and each word after "DEFINE" is a
  // name=value entry.
  void ParseDefines();
  // Replaces, for each "&&name" in the text whose name is defined (letter case ignored), every
  // "&&" + name (exact case) by the value; nothing happens while Values is empty.
  void ApplyDefines();
  // The text without its definition lines (lines whose first word is DEFINE become empty), for
  // running: the server does not know DEFINE.
  std::string TextWithoutDefinitions() const;

  TNameValueList Values;

 private:
  std::string FText;
};

// Splits a text into words at blanks; double quotes group words and are removed.
std::vector<std::string> SplitCommandLineWords(const std::string& text);
