// Translating index filters token by token.
#include "schema/UIndexFilter.h"

#include <vector>

#include "platform/UStrings.h"

namespace {

std::string QuoteIdentifier(const std::string& name) {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A number compared with a boolean column as PostgreSQL's boolean constant.
std::optional<std::string> BooleanConstant(const std::string& number) {
  if (number == "0") return "false";
  if (number == "1") return "true";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TranslateIndexFilter(
    const std::string& filter, const std::function<std::string(const std::string&)>& columnName,
    const std::function<bool(const std::string&)>& isBoolean) {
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
  const std::string& f = filter;
  while (i < f.size()) {
    char c = f[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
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
      std::string column = columnName(name);
      if (column.empty()) return std::nullopt;
      booleanComparison = isBoolean && isBoolean(name);
      if (booleanComparison && numberAt != std::string::npos) {
        std::optional<std::string> constant = BooleanConstant(number);
        if (!constant) return std::nullopt;
        out.replace(numberAt, number.size(), *constant);
      }
      numberAt = std::string::npos;
      emit(QuoteIdentifier(column));
      i = close + 1;
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < f.size() && f[i + 1] == '\'')) {
      size_t at = c == '\'' ? i + 1 : i + 2;
      std::string text;
      for (; at < f.size(); ++at) {
        if (f[at] == '\'') {
          if (at + 1 < f.size() && f[at + 1] == '\'') {
            text += "''";
            ++at;
            continue;
          }
          break;
        }
        text += f[at];
      }
      if (at >= f.size()) return std::nullopt;
      emit("'" + text + "'");
      i = at + 1;
    } else if ((c >= '0' && c <= '9') ||
               (c == '.' && i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9')) {
      size_t end = i;
      while (end < f.size() && ((f[end] >= '0' && f[end] <= '9') || f[end] == '.')) ++end;
      if (!emitNumber(f.substr(i, end - i))) return std::nullopt;
      i = end;
    } else if (c == '(' || c == ')' || c == ',') {
      emit(std::string(1, c));
      ++i;
    } else if (c == '-' && i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9') {
      // A sign: SQL Server writes negative constants as (-1).
      size_t end = i + 1;
      while (end < f.size() && ((f[end] >= '0' && f[end] <= '9') || f[end] == '.')) ++end;
      if (!emitNumber(f.substr(i, end - i))) return std::nullopt;
      i = end;
    } else if (IsWordChar(c)) {
      size_t end = i;
      while (end < f.size() && IsWordChar(f[end])) ++end;
      std::string word = LowerCase(f.substr(i, end - i));
      bool known = false;
      for (const std::string& keyword : keywords) known = known || word == keyword;
      if (!known) return std::nullopt;  // a function or a bare name
      if (word == "between") inBetween = true;
      if ((word == "and" && !inBetween) || word == "or" || word == "not") {
        booleanComparison = false;
        numberAt = std::string::npos;
      }
      if (word == "and") inBetween = false;
      emit(UpperCase(word));
      i = end;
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
