// SQL Server statement texts: literals and the count statement.
#include "dac/sqlserver/USQLServerStatements.h"

#include <cctype>
#include <vector>

#include "dac/UDacValueText.h"
#include "dac/USqlLexer.h"
#include "dac/UUniError.h"
#include "platform/UStrings.h"

namespace {

// A word outside quotes and comments: its lower-cased text, its offset in the statement and its
// parenthesis depth.
struct TWord {
  std::string Lower;
  size_t Begin = 0;
  int Depth = 0;
};

// The words of the text outside quotes and comments, with their parenthesis depth.
std::vector<TWord> Words(const std::string& sql) {
  std::vector<TWord> words;
  int depth = 0;
  size_t i = 0;
  while (i < sql.size()) {
    size_t skipped = SkipQuotedOrComment(sql, i, TSqlDialect::SqlServer);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    char c = sql[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Words start with a letter or underscore and run through IsNameChar characters, so numbers
    // are not words.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t begin = i;
      while (i < sql.size() && IsNameChar(sql[i], TSqlDialect::SqlServer)) ++i;
      words.push_back({LowerCase(sql.substr(begin, i - begin)), begin, depth});
      continue;
    }
    ++i;
  }
  return words;
}

}  // namespace

std::string SqlServerLiteral(const TUniParam* param) {
  // A parameter that FindParam did not find and a parameter with a null value both become NULL.
  if (param == nullptr || param->IsNull()) return "NULL";
  switch (param->GetKind()) {
    case TParamValueKind::Null:
      return "NULL";
    case TParamValueKind::Text: {
      // The batch travels as a C string: a NUL character is written as NCHAR(0).
      std::string quoted = "N'" + ReplaceAll(param->GetText(), "'", "''") + "'";
      // For the text a, NUL, b this gives N'a'+NCHAR(0)+N'b'.
      return ReplaceAll(quoted, std::string(1, '\0'), "'+NCHAR(0)+N'");
    }
    case TParamValueKind::Integer:
      return std::to_string(param->GetInteger());
    case TParamValueKind::Boolean:
      return param->GetBoolean() ? "1" : "0";
    case TParamValueKind::Float: {
      std::string text = FormatDouble(param->GetFloat());
      if (text == "NaN" || text == "Infinity" || text == "-Infinity")
        throw EUniError("SQL Server has no value for " + text + " (parameter " + param->GetName() +
                        ")");
      // For example, 3 becomes 3E0, while 2.5 stays 2.5.
      if (text.find_first_of(".eE") == std::string::npos)
        text += "E0";  // a float, not an int literal
      return text;
    }
    case TParamValueKind::Bytes:
      // Raw bytes are written as hex digits; empty bytes give 0x.
      return "0x" + HexEncode(param->GetText());
    case TParamValueKind::DateTime: {
      const TDateTimeParts& parts = param->GetDateTime();
      TFieldType type = param->GetDataType();
      std::string text =
          FormatDateTimeParts(parts, type == ftDate || type == ftTime ? type : ftTimeStampOffset);
      // Position 10 is the blank between date and time, and it is replaced by T. The two
      // replacements below drop the blank before an offset sign.
      if (type != ftDate && type != ftTime) text[10] = 'T';
      text = ReplaceAll(text, " +", "+");
      text = ReplaceAll(text, " -", "-");
      return "'" + text + "'";
    }
  }
  return "NULL";
}

std::string InlineSqlServerParams(const TParsedSql& sql, const TUniParams& params) {
  // TextParts holds one more piece than ParamRefs, and each literal goes between two pieces, so
  // two references give three pieces.
  std::string text = sql.TextParts[0];
  for (size_t i = 0; i < sql.ParamRefs.size(); ++i) {
    text += SqlServerLiteral(params.FindParam(sql.ParamRefs[i]));
    text += sql.TextParts[i + 1];
  }
  return text;
}

std::string MakeSqlServerCountSql(const std::string& statement) {
  std::string sql = TrimStatementEnd(statement);
  std::vector<TWord> words = Words(sql);
  std::string prefix;
  size_t mainBegin = 0;
  // Without WITH, or without a top-level SELECT after it, mainBegin stays 0 and the prefix is
  // empty.
  if (!words.empty() && words[0].Lower == "with") {
    // The main query is the first top-level SELECT after the WITH list.
    for (size_t w = 1; w < words.size(); ++w)
      if (words[w].Depth == 0 && words[w].Lower == "select") {
        mainBegin = words[w].Begin;
        break;
      }
    prefix = sql.substr(0, mainBegin);
  }
  std::string main = sql.substr(mainBegin);
  std::vector<TWord> mainWords = Words(main);
  bool keepOrder = false;
  size_t orderAt = std::string::npos;
  for (size_t w = 0; w < mainWords.size(); ++w) {
    if (mainWords[w].Depth != 0) continue;
    // TOP, OFFSET or FOR at the top level keeps the ORDER BY in place.
    if (mainWords[w].Lower == "top" || mainWords[w].Lower == "offset" ||
        mainWords[w].Lower == "for")
      keepOrder = true;
    // Each top-level ORDER BY overwrites orderAt, so the text is cut at the last one.
    if (mainWords[w].Lower == "order" && w + 1 < mainWords.size() && mainWords[w + 1].Lower == "by")
      orderAt = mainWords[w].Begin;
  }
  if (orderAt != std::string::npos && !keepOrder) main = main.substr(0, orderAt);
  // The newline before the closing parenthesis keeps a trailing -- comment from hiding it. For
  // example, select * from t order by a becomes select count(*) from (select * from t \n)
  // qm_count.
  return prefix + "select count(*) from (" + main + "\n) qm_count";
}
