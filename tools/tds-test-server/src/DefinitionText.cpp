// Stored definition texts of CHECK constraints and index filters.
#include "DefinitionText.h"

#include <strings.h>

#include "SqlError.h"
#include "TsqlParser.h"

namespace tds {
namespace {

// Precedence of the logical operators; comparisons and everything tighter count as kAtom.
enum Precedence { kTop = 0, kOr = 1, kAnd = 2, kNot = 3, kAtom = 4 };

// Builds a T-SQL string literal with the given prefix ("" or "N"), doubling each single quote; for
// example, it's with prefix N becomes N'it''s'.
std::string Quoted(const std::string& text, const char* prefix) {
  std::string s = std::string(prefix) + "'";
  for (char c : text) {
    s.push_back(c);
    if (c == '\'') s.push_back('\'');
  }
  return s + "'";
}

// Only these operators are left unparenthesized by Render; every other binary operator, such as +
// or %, gets wrapped in parentheses.
bool IsComparison(const std::string& op) {
  return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

std::string Render(const Expr& e, int parent);

// Wraps text of precedence own in parentheses when it sits under a tighter operator.
std::string Group(const std::string& text, int own, int parent) { return own < parent ? "(" + text + ")" : text; }

// Puts op between parts but not before the first one; for example, {"a","b"} with " OR " gives "a
// OR b".
std::string Join(const std::vector<std::string>& parts, const char* op) {
  std::string s;
  for (size_t k = 0; k < parts.size(); ++k) s += (k ? op : "") + parts[k];
  return s;
}

// parent is the precedence of the enclosing context, which decides whether AND/OR/NOT text needs
// parentheses; number literals and arithmetic are always parenthesized, and columns keep only
// their last name part, in brackets.
std::string Render(const Expr& e, int parent) {
  switch (e.K) {
    case Expr::Kind::Literal:
      switch (e.LiteralKind) {
        case TokenKind::Number: return "(" + e.Text + ")";
        case TokenKind::String: return Quoted(e.Text, "");
        case TokenKind::NString: return Quoted(e.Text, "N");
        case TokenKind::Binary: return "0x" + ToUpper(e.Text);
        default: return "NULL";
      }
    case Expr::Kind::Column: return "[" + e.Parts.back() + "]";
    case Expr::Kind::Paren: return Render(*e.Args[0], parent);
    case Expr::Kind::SystemVariable: return "@@" + e.Text;
    case Expr::Kind::Variable: return e.Text;
    case Expr::Kind::Unary:
      if (e.Text == "not") return Group("NOT " + Render(*e.Args[0], kNot), kNot, parent);
      // A minus sign directly on a number folds into it, so -5 gives (-5) rather than (-(5)).
      if (e.Text == "-" && e.Args[0]->K == Expr::Kind::Literal && e.Args[0]->LiteralKind == TokenKind::Number)
        return "(-" + e.Args[0]->Text + ")";
      return "(" + e.Text + Render(*e.Args[0], kAtom) + ")";
    case Expr::Kind::Binary: {
      if (e.Text == "and" || e.Text == "or") {
        int own = e.Text == "and" ? kAnd : kOr;
        // The right operand is rendered one level tighter, so a right-nested a OR (b OR c) keeps
        // its parentheses while a left-nested (a OR b) OR c prints as a OR b OR c.
        return Group(Render(*e.Args[0], own) + (own == kAnd ? " AND " : " OR ") + Render(*e.Args[1], own + 1), own,
                     parent);
      }
      // For example, a+1 renders as ([a]+(1)), while a>0 renders as [a]>(0).
      std::string text = Render(*e.Args[0], kAtom) + e.Text + Render(*e.Args[1], kAtom);
      return IsComparison(e.Text) ? text : "(" + text + ")";
    }
    case Expr::Kind::Like: {
      std::string text = Render(*e.Args[0], kAtom) + " like " + Render(*e.Args[1], kAtom);
      if (e.Args.size() > 2) text += " escape " + Render(*e.Args[2], kAtom);
      return e.Not ? Group("NOT " + text, kNot, parent) : text;
    }
    case Expr::Kind::InList: {
      // x IN (a, b) is kept as x=b OR x=a; NOT IN as x<>b AND x<>a.
      std::vector<std::string> parts;
      std::string left = Render(*e.Args[0], kAtom);
      // Walks the list from last to first and stops before Args[0], the left operand; x IN (1,2)
      // gives [x]=(2) OR [x]=(1).
      for (size_t k = e.Args.size() - 1; k >= 1; --k)
        parts.push_back(left + (e.Not ? "<>" : "=") + Render(*e.Args[k], kAtom));
      // A one-item list is a single comparison, which needs no grouping.
      if (parts.size() == 1) return parts[0];
      return Group(Join(parts, e.Not ? " AND " : " OR "), e.Not ? kAnd : kOr, parent);
    }
    case Expr::Kind::Between: {
      std::string x = Render(*e.Args[0], kAtom), lo = Render(*e.Args[1], kAtom), hi = Render(*e.Args[2], kAtom);
      // NOT BETWEEN is kept as x<lo OR x>hi, and grouped as an OR.
      if (e.Not) return Group(x + "<" + lo + " OR " + x + ">" + hi, kOr, parent);
      return Group(x + ">=" + lo + " AND " + x + "<=" + hi, kAnd, parent);
    }
    case Expr::Kind::IsNull: return Render(*e.Args[0], kAtom) + (e.Not ? " IS NOT NULL" : " IS NULL");
    case Expr::Kind::Function: {
      std::string s = e.Text + "(";
      for (size_t k = 0; k < e.Args.size(); ++k) {
        const Expr& a = *e.Args[k];
        // A datepart given as a string literal in the first argument of these date functions is
        // written as its bare text, without quotes.
        bool datePart = k == 0 && a.K == Expr::Kind::Literal && a.LiteralKind == TokenKind::String &&
                        (e.Text == "dateadd" || e.Text == "datediff" || e.Text == "datepart" || e.Text == "datename");
        s += (k ? "," : "") + (datePart ? a.Text : Render(a, kTop));
      }
      if (e.StarArgument) s += "*";
      return s + ")";
    }
    case Expr::Kind::Cast: {
      std::string decl = TypeDeclaration(*e.CastType), name = TypeName(*e.CastType);
      // args is whatever the full declaration adds after the type name; for example, varchar(10)
      // gives (10), so the cast renders as CONVERT([varchar](10),...).
      std::string args = decl.size() > name.size() ? decl.substr(name.size()) : std::string();
      return "CONVERT([" + name + "]" + args + "," + Render(*e.Args[0], kTop) +
             (e.Style ? ",(" + std::to_string(e.Style) + ")" : std::string()) + ")";
    }
    case Expr::Kind::Case: {
      std::string s = "case";
      size_t k = 0;
      if (e.HasCaseOperand) s += " " + Render(*e.Args[k++], kTop);
      size_t pairsEnd = e.Args.size() - (e.HasElse ? 1 : 0);
      // Steps through the when/then pairs that follow the optional operand, stopping before the
      // else expression when there is one.
      for (; k + 1 < pairsEnd + 1 && k < pairsEnd; k += 2)
        s += " when " + Render(*e.Args[k], kTop) + " then " + Render(*e.Args[k + 1], kTop);
      if (e.HasElse) s += " else " + Render(*e.Args.back(), kTop);
      return s + " end";
    }
    default: return "NULL";
  }
}

// Collects the last name part of each column in tree order, skipping names already present when
// compared case-insensitively, so the first spelling seen is the one kept.
void Collect(const Expr& e, std::vector<std::string>& out) {
  if (e.K == Expr::Kind::Column) {
    for (const auto& c : out)
      if (strcasecmp(c.c_str(), e.Parts.back().c_str()) == 0) return;
    out.push_back(e.Parts.back());
    return;
  }
  for (const auto& a : e.Args) Collect(*a, out);
}

}  // namespace

// The whole definition gets one outer pair of parentheses; for example, a>0 is stored as
// ([a]>(0)).
std::string CheckDefinitionText(const Expr& e) { return "(" + Render(e, kTop) + ")"; }

std::vector<std::string> ReferencedColumns(const Expr& e) {
  std::vector<std::string> out;
  Collect(e, out);
  return out;
}

// Checks each node before its arguments, so the first offending node in tree order decides the
// error; at a single node, a subquery is tested before a variable.
void RequireScalarCondition(const Expr& e) {
  if (e.K == Expr::Kind::Subquery || e.K == Expr::Kind::Exists || e.K == Expr::Kind::InSelect)
    throw SqlError(1046, "Subqueries are not allowed in this context. Only scalar expressions are allowed.", 15);
  if (e.K == Expr::Kind::Variable) throw SqlError(137, "Must declare the scalar variable \"" + e.Text + "\".", 15, 2);
  for (const auto& a : e.Args) RequireScalarCondition(*a);
}

}  // namespace tds
