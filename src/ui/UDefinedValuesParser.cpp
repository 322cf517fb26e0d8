// Parsing and applying the query window's substitution variables.
#include "ui/UDefinedValuesParser.h"

#include "parsing/URegex.h"
#include "platform/UStrings.h"

namespace {

const TRegex& DefinitionPattern() {
  // Matches from the first "DEFINE" in a line to the line's end; Lines feeds the pattern one line
  // at a time.
  static const TRegex pattern("DEFINE.*");
  return pattern;
}

const TRegex& UsePattern() {
  // Group 1 is the name after "&&"; the '|' inside the brackets is a literal character of the
  // class, not an alternative.
  static const TRegex pattern("&&([\\d|\\w]+)");
  return pattern;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Using <= gives a trailing empty line and one empty line for empty text: "a\r\nb\n" gives "a",
  // "b", "". Any '\r' before a '\n' is dropped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// A quote toggles grouping and marks a word as started, so "" yields an empty word; for example, a
// "b c" yields the words a and b c. An unclosed quote groups to the end.
std::vector<std::string> SplitCommandLineWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

void TDefinedValuesParser::SetText(const std::string& text) { FText = text; }

void TDefinedValuesParser::ParseDefines() {
  Values.Clear();
  TRegexMatch match;
  for (const std::string& line : Lines(FText)) {
    if (!match.Search(DefinitionPattern(), line)) continue;
    std::string definition(match.Group(0));
    // One blank on each side of '=' is absorbed, so "year = 2020" becomes the single word
    // year=2020.
    definition = ReplaceAll(definition, " =", "=");
    definition = ReplaceAll(definition, "= ", "=");
    std::vector<std::string> words = SplitCommandLineWords(definition);
    // Word 0 is "DEFINE" itself, because the match starts there.
    for (size_t i = 1; i < words.size(); ++i) {
      // The word is split at its first '='; region='North' gives the value 'North' with its single
      // quotes, and a word without '=' gives an empty value.
      size_t equals = words[i].find('=');
      if (equals == std::string::npos)
        Values.Add(words[i], "");
      else
        Values.Add(words[i].substr(0, equals), words[i].substr(equals + 1));
    }
  }
}

void TDefinedValuesParser::ApplyDefines() {
  if (Values.Empty()) return;
  // The uses are found in the text as it was; each defined one is then replaced everywhere.
  std::vector<std::string> names;
  TRegexMatch match;
  // The scan reads FText through a view and collects names only; FText is not changed until the
  // scan is over.
  std::string_view rest(FText);
  while (!rest.empty() && match.Search(UsePattern(), rest)) {
    names.emplace_back(match.Group(1));
    // The scan moves past the whole match, so "&&a&&b" yields a, then b.
    rest.remove_prefix(match.GroupEnd(0));
  }
  for (const std::string& name : names) {
    if (!Values.Contains(name)) continue;
    // A name used twice is replaced on its first turn; its second turn finds no more occurrences.
    FText = ReplaceAll(FText, "&&" + name, Values.Value(name));
  }
}

std::string TDefinedValuesParser::TextWithoutDefinitions() const {
  std::vector<std::string> lines = Lines(FText);
  for (std::string& line : lines) {
    std::vector<std::string> words = SplitCommandLineWords(line);
    // The line is emptied rather than removed, so the remaining lines keep their positions and the
    // line count.
    if (!words.empty() && words.front() == "DEFINE") line.clear();
  }
  return JoinText(lines, "\n");
}
