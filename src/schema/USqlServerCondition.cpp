// Translating SQL Server conditions token by token.
#include "schema/USqlServerCondition.h"

#include <vector>

#include "platform/UStrings.h"
#include "schema/ULikePattern.h"

namespace {

std::string QuoteIdentifier(const std::string& name) {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A number compared with a boolean column as PostgreSQL's boolean constant.
std::optional<std::string> BooleanConstant(const std::string& number) {
  if (number == "0") return "false";
  if (number == "1") return "true";
  return std::nullopt;
}

// The string literal ('...' or N'...') that starts at i (blanks skipped), its text with doubled
// quotes made single; i moves past it. nullopt when there is none or it is not closed.
std::optional<std::string> ReadStringLiteral(const std::string& f, size_t& i) {
  while (i < f.size() && IsBlank(f[i])) ++i;
  size_t at = i;
  if (at < f.size() && (f[at] == 'N' || f[at] == 'n')) ++at;
  if (at >= f.size() || f[at] != '\'') return std::nullopt;
  std::string text;
  for (++at; at < f.size(); ++at) {
    if (f[at] == '\'') {
      if (at + 1 < f.size() && f[at + 1] == '\'') {
        text += '\'';
        ++at;
        continue;
      }
      i = at + 1;
      return text;
    }
    text += f[at];
  }
  return std::nullopt;
}

std::string StringLiteral(const std::string& text) {
  return "'" + ReplaceAll(text, "'", "''") + "'";
}

}  // namespace

std::optional<std::string> TranslateCondition(const std::string& condition,
                                              const TConditionColumns& columns) {
  static const std::vector<std::string> keywords = {"and",  "or", "not",     "is",
                                                    "null", "in", "between", "like"};
  static const std::vector<std::string> operators = {"<>", "!=", "<=", ">=", "=", "<", ">"};
  std::string out;
  auto emit = [&](const std::string& token) {
    bool glue = token == ")" || token == "," || (!out.empty() && out.back() == '(');
    if (!out.empty() && !glue) out += ' ';
    out += token;
  };
  // Within one comparison (up to the next AND, OR or NOT): whether a boolean column took part,
  // and where a number emitted before any column stands in out.
  bool booleanComparison = false;
  size_t numberAt = std::string::npos;
  std::string number;
  bool inBetween = false;  // the next AND belongs to BETWEEN
  // The source column just emitted (the left side of a LIKE), empty after any other token.
  std::string lastColumn;
  bool lastWasNot = false;  // "NOT" just emitted, after a column
  auto emitNumber = [&](const std::string& text) -> bool {
    if (booleanComparison) {
      std::optional<std::string> constant = BooleanConstant(text);
      if (!constant) return false;
      emit(*constant);
      return true;
    }
    emit(text);
    numberAt = out.size() - text.size();
    number = text;
    return true;
  };
  size_t i = 0;
  const std::string& f = condition;
  while (i < f.size()) {
    char c = f[i];
    std::string column = lastColumn;
    bool notAfterColumn = lastWasNot;
    lastColumn.clear();
    lastWasNot = false;
    if (IsBlank(c)) {
      lastColumn = column;
      lastWasNot = notAfterColumn;
      ++i;
    } else if (c == '[') {
      size_t close = i + 1;
      std::string name;
      // "]]" inside a bracketed name is one "]".
      for (; close < f.size(); ++close) {
        if (f[close] == ']') {
          if (close + 1 < f.size() && f[close + 1] == ']') {
            name += ']';
            ++close;
            continue;
          }
          break;
        }
        name += f[close];
      }
      if (close >= f.size()) return std::nullopt;
      std::string created = columns.Name ? columns.Name(name) : std::string();
      if (created.empty()) return std::nullopt;
      booleanComparison = columns.IsBoolean && columns.IsBoolean(name);
      if (booleanComparison && numberAt != std::string::npos) {
        std::optional<std::string> constant = BooleanConstant(number);
        if (!constant) return std::nullopt;
        out.replace(numberAt, number.size(), *constant);
      }
      numberAt = std::string::npos;
      emit(QuoteIdentifier(created));
      lastColumn = name;
      i = close + 1;
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < f.size() && f[i + 1] == '\'')) {
      std::optional<std::string> text = ReadStringLiteral(f, i);
      if (!text) return std::nullopt;
      emit(StringLiteral(*text));
    } else if ((c >= '0' && c <= '9') ||
               (c == '.' && i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9')) {
      size_t end = i;
      while (end < f.size() && ((f[end] >= '0' && f[end] <= '9') || f[end] == '.')) ++end;
      // 0x... (binary) and 1e5 (float) constants are not read here.
      if (end < f.size() && IsWordChar(f[end])) return std::nullopt;
      if (!emitNumber(f.substr(i, end - i))) return std::nullopt;
      i = end;
    } else if (c == '(' || c == ')' || c == ',') {
      emit(std::string(1, c));
      ++i;
    } else if (c == '-' && i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9') {
      // A sign: SQL Server writes negative constants as (-1).
      size_t end = i + 1;
      while (end < f.size() && ((f[end] >= '0' && f[end] <= '9') || f[end] == '.')) ++end;
      if (end < f.size() && IsWordChar(f[end])) return std::nullopt;
      if (!emitNumber(f.substr(i, end - i))) return std::nullopt;
      i = end;
    } else if (IsWordChar(c)) {
      size_t end = i;
      while (end < f.size() && IsWordChar(f[end])) ++end;
      std::string word = LowerCase(f.substr(i, end - i));
      bool known = false;
      for (const std::string& keyword : keywords) known = known || word == keyword;
      if (!known) return std::nullopt;  // a function, a bare name or an ESCAPE without LIKE
      i = end;
      if (word == "like") {
        // column [NOT] LIKE 'pattern' [ESCAPE 'c']
        if (column.empty()) return std::nullopt;
        std::string op = columns.LikeOperator ? columns.LikeOperator(column) : "~*";
        if (op.empty()) return std::nullopt;
        std::optional<std::string> pattern = ReadStringLiteral(f, i);
        if (!pattern) return std::nullopt;
        std::string escape;
        size_t after = i;
        while (after < f.size() && IsBlank(f[after])) ++after;
        if (LowerCase(f.substr(after, 6)) == "escape" &&
            (after + 6 >= f.size() || !IsWordChar(f[after + 6]))) {
          after += 6;
          std::optional<std::string> given = ReadStringLiteral(f, after);
          if (!given || given->empty()) return std::nullopt;
          escape = *given;
          i = after;
        }
        std::optional<std::string> regex = LikePatternToRegex(*pattern, escape);
        if (!regex) return std::nullopt;
        if (notAfterColumn) {
          out.erase(out.size() - 4);  // " NOT"
          op = "!" + op;
        }
        emit(op);
        emit(StringLiteral(*regex));
        continue;
      }
      if (word == "between") inBetween = true;
      if ((word == "and" && !inBetween) || word == "or" || word == "not") {
        booleanComparison = false;
        numberAt = std::string::npos;
      }
      if (word == "and") inBetween = false;
      emit(UpperCase(word));
      if (word == "not" && !column.empty()) {
        lastColumn = column;
        lastWasNot = true;
      }
    } else {
      bool matched = false;
      for (const std::string& op : operators) {
        if (f.compare(i, op.size(), op) == 0) {
          emit(op == "!=" ? "<>" : op);
          i += op.size();
          matched = true;
          break;
        }
      }
      if (!matched) return std::nullopt;
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}
