// T-SQL parser.
#include "TsqlParser.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "SqlError.h"

namespace tds {

// Changes each byte through std::toupper after casting it to unsigned char, so bytes above 127
// never reach toupper as negative values. The string is taken by value and the changed copy is
// returned. In the default C locale only ASCII letters change, and the bytes of multibyte UTF-8
// characters pass through as they are.
std::string ToUpper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// This is the lowercase twin of ToUpper. Keyword sets, variable names and function names are
// compared after this call, so every entry in kReserved and kStatementStarts must be written in
// lowercase.
std::string ToLower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

namespace {

// Words that end an expression or a table source, so they are never taken as implicit aliases.
const std::set<std::string> kReserved = {
    "add",      "all",        "alter",     "and",        "any",         "apply",    "as",          "asc",
    "begin",    "between",    "break",     "by",         "case",        "check",    "close",       "collate",
    "commit",   "constraint", "continue",  "create",     "cross",       "cursor",   "deallocate",  "declare",
    "default",  "delete",     "deny",      "desc",       "distinct",    "drop",     "else",        "end",
    "except",   "exec",       "execute",   "exists",     "fetch",       "for",      "foreign",     "from",
    "full",     "go",         "goto",      "grant",      "group",       "having",   "if",          "in",
    "inner",    "insert",     "intersect", "into",       "is",          "join",     "left",        "like",
    "merge",    "not",        "null",      "offset",     "on",          "open",     "option",      "or",
    "order",    "outer",      "over",      "pivot",      "primary",     "print",    "raiserror",   "return",
    "revoke",   "right",      "rollback",  "save",       "select",      "set",      "some",        "table",
    "then",     "throw",      "top",       "tran",       "transaction", "truncate", "union",       "unique",
    "unpivot",  "update",     "use",       "values",     "waitfor",     "when",     "where",       "while",
    "with",     "window",     "output",    "checkpoint", "dbcc",        "kill",     "reconfigure", "backup",
    "restore",  "bulk",       "dump",      "load",       "disable",     "enable",   "revert",      "setuser",
    "shutdown",
};

// AtStatementStart checks these words. Clauses with an optional tail use that check to know where
// a statement ends when no semicolon is written: THROW, RETURN, EXEC arguments and the skipped
// clauses of DBCC, ALTER and CREATE DATABASE. END and ELSE are included so that such a tail stops
// before the END of a BEGIN block or the ELSE of an IF.
const std::set<std::string> kStatementStarts = {
    "select",   "insert",     "update",    "delete",      "create", "drop",    "alter",    "set",   "use",
    "declare",  "exec",       "execute",   "truncate",    "print",  "if",      "while",    "begin", "commit",
    "rollback", "with",       "raiserror", "throw",       "return", "break",   "continue", "grant", "revoke",
    "deny",     "checkpoint", "dbcc",      "save",        "go",     "waitfor", "merge",    "open",  "close",
    "fetch",    "deallocate", "kill",      "reconfigure", "end",    "else",
};

// This is a recursive-descent parser over a token vector. pos_ indexes the current token and never
// moves past the last token, so reading past the end keeps returning that final token. Each
// grammar method consumes tokens and returns a Statement or Expr tree. A syntax error throws
// SqlError from Fail; unsupported constructs throw NotSupported. Parsing stops at the first throw,
// and the caller reads LastLine for the error position.
class Parser {
 public:
  // Only a reference to src_ is kept. The caller's string must outlive the parser, because
  // TextBetween and ModuleStmt slice it. The tokens must carry Offset and EndOffset values into
  // that same string.
  Parser(const std::string& src, std::vector<Token> toks, bool quotedIdentifier = true)
      : src_(src), t_(std::move(toks)), quotedIdentifier_(quotedIdentifier) {}

  // Stray semicolons between statements are skipped, and each remaining statement is parsed in
  // turn until the End token. For example, ";;select 1;;print 2" yields two statements. An empty
  // batch, or one holding only semicolons, yields an empty vector.
  std::vector<StatementPtr> Batch() {
    std::vector<StatementPtr> out;
    for (;;) {
      while (Peek().IsOp(";")) Next();
      if (Peek().Is(TokenKind::End)) break;
      out.push_back(Statement());
    }
    return out;
  }

  // Parses one expression and fails if any token is left over. For example, "1 + 2 x" parses 1 + 2
  // and then fails near 'x'.
  ExprPtr WholeExpression() {
    ExprPtr e = Expression();
    if (!Peek().Is(TokenKind::End)) Fail();
    return e;
  }

  // Reads procedure parameter declarations such as "@a int = 5 output, @b varchar(10)". Names are
  // lowercased, AS is optional, and a default follows "=". Empty text gives an empty list. Tokens
  // left after the last declaration fail.
  std::vector<Variable> ParameterList() {
    std::vector<Variable> out;
    if (Peek().Is(TokenKind::End)) return out;
    do {
      if (!Peek().Is(TokenKind::Variable)) Fail();
      Variable v;
      v.Name = ToLower(Next().Text);
      Word("as");
      v.Type = TypeSpec();
      if (Op("=")) v.Init = Expression();
      // Any number of OUTPUT, OUT and READONLY words are consumed here in any order. Nothing about
      // them is stored in the Variable.
      while (Word("output") || Word("out") || Word("readonly")) {
      }
      out.push_back(std::move(v));
    } while (Op(","));
    if (!Peek().Is(TokenKind::End)) Fail();
    return out;
  }

  // Returns the line of the current token, clamped to the last token. A failure at the End token
  // therefore still reports a real line.
  int LastLine() const { return t_[std::min(pos_, t_.size() - 1)].Line; }

 private:
  // Nesting beyond this depth is refused as SQL Server refuses it, before the stack runs out.
  struct DepthGuard {
    // The counter is shared through the reference to depth_. Statement, Query, JoinedTable,
    // Expression, NotExpr and Unary each hold one guard for the length of their call. For example,
    // SELECT with 84 nested parentheses around a literal: Statement and Query count 2, and each of
    // the 85 Expression/NotExpr/Unary triples counts 3, giving 2 + 255 = 257, which is above 256
    // and throws 191. With 83 parentheses the count is 254, which passes.
    explicit DepthGuard(int& depth) : Depth(depth) {
      if (++Depth > 256)
        throw SqlError(191,
                       "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
                       "smaller queries.",
                       15);
    }
    // Undoes the increment when the guarded call returns or unwinds after the guard was fully
    // built.
    ~DepthGuard() { --Depth; }
    int& Depth;
  };

  // Looks ahead, clamped to the last index, so Peek(1) at the final token returns that token again
  // instead of indexing out of range. t_ must not be empty.
  const Token& Peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
  // Returns the current token and advances, but never beyond the last index, so repeated calls at
  // End keep returning End. The returned reference points into t_, which is never resized while
  // parsing, so callers may hold it across further Next calls.
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  // Consumes the token only when it is the given bare word, compared case-insensitively by IsWord,
  // and reports whether it did. Optional keywords call it and ignore the result.
  bool Word(const char* w) {
    if (Peek().IsWord(w)) {
      Next();
      return true;
    }
    return false;
  }
  // Consumes the token only when it is exactly this operator text.
  bool Op(const char* o) {
    if (Peek().IsOp(o)) {
      Next();
      return true;
    }
    return false;
  }
  // Used for keywords the grammar requires. A mismatch fails, quoting the token that was found.
  void ExpectWord(const char* w) {
    if (!Word(w)) Fail();
  }
  void ExpectOp(const char* o) {
    if (!Op(o)) Fail();
  }

  // Throws error 102 quoting the current token's text. At End it quotes the previous token
  // instead, or nothing at position zero. For example, "select 1 +" fails near '+'. String tokens
  // are quoted without their own quote marks, because the lexer stores their text unquoted.
  [[noreturn]] void Fail() {
    const Token& t = Peek();
    if (t.Is(TokenKind::End))
      throw SqlError(102, "Incorrect syntax near '" + (pos_ > 0 ? t_[pos_ - 1].Text : std::string()) + "'.", 15);
    std::string near = t.Text;
    if (t.Is(TokenKind::String) || t.Is(TokenKind::NString)) near = t.Text;
    throw SqlError(102, "Incorrect syntax near '" + near + "'.", 15);
  }

  // Quoted names always qualify. Bare words qualify only when they are not in kReserved. So FROM
  // cannot become an implicit alias or a bare procedure name, while [from] can.
  bool IsName(const Token& t) const {
    return t.Is(TokenKind::QuotedName) || (t.Is(TokenKind::Word) && !kReserved.count(ToLower(t.Text)));
  }
  // Any word or quoted name (reserved words allowed where the grammar is unambiguous).
  std::string Name() {
    const Token& t = Peek();
    if (t.Is(TokenKind::QuotedName) || t.Is(TokenKind::Word)) {
      Next();
      return t.Text;
    }
    // Fail never returns, so no value is needed after it.
    Fail();
  }

  // a.b.c with empty parts allowed (db..t).
  std::vector<std::string> MultiPartName() {
    std::vector<std::string> parts;
    // A leading dot gives an empty first part, so ".t" becomes {"", "t"}.
    if (Peek().IsOp(".")) parts.push_back("");
    else parts.push_back(Name());
    // For "db..t": "db" is read, then a dot is consumed. The next token is another dot, so "" is
    // pushed. The loop then consumes that dot and reads "t", giving {"db", "", "t"}. Name accepts
    // reserved words, so a table called [if] or even if still parses here.
    while (Peek().IsOp(".")) {
      Next();
      if (Peek().IsOp(".")) {
        parts.push_back("");
        continue;
      }
      parts.push_back(Name());
    }
    // Any name of more than four parts fails.
    if (parts.size() > 4) Fail();
    return parts;
  }

  // Copies the source from the start of token fromTok to the end of token toTok - 1, a half-open
  // range of token indexes. The original spelling is kept, including any whitespace and comments
  // between the tokens. For example, with "select" at bytes 0..6 and "1" at 7..8, TextBetween(0,
  // 2) is "select 1". When toTok <= fromTok the result is empty.
  std::string TextBetween(size_t fromTok, size_t toTok) const {
    size_t b = t_[fromTok].Offset;
    size_t e = toTok > fromTok ? t_[toTok - 1].EndOffset : b;
    return src_.substr(b, e - b);
  }

  // Only bare words count. A quoted [select] never ends a clause.
  bool AtStatementStart() const {
    const Token& t = Peek();
    return t.Is(TokenKind::Word) && kStatementStarts.count(ToLower(t.Text));
  }

  // ---------------------------------------------------------------- statements

  StatementPtr Statement() {
    // Every statement, including statements nested in IF, WHILE and BEGIN blocks, passes through
    // this guard.
    DepthGuard guard(depth_);
    size_t start = pos_;
    // Set again for each nested statement as well. ModuleStmt reads it to require that CREATE
    // PROCEDURE and similar statements begin at token zero.
    statementStart_ = start;
    int line = Peek().Line;
    StatementPtr s = StatementBody();
    s->Line = line;
    // Runs from the first token to the last one consumed. For "select 1 ;" it is "select 1",
    // because Batch, not the statement, consumes the semicolon.
    s->SourceText = TextBetween(start, pos_);
    return s;
  }

  StatementPtr StatementBody() {
    const Token& t = Peek();
    if (!t.Is(TokenKind::Word)) {
      // A batch may begin with a parenthesised query term, as in "(select 1) union select 2".
      if (t.IsOp("(")) return SelectStmt();
      Fail();
    }
    std::string w = ToLower(t.Text);
    if (w == "select") return SelectStmt();
    if (w == "with") return WithStmt();
    if (w == "insert") {
      Next();
      return InsertStmt({});
    }
    if (w == "update") {
      Next();
      // "update statistics set x = 1" and "update statistics.t ..." update a table named
      // statistics. Only other forms are UPDATE STATISTICS.
      if (Peek().IsWord("statistics") && !Peek(1).IsWord("set") && !Peek(1).IsOp(".")) return UpdateStatistics();
      return UpdateStmt({});
    }
    if (w == "delete") {
      Next();
      return DeleteStmt({});
    }
    if (w == "truncate") {
      Next();
      ExpectWord("table");
      auto s = std::make_unique<TableStatement>(Statement::Kind::Truncate);
      s->Names.push_back(MultiPartName());
      return s;
    }
    if (w == "create") {
      Next();
      return CreateStmt();
    }
    if (w == "drop") {
      Next();
      return DropStmt();
    }
    if (w == "alter") {
      Next();
      return AlterStmt();
    }
    if (w == "use") {
      Next();
      auto s = std::make_unique<NameStatement>(Statement::Kind::Use);
      s->Names.push_back(Name());
      return s;
    }
    if (w == "set") {
      Next();
      return SetStmt();
    }
    if (w == "declare") {
      Next();
      return DeclareStmt();
    }
    if (w == "if") {
      Next();
      auto s = std::make_unique<IfStatement>();
      s->Condition = Expression();
      // Semicolons between the THEN statement and ELSE are skipped, so "IF c PRINT 1; ELSE PRINT
      // 2" attaches the ELSE. Without this step, ELSE would reach StatementBody as a new statement
      // and fail, since no branch handles it.
      s->Then = Statement();
      while (Peek().IsOp(";")) Next();
      if (Word("else")) s->Else = Statement();
      return s;
    }
    if (w == "while") {
      Next();
      // WHILE reuses IfStatement with kind While. Only Condition and Then are filled.
      auto s = std::make_unique<IfStatement>(Statement::Kind::While);
      s->Condition = Expression();
      s->Then = Statement();
      return s;
    }
    if (w == "begin") {
      Next();
      // BEGIN TRAN may name the transaction by a name or a variable. The name is consumed and not
      // kept.
      if (Word("tran") || Word("transaction")) {
        if (IsName(Peek()) || Peek().Is(TokenKind::Variable)) Next();
        return std::make_unique<::tds::Statement>(Statement::Kind::BeginTran);
      }
      // BEGIN TRY is refused here, before the plain BEGIN...END branch could read TRY as a
      // statement.
      if (Peek().IsWord("try")) throw NotSupported("TRY...CATCH blocks");
      if (Peek().IsWord("distributed")) Fail();
      auto b = std::make_unique<BlockStatement>();
      // A block reads statements until END. Reaching End before END fails. Semicolons inside the
      // block are skipped.
      for (;;) {
        while (Peek().IsOp(";")) Next();
        if (Word("end")) break;
        if (Peek().Is(TokenKind::End)) Fail();
        b->Body.push_back(Statement());
      }
      return b;
    }
    if (w == "commit" || w == "rollback") {
      Next();
      // Accepts COMMIT or ROLLBACK followed by TRAN, TRANSACTION or WORK, then an optional name or
      // variable. Examples are "rollback work" and "commit tran t1". The name is not kept.
      if (!Word("tran") && !Word("transaction")) Word("work");
      if (IsName(Peek()) || Peek().Is(TokenKind::Variable)) Next();
      // w is a lowercased copy of the first word, so it still holds that word after the tokens
      // advance.
      return std::make_unique<::tds::Statement>(w == "commit" ? Statement::Kind::Commit : Statement::Kind::Rollback);
    }
    if (w == "save") {
      Next();
      // SAVE TRAN name is parsed and then ignored.
      if (!Word("tran")) ExpectWord("transaction");
      Name();
      return std::make_unique<::tds::Statement>(Statement::Kind::Ignored);
    }
    if (w == "print") {
      Next();
      auto s = std::make_unique<MessageStatement>(Statement::Kind::Print);
      s->Args.push_back(Expression());
      return s;
    }
    if (w == "raiserror") {
      Next();
      auto s = std::make_unique<MessageStatement>(Statement::Kind::RaiseError);
      // RAISERROR(message, severity, state, args...) keeps every argument as an expression in
      // order. Options after WITH are consumed as names and not kept.
      ExpectOp("(");
      s->Args.push_back(Expression());
      while (Op(",")) s->Args.push_back(Expression());
      ExpectOp(")");
      if (Word("with")) {
        do {
          Name();
        } while (Op(","));
      }
      return s;
    }
    if (w == "throw") {
      Next();
      auto s = std::make_unique<MessageStatement>(Statement::Kind::RaiseError);
      s->IsThrow = true;
      // THROW without arguments is accepted when a semicolon, End or a statement-start word
      // follows. Otherwise exactly three comma-separated expressions are required.
      if (!Peek().IsOp(";") && !Peek().Is(TokenKind::End) && !AtStatementStart()) {
        s->Args.push_back(Expression());
        ExpectOp(",");
        s->Args.push_back(Expression());
        ExpectOp(",");
        s->Args.push_back(Expression());
      }
      return s;
    }
    if (w == "return") {
      Next();
      auto s = std::make_unique<MessageStatement>(Statement::Kind::Return);
      // RETURN takes a value only when something other than a semicolon, End or a statement-start
      // word follows. So "return select 1" returns no value and leaves SELECT as the next
      // statement.
      if (!Peek().IsOp(";") && !Peek().Is(TokenKind::End) && !AtStatementStart()) s->Args.push_back(Expression());
      return s;
    }
    if (w == "break") {
      Next();
      return std::make_unique<::tds::Statement>(Statement::Kind::Break);
    }
    if (w == "continue") {
      Next();
      return std::make_unique<::tds::Statement>(Statement::Kind::Continue);
    }
    if (w == "exec" || w == "execute") {
      Next();
      return ExecStmt();
    }
    if (w == "grant" || w == "revoke" || w == "deny") return Permissions();
    if (w == "checkpoint" || w == "dbcc" || w == "reconfigure") {
      // These statements have no effect here. Their tokens are skipped up to the next statement.
      return SkipToNextStatement();
    }
    // GO separates batches on the client side. When it reaches the parser it is a syntax error.
    if (w == "go") Fail();
    if (w == "merge" || w == "open" || w == "fetch" || w == "close" || w == "deallocate" || w == "waitfor")
      throw NotSupported(ToUpper(w));
    // A bare procedure name runs it when it is the first statement of a batch.
    if (pos_ == 0 && IsName(t)) return ExecStmt();
    Fail();
  }

  // UPDATE STATISTICS table [index | (index, ...)] [WITH options]: nothing to do here.
  StatementPtr UpdateStatistics() {
    // The table name and an optional index name, or a parenthesised index list, are read and
    // dropped.
    ExpectWord("statistics");
    MultiPartName();
    if (Peek().IsOp("(")) SkipParens();
    else if (IsName(Peek())) Next();
    // Option tokens after WITH are skipped until a semicolon, End or a statement-start word. SET
    // does not count as a statement start for this skip.
    if (Word("with")) {
      while (!Peek().Is(TokenKind::End) && !Peek().IsOp(";") && !(AtStatementStart() && !Peek().IsWord("set"))) Next();
    }
    return std::make_unique<::tds::Statement>(Statement::Kind::Ignored);
  }

  // GRANT/REVOKE/DENY permissions [ON object] TO|FROM principals [WITH GRANT OPTION] [AS principal]:
  // permissions mean nothing here. The permission list holds statement words (EXECUTE, SELECT).
  StatementPtr Permissions() {
    // Skips the GRANT, REVOKE or DENY word, then every token up to TO or FROM. The permission list
    // and the ON object are not kept.
    Next();
    while (!Peek().Is(TokenKind::End) && !Peek().IsOp(";") && !Peek().IsWord("to") && !Peek().IsWord("from")) Next();
    // A permissions statement with no TO or FROM is a syntax error.
    if (Peek().Is(TokenKind::End) || Peek().IsOp(";")) Fail();
    Next();
    do {
      Name();
    } while (Op(","));
    // Both WITH and GRANT must follow. A lone WITH is left in place, since it may begin the next
    // statement as a common table expression.
    if (Peek().IsWord("with") && Peek(1).IsWord("grant")) {
      Next();
      Next();
      ExpectWord("option");
    }
    if (Peek().IsWord("cascade")) Next();
    if (Word("as")) Name();
    return std::make_unique<::tds::Statement>(Statement::Kind::Ignored);
  }

  // Skips the leading word, then every token until a top-level semicolon or statement-start word.
  // Parentheses are counted, so a statement word inside parentheses does not stop the skip. For
  // example, in "dbcc x (select) print 1" the skip stops at PRINT.
  StatementPtr SkipToNextStatement() {
    Next();
    int depth = 0;
    while (!Peek().Is(TokenKind::End)) {
      if (depth == 0 && (Peek().IsOp(";") || AtStatementStart())) break;
      if (Peek().IsOp("(")) ++depth;
      if (Peek().IsOp(")")) --depth;
      Next();
    }
    return std::make_unique<::tds::Statement>(Statement::Kind::Ignored);
  }

  StatementPtr SelectStmt() {
    auto s = std::make_unique<SelectStatement>();
    s->Query = Query();
    return s;
  }

  // Parses WITH name [(columns)] AS (query), repeated with commas. Each column list and query
  // belongs to its own CommonTableExpr.
  std::vector<CommonTableExpr> CteList() {
    std::vector<CommonTableExpr> ctes;
    ExpectWord("with");
    do {
      CommonTableExpr c;
      c.Name = Name();
      if (Op("(")) {
        do {
          c.Columns.push_back(Name());
        } while (Op(","));
        ExpectOp(")");
      }
      ExpectWord("as");
      ExpectOp("(");
      c.Query = Query();
      ExpectOp(")");
      ctes.push_back(std::move(c));
    } while (Op(","));
    return ctes;
  }

  StatementPtr WithStmt() {
    auto ctes = CteList();
    // Query sees SELECT first, so its own With list stays empty and is then replaced by the common
    // table expressions read above.
    if (Peek().IsWord("select") || Peek().IsOp("(")) {
      auto s = std::make_unique<SelectStatement>();
      s->Query = Query();
      s->Query->With = std::move(ctes);
      return s;
    }
    if (Word("insert")) return InsertStmt(std::move(ctes));
    if (Word("update")) return UpdateStmt(std::move(ctes));
    if (Word("delete")) return DeleteStmt(std::move(ctes));
    Fail();
  }

  StatementPtr InsertStmt(std::vector<CommonTableExpr> ctes) {
    // INSERT BULK leaves its rows to the client's following bulk load. Only the target table is
    // kept.
    if (Peek().IsWord("bulk")) {
      Next();
      auto s = std::make_unique<InsertBulkStatement>();
      s->Table = MultiPartName();
      // The column list and options describe the rows the client sends next; the server reads
      // the real column types from its catalog, so the rest is skipped.
      int depth = 0;
      // Parentheses are counted so that only a semicolon outside them ends the skip.
      while (!Peek().Is(TokenKind::End)) {
        if (Peek().IsOp("(")) ++depth;
        if (Peek().IsOp(")")) --depth;
        if (depth == 0 && Peek().IsOp(";")) break;
        Next();
      }
      return s;
    }
    auto s = std::make_unique<InsertStatement>();
    s->With = std::move(ctes);
    // Checked before the optional INTO so that TOP is never read as a table name.
    if (Peek().IsWord("top")) throw NotSupported("INSERT TOP");
    Word("into");
    s->Table = MultiPartName();
    // Table hints are recognised only as WITH followed by "(". A WITH followed by a name is left
    // to the query source test below.
    if (Peek().IsWord("with") && Peek(1).IsOp("(")) {
      Next();
      SkipParens();
    }
    // "(" followed by SELECT is a parenthesised query source, not a column list.
    if (Peek().IsOp("(") && !Peek(1).IsWord("select")) {
      Next();
      do {
        s->Columns.push_back(Name());
      } while (Op(","));
      ExpectOp(")");
    }
    if (Peek().IsWord("output")) throw NotSupported("the OUTPUT clause");
    if (Word("values")) {
      do {
        ExpectOp("(");
        std::vector<ExprPtr> row;
        do {
          // Passing true lets DEFAULT stand for a value in a VALUES row.
          row.push_back(Expression(true));
        } while (Op(","));
        ExpectOp(")");
        s->Rows.push_back(std::move(row));
      } while (Op(","));
    } else if (Word("default")) {
      ExpectWord("values");
      s->DefaultValues = true;
    } else if (Peek().IsWord("select") || Peek().IsWord("with") || Peek().IsOp("(")) {
      // A source such as "INSERT t WITH c AS (...) SELECT ..." attaches its own common table
      // expressions to the source query. These are separate from the statement-level ones in
      // s->With.
      if (Peek().IsWord("with")) {
        auto inner = CteList();
        s->Query = Query();
        s->Query->With = std::move(inner);
      } else {
        s->Query = Query();
      }
    } else if (Peek().IsWord("exec") || Peek().IsWord("execute")) {
      Next();
      s->ExecSource = ExecStmt();
    } else {
      Fail();
    }
    return s;
  }

  StatementPtr UpdateStmt(std::vector<CommonTableExpr> ctes) {
    auto s = std::make_unique<UpdateStatement>();
    s->With = std::move(ctes);
    if (Word("top")) s->Top = TopValue();
    s->Table = MultiPartName();
    if (Peek().IsWord("with") && Peek(1).IsOp("(")) {
      Next();
      SkipParens();
    }
    ExpectWord("set");
    do {
      std::vector<std::string> target;
      // The target is either a lowercased @variable or a column name of up to four parts.
      if (Peek().Is(TokenKind::Variable)) target.push_back(ToLower(Next().Text));
      else target = MultiPartName();
      // The operator text is read before Op consumes it. SetOperators[k] is the operator for
      // Sets[k], so "+=" on one column and "=" on another are recorded separately.
      std::string op = Peek().Text;
      if (!(Op("=") || Op("+=") || Op("-=") || Op("*=") || Op("/="))) Fail();
      // Passing true allows "SET col = DEFAULT".
      s->Sets.emplace_back(std::move(target), Expression(true));
      s->SetOperators.push_back(op);
    } while (Op(","));
    if (Peek().IsWord("output")) throw NotSupported("the OUTPUT clause");
    if (Word("from")) s->From = FromList();
    if (Word("where")) s->Where = Expression();
    // An OPTION (...) query hint is skipped as a whole.
    OptionClause();
    return s;
  }

  StatementPtr DeleteStmt(std::vector<CommonTableExpr> ctes) {
    auto s = std::make_unique<DeleteStatement>();
    s->With = std::move(ctes);
    if (Word("top")) s->Top = TopValue();
    // The first FROM is optional. A second FROM, checked below, brings a join list, as in "delete
    // from t from t join u on ...".
    Word("from");
    s->Table = MultiPartName();
    if (Peek().IsWord("with") && Peek(1).IsOp("(")) {
      Next();
      SkipParens();
    }
    if (Peek().IsWord("output")) throw NotSupported("the OUTPUT clause");
    if (Word("from")) s->From = FromList();
    if (Word("where")) s->Where = Expression();
    OptionClause();
    return s;
  }

  // The value is either "(expression)" or a single Primary. Without parentheses only one Primary
  // is read, so in "select top 5 * from t" the star stays a select item instead of becoming 5 *
  // ....
  ExprPtr TopValue() {
    if (Op("(")) {
      ExprPtr e = Expression();
      ExpectOp(")");
      return e;
    }
    return Primary();
  }

  // Requires "(" and consumes through the matching ")". Nested pairs are counted. For "(a(b)c) d"
  // the skip stops before d. Reaching End first fails.
  void SkipParens() {
    ExpectOp("(");
    int depth = 1;
    while (depth > 0) {
      if (Peek().Is(TokenKind::End)) Fail();
      if (Peek().IsOp("(")) ++depth;
      if (Peek().IsOp(")")) --depth;
      Next();
    }
  }

  void OptionClause() {
    if (Peek().IsWord("option") && Peek(1).IsOp("(")) {
      Next();
      SkipParens();
    }
  }

  // ---------------------------------------------------------------- DDL

  StatementPtr CreateStmt() {
    bool orAlter = false;
    // OR ALTER is recorded only for views and modules. The other CREATE branches ignore it.
    if (Word("or")) {
      ExpectWord("alter");
      orAlter = true;
    }
    if (Word("table")) return CreateTable();
    // UNIQUE, CLUSTERED or NONCLUSTERED can only lead to an index here, so CreateIndex reads them
    // itself.
    if (Peek().IsWord("unique") || Peek().IsWord("clustered") || Peek().IsWord("nonclustered") ||
        Peek().IsWord("index"))
      return CreateIndex();
    if (Word("view")) {
      auto s = std::make_unique<CreateViewStatement>();
      s->OrAlter = orAlter;
      s->Name = MultiPartName();
      if (Op("(")) {
        do {
          s->Columns.push_back(Name());
        } while (Op(","));
        ExpectOp(")");
      }
      // View options such as SCHEMABINDING are consumed as names and not kept.
      if (Word("with")) {
        do {
          Name();
        } while (Op(","));
      }
      ExpectWord("as");
      // The view's defining query keeps its source text, starting at the token after AS.
      size_t start = pos_;
      s->Query = Query();
      s->QueryText = TextBetween(start, pos_);
      // WITH CHECK OPTION is accepted and not recorded.
      if (Word("with")) {
        ExpectWord("check");
        ExpectWord("option");
      }
      return s;
    }
    if (Word("schema")) {
      auto s = std::make_unique<NameStatement>(Statement::Kind::CreateSchema);
      s->Names.push_back(Name());
      if (Word("authorization")) Name();
      return s;
    }
    if (Word("database")) {
      auto s = std::make_unique<NameStatement>(Statement::Kind::CreateDatabase);
      s->Names.push_back(Name());
      // File placement and options mean nothing here.
      while (!Peek().Is(TokenKind::End) && !Peek().IsOp(";") &&
             !(AtStatementStart() && !Peek().IsWord("set") && !Peek().IsWord("with"))) {
        if (Peek().IsOp("(")) SkipParens();
        else Next();
      }
      return s;
    }
    if (Peek().IsWord("procedure") || Peek().IsWord("proc") || Peek().IsWord("function") || Peek().IsWord("trigger"))
      return ModuleStmt(false, orAlter);
    if (Word("type")) return CreateTypeStmt();
    if (Peek().IsWord("login") || Peek().IsWord("user") || Peek().IsWord("role") || Peek().IsWord("statistics") ||
        Peek().IsWord("synonym") || Peek().IsWord("sequence") || Peek().IsWord("rule") || Peek().IsWord("default"))
      throw NotSupported("CREATE " + ToUpper(Peek().Text));
    Fail();
  }

  // CREATE/ALTER PROCEDURE, FUNCTION, TRIGGER: the header is read for the catalog, the body is
  // kept as text to the end of the batch, as SQL Server takes it.
  StatementPtr ModuleStmt(bool alter, bool orAlter) {
    auto m = std::make_unique<ModuleStatement>();
    m->Alter = alter;
    m->OrAlter = orAlter;
    // Consumes the object word. Any word other than FUNCTION or TRIGGER, including PROC, gives
    // Procedure.
    std::string word = ToLower(Next().Text);
    m->What = word == "function"  ? ModuleStatement::Object::Function
              : word == "trigger" ? ModuleStatement::Object::Trigger
                                  : ModuleStatement::Object::Procedure;
    // The module must begin at token zero of the batch. For example, "; create proc p as ..."
    // fails, because Batch skips the semicolon and the CREATE statement starts at token 1.
    if (statementStart_ != 0) {
      std::string what = m->What == ModuleStatement::Object::Procedure  ? "CREATE/ALTER PROCEDURE"
                         : m->What == ModuleStatement::Object::Function ? "CREATE FUNCTION"
                                                                        : "CREATE TRIGGER";
      throw SqlError(111, "'" + what + "' must be the first statement in a query batch.", 15);
    }
    m->Name = MultiPartName();
    if (m->What == ModuleStatement::Object::Trigger) {
      ExpectWord("on");
      if (Peek().IsWord("database") || Peek().IsWord("all")) throw NotSupported("DDL triggers");
      m->Table = MultiPartName();
      // Everything after each WITH up to FOR, AFTER or INSTEAD is skipped.
      while (Word("with")) {
        // ENCRYPTION, EXECUTE AS ..., SCHEMABINDING, NATIVE_COMPILATION
        while (!Peek().Is(TokenKind::End) && !Peek().IsWord("for") && !Peek().IsWord("after") &&
               !Peek().IsWord("instead"))
          Next();
      }
      // INSTEAD OF sets InsteadOf. FOR and AFTER both mean an after trigger, and FOR is tried
      // first.
      if (Word("instead")) {
        ExpectWord("of");
        m->InsteadOf = true;
      } else if (!Word("for")) {
        ExpectWord("after");
      }
      do {
        // Events are kept as an upper-case comma list without repeats. For example, "for insert,
        // update, insert" becomes "INSERT,UPDATE". A substring test is enough here, because none
        // of the three words contains another.
        std::string event = ToUpper(Name());
        if (event != "INSERT" && event != "UPDATE" && event != "DELETE") Fail();
        if (m->Events.find(event) == std::string::npos) m->Events += (m->Events.empty() ? "" : ",") + event;
      } while (Op(","));
      if (Word("with")) ExpectWord("append");
      if (Peek().IsWord("not") && Peek(1).IsWord("for")) {
        Next();
        Next();
        ExpectWord("replication");
      }
      ExpectWord("as");
    } else if (m->What == ModuleStatement::Object::Function) {
      // The parameter list is skipped as one parenthesised group.
      SkipParens();
      ExpectWord("returns");
      // RETURNS TABLE gives "IF". RETURNS @t TABLE gives "TF", and its column definition is left
      // to the skip at the end. Any other return type gives "FN" with a parsed type, which may be
      // an alias type.
      if (Word("table")) {
        m->FunctionType = "IF";
      } else if (Peek().Is(TokenKind::Variable)) {
        Next();
        ExpectWord("table");
        m->FunctionType = "TF";
      } else {
        m->FunctionType = "FN";
        m->ReturnType = TypeSpec(&m->ReturnAlias);
      }
    }
    // Text is the whole batch source with leading and trailing spaces, tabs, CR and LF removed. It
    // is not re-assembled from tokens, so comments written before CREATE stay in it.
    size_t begin = src_.find_first_not_of(" \t\r\n");
    size_t end = src_.find_last_not_of(" \t\r\n");
    m->Text = begin == std::string::npos ? std::string() : src_.substr(begin, end - begin + 1);
    // The QUOTED_IDENTIFIER setting in force for this batch is stored with the module.
    m->QuotedIdentifier = quotedIdentifier_;
    while (!Peek().Is(TokenKind::End)) Next();
    return m;
  }

  // CREATE TYPE name FROM base [NULL | NOT NULL]; table and CLR types are refused.
  StatementPtr CreateTypeStmt() {
    auto s = std::make_unique<CreateTypeStatement>();
    s->Name = MultiPartName();
    // AS after the name introduces a table type, and EXTERNAL a CLR type. Both are refused before
    // FROM is required.
    if (Peek().IsWord("as")) throw NotSupported("table types");
    if (Peek().IsWord("external")) throw NotSupported("CLR types");
    ExpectWord("from");
    s->Base = TypeSpec();
    // NULL or NOT NULL sets Nullable. With neither, Nullable keeps the CreateTypeStatement
    // default.
    if (Word("null")) s->Nullable = true;
    else if (Word("not")) {
      ExpectWord("null");
      s->Nullable = false;
    }
    return s;
  }

  // A type as written. A name that is no system type is an alias type when aliasOut is given:
  // its parts go there for the executor to look up.
  SqlType TypeSpec(std::vector<std::string>* aliasOut = nullptr) {
    // The type name as written can have up to four parts. The last part is the type's own name.
    std::vector<std::string> nameParts = MultiPartName();
    std::string name = nameParts.back();
    // A name is qualified when it has more than one part and the first part is not "sys". So
    // "sys.int" is treated as the system type int.
    bool qualified = nameParts.size() > 1 && ToLower(nameParts.front()) != "sys";
    // Without aliasOut, for example in CAST targets or CREATE TYPE bases, only a "dbo." qualifier
    // is accepted. "dbo.int" then resolves as int, while "s.t" fails.
    if (qualified && !aliasOut && ToLower(nameParts.front()) != "dbo") Fail();
    std::string lower = ToLower(name);
    // Multi-word system type names are joined into one lowercase string for ParseSqlType. For
    // example, "national char varying" becomes "national character varying".
    if (lower == "double" && Word("precision")) lower = "double precision";
    else if ((lower == "char" || lower == "character") && Word("varying")) lower = "character varying";
    else if (lower == "national") {
      if (!Word("character") && !Word("char")) Fail();
      lower = Word("varying") ? "national character varying" : "national character";
    } else if (lower == "binary" && Word("varying")) lower = "binary varying";
    std::vector<std::string> args;
    // Arguments must be numbers or MAX. For example, decimal(10, 2) gives {"10", "2"} and
    // varchar(max) gives {"max"}.
    if (Peek().IsOp("(")) {
      Next();
      do {
        const Token& a = Next();
        if (a.Is(TokenKind::Number) || a.IsWord("max")) args.push_back(a.Text);
        else Fail();
      } while (Op(","));
      ExpectOp(")");
    }
    // A qualified name with aliasOut skips the system lookup. Otherwise ParseSqlType receives
    // castContext_, which is true only while NameOrCall reads a CAST or CONVERT target.
    auto type = qualified && aliasOut ? std::nullopt : ParseSqlType(lower, args, castContext_);
    // An unknown name without arguments becomes an alias. Its parts are handed out and an empty
    // SqlType is returned. For example, "declare @x phone" stores {"phone"}.
    if (!type && aliasOut && args.empty()) {
      *aliasOut = nameParts;
      return SqlType{};
    }
    // Any other unknown name raises 2715, naming the last part as it was written.
    if (!type) throw SqlError(2715, "Column, parameter, or variable #1: Cannot find data type " + name + ".", 16, 6);
    return *type;
  }

  std::string ExpressionTextOf(size_t start) { return TextBetween(start, pos_); }

  // Reads the column name and type, then loops over attributes in any order until a token matches
  // none of them. That token is left for the caller, usually "," or ")". Each inline PRIMARY KEY,
  // UNIQUE, FOREIGN KEY or CHECK constraint is added to constraints, and the column name is added
  // to owners at the same time, so the two lists stay parallel.
  ColumnDef ColumnDefinition(std::vector<ConstraintDef>& constraints, std::vector<std::string>& owners) {
    ColumnDef c;
    c.Line = Peek().Line;
    c.Name = Name();
    // Computed columns are refused as soon as AS follows the column name.
    if (Word("as"))
      throw SqlError(40000, "Computed column '" + c.Name + "' is not supported by the TDS test server.", 16);
    c.Type = TypeSpec(&c.TypeAlias);
    for (;;) {
      if (Word("identity")) {
        c.Identity = true;
        if (Op("(")) {
          // IDENTITY(seed, increment) takes signed numbers. For example, identity(1, -1) gives
          // Seed 1 and Increment -1.
          c.Seed = std::stoll(SignedNumber());
          ExpectOp(",");
          c.Increment = std::stoll(SignedNumber());
          ExpectOp(")");
        }
        continue;
      }
      if (Word("null")) {
        c.Nullable = true;
        c.NullSpecified = true;
        continue;
      }
      // Both words are checked before any is consumed, so NOT FOR REPLICATION, handled next, is
      // never mistaken for NOT NULL.
      if (Peek().IsWord("not") && Peek(1).IsWord("null")) {
        Next();
        Next();
        c.Nullable = false;
        c.NullSpecified = true;
        continue;
      }
      if (Peek().IsWord("not") && Peek(1).IsWord("for")) {
        Next();
        Next();
        ExpectWord("replication");
        continue;
      }
      // The collation name is consumed and not kept.
      if (Word("collate")) {
        Name();
        continue;
      }
      if (Word("rowguidcol")) {
        c.RowGuidCol = true;
        continue;
      }
      if (Word("sparse") || Word("filestream")) continue;
      std::string constraintName;
      // CONSTRAINT name names the constraint clause that follows it.
      if (Word("constraint")) constraintName = Name();
      if (Word("default")) {
        ExprPtr e = Expression();
        // The default is stored as normalised text. For example, "default 0" and "default ((0))"
        // both give "((0))".
        c.DefaultText = DefaultDefinitionText(*e);
        c.DefaultName = constraintName;
        continue;
      }
      if (Peek().IsWord("primary") || Peek().IsWord("unique")) {
        ConstraintDef k;
        // When PRIMARY is not there, the comma expression consumes UNIQUE with Next before
        // choosing Unique.
        k.K = Word("primary") ? ConstraintDef::Kind::PrimaryKey : (Next(), ConstraintDef::Kind::Unique);
        if (k.K == ConstraintDef::Kind::PrimaryKey) ExpectWord("key");
        k.Name = constraintName;
        ClusterOption(k);
        // An inline key holds only this column, ascending.
        k.Columns.push_back({c.Name, false});
        IndexOptions();
        constraints.push_back(std::move(k));
        owners.push_back(c.Name);
        continue;
      }
      if (Peek().IsWord("foreign") || Peek().IsWord("references")) {
        ConstraintDef k;
        k.K = ConstraintDef::Kind::ForeignKey;
        k.Name = constraintName;
        if (Word("foreign")) ExpectWord("key");
        k.Columns.push_back({c.Name, false});
        References(k);
        constraints.push_back(std::move(k));
        owners.push_back(c.Name);
        continue;
      }
      if (Word("check")) {
        ConstraintDef k;
        k.K = ConstraintDef::Kind::Check;
        k.Name = constraintName;
        k.ForColumn = c.Name;
        k.CheckExpr = CheckCondition();
        constraints.push_back(std::move(k));
        owners.push_back(c.Name);
        continue;
      }
      // A CONSTRAINT name not followed by a constraint kind fails. For example, "x int constraint
      // c null" fails near 'null'.
      if (!constraintName.empty()) Fail();
      break;
    }
    return c;
  }

  // [NOT FOR REPLICATION] (condition) of a CHECK constraint.
  std::shared_ptr<const Expr> CheckCondition() {
    // NOT FOR REPLICATION, if present, comes before the parenthesised condition and is not kept.
    if (Peek().IsWord("not")) {
      Next();
      ExpectWord("for");
      ExpectWord("replication");
    }
    ExpectOp("(");
    ExprPtr e = Expression();
    ExpectOp(")");
    return std::shared_ptr<const Expr>(std::move(e));
  }

  // A sign may come before a Number token. "-5" gives "-5" and "+5" gives "5".
  std::string SignedNumber() {
    std::string sign;
    if (Op("-")) sign = "-";
    else Op("+");
    if (!Peek().Is(TokenKind::Number)) Fail();
    return sign + Next().Text;
  }

  // ClusteredSpecified separates an explicit CLUSTERED or NONCLUSTERED from no choice at all.
  void ClusterOption(ConstraintDef& k) {
    if (Word("clustered")) {
      k.Clustered = true;
      k.ClusteredSpecified = true;
    } else if (Word("nonclustered")) {
      k.Clustered = false;
      k.ClusteredSpecified = true;
    }
  }

  // Skips any mix of WITH (...), WITH FILLFACTOR = n (one value token) and ON filegroup or ON
  // scheme(column), repeated in any order.
  void IndexOptions() {
    for (;;) {
      if (Peek().IsWord("with") && Peek(1).IsOp("(")) {
        Next();
        SkipParens();
        continue;
      }
      if (Peek().IsWord("with") && Peek(1).IsWord("fillfactor")) {
        Next();
        Next();
        ExpectOp("=");
        Next();
        continue;
      }
      // PRIMARY is reserved, so IsName alone would reject the usual ON PRIMARY. It is therefore
      // listed explicitly.
      if (Peek().IsWord("on") && (Peek(1).Is(TokenKind::QuotedName) || Peek(1).IsWord("primary") || IsName(Peek(1)))) {
        Next();
        Next();
        if (Peek().IsOp("(")) SkipParens();
        continue;
      }
      break;
    }
  }

  // REFERENCES table [(columns)], then any number of ON DELETE and ON UPDATE actions. A later
  // action for the same event replaces an earlier one. For example, "on delete set null" gives
  // OnDelete "SET_NULL".
  void References(ConstraintDef& k) {
    ExpectWord("references");
    k.RefTable = MultiPartName();
    if (Op("(")) {
      do {
        k.RefColumns.push_back(Name());
      } while (Op(","));
      ExpectOp(")");
    }
    while (Peek().IsWord("on")) {
      Next();
      bool del = Word("delete");
      if (!del) ExpectWord("update");
      std::string action;
      if (Word("cascade")) action = "CASCADE";
      else if (Word("no")) {
        ExpectWord("action");
        action = "NO_ACTION";
      } else if (Word("set")) {
        // When NULL is not there, the comma expression requires DEFAULT before choosing
        // "SET_DEFAULT".
        action = Word("null") ? "SET_NULL" : (ExpectWord("default"), "SET_DEFAULT");
      } else Fail();
      (del ? k.OnDelete : k.OnUpdate) = action;
    }
    if (Peek().IsWord("not") && Peek(1).IsWord("for")) {
      Next();
      Next();
      ExpectWord("replication");
    }
  }

  // Each column is paired with a descending flag. For example, "(a desc, b)" gives {("a", true),
  // ("b", false)}.
  std::vector<std::pair<std::string, bool>> IndexColumnList() {
    std::vector<std::pair<std::string, bool>> cols;
    ExpectOp("(");
    do {
      std::string n = Name();
      bool desc = false;
      if (Word("desc")) desc = true;
      else Word("asc");
      cols.emplace_back(n, desc);
    } while (Op(","));
    ExpectOp(")");
    return cols;
  }

  // Parses one table-level constraint. When no constraint kind follows, pos_ is put back before
  // any CONSTRAINT name and false is returned, so nothing is consumed.
  bool TableConstraint(std::vector<ConstraintDef>& constraints) {
    std::string name;
    size_t save = pos_;
    if (Word("constraint")) name = Name();
    ConstraintDef k;
    k.Name = name;
    if (Word("primary")) {
      ExpectWord("key");
      k.K = ConstraintDef::Kind::PrimaryKey;
      ClusterOption(k);
      k.Columns = IndexColumnList();
      IndexOptions();
    } else if (Word("unique")) {
      k.K = ConstraintDef::Kind::Unique;
      ClusterOption(k);
      k.Columns = IndexColumnList();
      IndexOptions();
    } else if (Word("foreign")) {
      ExpectWord("key");
      k.K = ConstraintDef::Kind::ForeignKey;
      k.Columns = IndexColumnList();
      References(k);
    } else if (Word("check")) {
      k.K = ConstraintDef::Kind::Check;
      k.CheckExpr = CheckCondition();
    } else if (Word("default")) {
      k.K = ConstraintDef::Kind::Default;
      ExprPtr e = Expression();
      k.DefaultText = DefaultDefinitionText(*e);
      ExpectWord("for");
      k.ForColumn = Name();
      if (Word("with")) ExpectWord("values");
    } else {
      pos_ = save;
      return false;
    }
    constraints.push_back(std::move(k));
    return true;
  }

  StatementPtr CreateTable() {
    auto s = std::make_unique<CreateTableStatement>();
    s->Name = MultiPartName();
    ExpectOp("(");
    do {
      // A trailing comma is accepted. For "(a int,)", break leaves the do-while and the closing
      // parenthesis is then required.
      if (Peek().IsOp(")")) break;  // a trailing comma, as some generators write
      if (Peek().IsWord("constraint") || Peek().IsWord("primary") || Peek().IsWord("unique") ||
          Peek().IsWord("foreign") || Peek().IsWord("check")) {
        TableConstraint(s->Constraints);
        // Table-level constraints record an empty owner. In a statement that parses, this keeps
        // ColumnConstraintOwner one-to-one with Constraints, matching the column names pushed by
        // ColumnDefinition.
        s->ColumnConstraintOwner.push_back("");
        continue;
      }
      if (Peek().IsWord("index")) throw NotSupported("inline INDEX definitions");
      s->Columns.push_back(ColumnDefinition(s->Constraints, s->ColumnConstraintOwner));
    } while (Op(","));
    ExpectOp(")");
    // ON, TEXTIMAGE_ON and FILESTREAM_ON storage clauses and WITH (...) options after the column
    // list are skipped, in any order.
    for (;;) {
      if (Peek().IsWord("on") || Peek().IsWord("textimage_on") || Peek().IsWord("filestream_on")) {
        Next();
        Name();
        if (Peek().IsOp("(")) SkipParens();
        continue;
      }
      if (Peek().IsWord("with") && Peek(1).IsOp("(")) {
        Next();
        SkipParens();
        continue;
      }
      break;
    }
    return s;
  }

  StatementPtr CreateIndex() {
    auto s = std::make_unique<CreateIndexStatement>();
    // UNIQUE must come before CLUSTERED or NONCLUSTERED here.
    if (Word("unique")) s->Unique = true;
    if (Word("clustered")) s->Clustered = true;
    else Word("nonclustered");
    ExpectWord("index");
    s->Name = Name();
    ExpectWord("on");
    s->Table = MultiPartName();
    s->Columns = IndexColumnList();
    if (Word("include")) {
      ExpectOp("(");
      do {
        s->Include.push_back(Name());
      } while (Op(","));
      ExpectOp(")");
    }
    // The filter of a filtered index is kept as a shared, read-only expression.
    if (Word("where")) s->Filter = std::shared_ptr<const Expr>(Expression());
    IndexOptions();
    return s;
  }

  // Both words are needed, so a name that happens to be "if" is still read as a name.
  bool IfExistsClause() {
    if (Peek().IsWord("if") && Peek(1).IsWord("exists")) {
      Next();
      Next();
      return true;
    }
    return false;
  }

  StatementPtr DropStmt() {
    if (Word("table") || Word("view")) {
      // Word has just consumed TABLE or VIEW, so the previous token tells which one it was.
      bool view = t_[pos_ - 1].IsWord("view");
      auto s = std::make_unique<TableStatement>(view ? Statement::Kind::DropView : Statement::Kind::DropTable);
      s->IfExists = IfExistsClause();
      do {
        s->Names.push_back(MultiPartName());
      } while (Op(","));
      return s;
    }
    if (Word("index")) {
      auto s = std::make_unique<TableStatement>(Statement::Kind::DropIndex);
      s->IfExists = IfExistsClause();
      // Two forms are accepted. "ix ON t" takes the index from the name before ON. "dbo.t.ix"
      // takes the last part as the index, so IndexName is "ix" and the table is {"dbo", "t"}. A
      // single-part name without ON fails.
      auto first = MultiPartName();
      if (Word("on")) {
        s->IndexName = first.back();
        s->Names.push_back(MultiPartName());
      } else {
        if (first.size() < 2) Fail();
        s->IndexName = first.back();
        first.pop_back();
        s->Names.push_back(first);
      }
      IndexOptions();
      return s;
    }
    if (Word("schema")) {
      auto s = std::make_unique<NameStatement>(Statement::Kind::DropSchema);
      s->IfExists = IfExistsClause();
      s->Names.push_back(Name());
      return s;
    }
    if (Word("database")) {
      auto s = std::make_unique<NameStatement>(Statement::Kind::DropDatabase);
      s->IfExists = IfExistsClause();
      do {
        s->Names.push_back(Name());
      } while (Op(","));
      return s;
    }
    if (Peek().IsWord("procedure") || Peek().IsWord("proc") || Peek().IsWord("function") || Peek().IsWord("trigger") ||
        Peek().IsWord("type")) {
      auto s = std::make_unique<DropObjectsStatement>();
      s->ObjectKind = ToLower(Next().Text);
      if (s->ObjectKind == "proc") s->ObjectKind = "procedure";
      s->IfExists = IfExistsClause();
      do {
        s->Names.push_back(MultiPartName());
      } while (s->ObjectKind != "type" && Op(","));
      if (s->ObjectKind == "trigger" && Peek().IsWord("on")) throw NotSupported("DDL triggers");
      return s;
    }
    if (Peek().IsWord("login") || Peek().IsWord("user") || Peek().IsWord("statistics") || Peek().IsWord("synonym") ||
        Peek().IsWord("sequence") || Peek().IsWord("rule") || Peek().IsWord("default"))
      throw NotSupported("DROP " + ToUpper(Peek().Text));
    Fail();
  }

  StatementPtr AlterStmt() {
    if (Word("database")) {
      Name();
      // ALTER DATABASE name is read, and the rest of the statement is skipped.
      return SkipRestOfAlter();
    }
    if (Peek().IsWord("procedure") || Peek().IsWord("proc") || Peek().IsWord("function") || Peek().IsWord("trigger"))
      return ModuleStmt(true, false);
    if (Word("table")) {
      auto s = std::make_unique<AlterTableStatement>();
      s->Table = MultiPartName();
      // WITH CHECK or WITH NOCHECK comes before ADD. Each sets its own flag.
      if (Word("with")) {
        if (Word("nocheck")) s->NoCheck = true;
        else {
          ExpectWord("check");
          s->WithCheck = true;
        }
      }
      if (Word("add")) {
        // ADD followed by a constraint keyword adds constraints. Anything else adds column
        // definitions.
        if (Peek().IsWord("constraint") || Peek().IsWord("primary") || Peek().IsWord("unique") ||
            Peek().IsWord("foreign") || Peek().IsWord("check") || Peek().IsWord("default")) {
          s->A = AlterTableStatement::Action::AddConstraint;
          do {
            if (!TableConstraint(s->Constraints)) Fail();
          } while (Op(","));
        } else {
          s->A = AlterTableStatement::Action::AddColumns;
          // Owners of inline constraints are collected only to satisfy ColumnDefinition and are
          // then dropped.
          std::vector<std::string> owners;
          do {
            s->Columns.push_back(ColumnDefinition(s->Constraints, owners));
          } while (Op(","));
        }
        return s;
      }
      if (Word("drop")) {
        if (Word("column")) {
          s->A = AlterTableStatement::Action::DropColumn;
          s->IfExists = IfExistsClause();
        } else {
          // The CONSTRAINT word is optional, so "drop c1" drops a constraint named c1.
          Word("constraint");
          s->A = AlterTableStatement::Action::DropConstraint;
          s->IfExists = IfExistsClause();
        }
        do {
          s->Names.push_back(Name());
        } while (Op(","));
        return s;
      }
      if (Word("alter")) {
        ExpectWord("column");
        s->A = AlterTableStatement::Action::AlterColumn;
        ColumnDef c;
        c.Name = Name();
        // ALTER COLUMN requires a type. A collation is skipped, and NULL or NOT NULL is recorded.
        c.Type = TypeSpec(&c.TypeAlias);
        if (Word("collate")) Name();
        if (Word("null")) {
          c.Nullable = true;
          c.NullSpecified = true;
        } else if (Word("not")) {
          ExpectWord("null");
          c.Nullable = false;
          c.NullSpecified = true;
        }
        s->Columns.push_back(std::move(c));
        return s;
      }
      if (Peek().IsWord("check") || Peek().IsWord("nocheck")) {
        // CHECK CONSTRAINT enables constraints and NOCHECK CONSTRAINT disables them. Either
        // applies to ALL or to a name list.
        s->A = Next().IsWord("check") ? AlterTableStatement::Action::EnableConstraints
                                      : AlterTableStatement::Action::DisableConstraints;
        ExpectWord("constraint");
        if (Word("all")) s->AllConstraints = true;
        else do {
            s->Names.push_back(Name());
          } while (Op(","));
        return s;
      }
      if (Word("enable") || Word("disable")) {
        ExpectWord("trigger");
        // ENABLE or DISABLE TRIGGER ALL or a trigger name is parsed, and nothing about it is
        // recorded.
        if (!Word("all")) Name();
        return s;
      }
      if (Word("set")) {
        SkipParens();
        return s;
      }
      Fail();
    }
    // ALTER VIEW is stored as a view definition with OrAlter set, so it takes the same path as
    // CREATE OR ALTER VIEW.
    if (Word("view")) {
      auto s = std::make_unique<CreateViewStatement>();
      s->OrAlter = true;
      s->Name = MultiPartName();
      if (Op("(")) {
        do {
          s->Columns.push_back(Name());
        } while (Op(","));
        ExpectOp(")");
      }
      ExpectWord("as");
      size_t start = pos_;
      s->Query = Query();
      s->QueryText = TextBetween(start, pos_);
      return s;
    }
    if (Word("schema") || Word("authorization")) return SkipRestOfAlter();
    if (Peek().IsWord("login") || Peek().IsWord("user") || Peek().IsWord("role")) return SkipRestOfAlter();
    throw NotSupported("ALTER " + ToLower(Peek().Text));
  }

  // Skips the rest of an ALTER. It stops at a top-level semicolon, or at a statement-start word
  // other than SET or WITH that does not directly follow WITH. For example, in "alter database d
  // set single_user with rollback immediate" neither SET nor ROLLBACK ends the skip. pos_ is at
  // least one here, because ALTER has been consumed.
  StatementPtr SkipRestOfAlter() {
    int depth = 0;
    while (!Peek().Is(TokenKind::End)) {
      if (depth == 0 && Peek().IsOp(";")) break;
      if (depth == 0 && AtStatementStart() && !Peek().IsWord("set") && !Peek().IsWord("with") &&
          !t_[pos_ - 1].IsWord("with"))
        break;
      if (Peek().IsOp("(")) ++depth;
      if (Peek().IsOp(")")) --depth;
      Next();
    }
    return std::make_unique<::tds::Statement>(Statement::Kind::Ignored);
  }

  StatementPtr SetStmt() {
    if (Peek().Is(TokenKind::Variable)) {
      auto s = std::make_unique<SetVariableStatement>();
      s->Name = ToLower(Next().Text);
      // The operator is read before Op consumes it, so a compound "+=" is kept for the executor.
      s->Operator = Peek().Text;
      if (!(Op("=") || Op("+=") || Op("-=") || Op("*=") || Op("/="))) Fail();
      s->Value = Expression();
      return s;
    }
    // SET IDENTITY_INSERT table ON|OFF. Anything but ON or OFF fails.
    if (Peek().IsWord("identity_insert")) {
      Next();
      auto s = std::make_unique<TableStatement>(Statement::Kind::SetIdentityInsert);
      s->Names.push_back(MultiPartName());
      if (Word("on")) s->On = true;
      else ExpectWord("off");
      return s;
    }
    auto s = std::make_unique<SetOptionStatement>();
    if (Word("transaction")) {
      ExpectWord("isolation");
      ExpectWord("level");
      s->Options.push_back("transaction isolation level");
      // The level words are joined with single spaces in lowercase. For example, "READ COMMITTED"
      // gives "read committed".
      while (Peek().Is(TokenKind::Word) && !Peek().IsOp(";") &&
             (Peek().IsWord("read") || Peek().IsWord("committed") || Peek().IsWord("uncommitted") ||
              Peek().IsWord("repeatable") || Peek().IsWord("serializable") || Peek().IsWord("snapshot")))
        s->Value += (s->Value.empty() ? "" : " ") + ToLower(Next().Text);
      return s;
    }
    // Several options can share one value. For example, "SET ANSI_NULLS, QUOTED_IDENTIFIER ON"
    // gives Options {"ansi_nulls", "quoted_identifier"} and Value "on".
    do {
      const Token& o = Next();
      if (!o.Is(TokenKind::Word)) Fail();
      s->Options.push_back(ToLower(o.Text));
    } while (Op(","));
    // The value is one word, number, string, quoted name or variable, lowercased even when it is a
    // string. A minus sign before a number is joined to it, so "SET LOCK_TIMEOUT -1" gives "-1".
    const Token& v = Next();
    if (v.Is(TokenKind::Word) || v.Is(TokenKind::Number) || v.Is(TokenKind::String) || v.Is(TokenKind::QuotedName) ||
        v.Is(TokenKind::Variable)) {
      s->Value = ToLower(v.Text);
    } else if (v.IsOp("-") && Peek().Is(TokenKind::Number)) {
      s->Value = "-" + Next().Text;
    } else {
      Fail();
    }
    return s;
  }

  StatementPtr DeclareStmt() {
    auto s = std::make_unique<DeclareStatement>();
    do {
      if (!Peek().Is(TokenKind::Variable)) {
        // "DECLARE c CURSOR" is refused as unsupported rather than reported as a syntax error.
        if (IsName(Peek()) && Peek(1).IsWord("cursor")) throw NotSupported("cursors");
        Fail();
      }
      Variable v;
      v.Name = ToLower(Next().Text);
      Word("as");
      if (Peek().IsWord("table")) throw NotSupported("table variables");
      if (Peek().IsWord("cursor")) throw NotSupported("cursors");
      // The type may be an alias type, which is resolved later through TypeAlias.
      v.Type = TypeSpec(&v.TypeAlias);
      if (Op("=")) v.Init = Expression();
      s->Variables.push_back(std::move(v));
    } while (Op(","));
    return s;
  }

  StatementPtr ExecStmt() {
    auto s = std::make_unique<ExecStatement>();
    // "@rc = proc ..." stores the variable that receives the return status.
    if (Peek().Is(TokenKind::Variable) && Peek(1).IsOp("=")) {
      s->ReturnVariable = ToLower(Next().Text);
      Next();
    }
    // "EXEC (expression)" runs the value as dynamic SQL, as in EXEC ('select ' + '1').
    if (Peek().IsOp("(")) {
      Next();
      s->DynamicSql = Expression();
      ExpectOp(")");
      return s;
    }
    s->Procedure = MultiPartName();
    // The procedure has no arguments when a semicolon, End or a statement-start word follows its
    // name.
    if (Peek().IsOp(";") || Peek().Is(TokenKind::End) || AtStatementStart()) return s;
    do {
      std::string name;
      if (Peek().Is(TokenKind::Variable) && Peek(1).IsOp("=")) {
        name = ToLower(Next().Text);
        Next();
      }
      ExprPtr value;
      // DEFAULT as an argument becomes a Default expression node.
      if (Peek().IsWord("default")) {
        Next();
        value = std::make_unique<Expr>();
        value->K = Expr::Kind::Default;
      } else value = Expression();
      bool output = Word("output") || Word("out");
      // Args and Output grow together, so Output[k] flags Args[k].
      s->Args.emplace_back(name, std::move(value));
      s->Output.push_back(output);
    } while (Op(","));
    return s;
  }

  // ---------------------------------------------------------------- queries

  std::unique_ptr<Select> Query() {
    // Query parses an optional WITH, then query terms joined by set operators, then ORDER BY,
    // OFFSET/FETCH and OPTION for the query as a whole.
    DepthGuard guard(depth_);
    auto q = std::make_unique<Select>();
    if (Peek().IsWord("with")) q->With = CteList();
    QueryTerm(*q);
    for (;;) {
      std::string op;
      if (Word("union")) op = Word("all") ? "union all" : "union";
      else if (Word("except")) op = "except";
      else if (Word("intersect")) op = "intersect";
      else break;
      // SetOps[k] joins term k and term k + 1. For example, "select 1 union all select 2 except
      // select 3" gives SetOps {"union all", "except"} and three Specs.
      q->SetOps.push_back(op);
      QueryTerm(*q);
    }
    if (Word("order")) {
      ExpectWord("by");
      q->OrderBy = OrderList();
    }
    if (Word("offset")) {
      q->Offset = Expression();
      // ROW and ROWS are both accepted, and FETCH accepts NEXT or FIRST.
      if (!Word("rows")) ExpectWord("row");
      if (Word("fetch")) {
        if (!Word("next")) ExpectWord("first");
        q->Fetch = Expression();
        if (!Word("rows")) ExpectWord("row");
        ExpectWord("only");
      }
    }
    if (Peek().IsWord("for") && (Peek(1).IsWord("xml") || Peek(1).IsWord("json") || Peek(1).IsWord("browse")))
      throw NotSupported("FOR XML and FOR JSON");
    OptionClause();
    return q;
  }

  void QueryTerm(Select& q) {
    // A parenthesised term is a full nested Query. An empty QuerySpec is added as a placeholder,
    // and NestedIndex holds its index into Nested. Plain specs get -1. For example, "(select 1)
    // union select 2" gives Specs {empty, spec} and NestedIndex {0, -1}.
    if (Peek().IsOp("(")) {
      Next();
      q.Nested.push_back(Query());
      ExpectOp(")");
      q.Specs.emplace_back();
      q.NestedIndex.push_back(int(q.Nested.size()) - 1);
      return;
    }
    ExpectWord("select");
    QuerySpec spec;
    if (Word("distinct")) spec.Distinct = true;
    else Word("all");
    // TOP value [PERCENT] [WITH TIES]. WITH counts only when TIES follows, so "WITH cte" is never
    // swallowed here.
    if (Word("top")) {
      spec.Top = TopValue();
      if (Word("percent")) spec.TopPercent = true;
      if (Peek().IsWord("with") && Peek(1).IsWord("ties")) {
        Next();
        Next();
        spec.TopWithTies = true;
      }
    }
    do {
      spec.Items.push_back(SelectItemParse());
    } while (Op(","));
    // SELECT ... INTO names the table to create.
    if (Word("into")) spec.Into = MultiPartName();
    if (Word("from")) spec.From = FromList();
    if (Word("where")) spec.Where = Expression();
    if (Peek().IsWord("group")) {
      Next();
      ExpectWord("by");
      do {
        spec.GroupBy.push_back(Expression());
      } while (Op(","));
    }
    if (Word("having")) spec.Having = Expression();
    q.Specs.push_back(std::move(spec));
    q.NestedIndex.push_back(-1);
  }

  std::vector<OrderItem> OrderList() {
    std::vector<OrderItem> items;
    do {
      OrderItem o;
      o.E = Expression();
      if (Word("desc")) o.Descending = true;
      else Word("asc");
      items.push_back(std::move(o));
    } while (Op(","));
    return items;
  }

  SelectItem SelectItemParse() {
    SelectItem item;
    if (Peek().IsOp("*")) {
      Next();
      item.E = std::make_unique<Expr>();
      item.E->K = Expr::Kind::Star;
      return item;
    }
    // name.* and a.b.*
    {
      // Tries name.* first and rewinds pos_ if no star follows, so "t.a" is then parsed again as a
      // column expression. Parts after a dot may be reserved words.
      size_t save = pos_;
      if (IsName(Peek())) {
        std::vector<std::string> parts;
        parts.push_back(Next().Text);
        while (Peek().IsOp(".") && (IsName(Peek(1)) || Peek(1).Is(TokenKind::Word))) {
          Next();
          parts.push_back(Next().Text);
        }
        if (Peek().IsOp(".") && Peek(1).IsOp("*")) {
          Next();
          Next();
          item.E = std::make_unique<Expr>();
          item.E->K = Expr::Kind::Star;
          item.E->Parts = parts;
          return item;
        }
      }
      pos_ = save;
    }
    // @v = expr
    if (Peek().Is(TokenKind::Variable) && (Peek(1).IsOp("=") || Peek(1).IsOp("+="))) {
      item.AssignTo = ToLower(Next().Text);
      Next();
      item.E = Expression();
      return item;
    }
    // alias = expr
    if ((IsName(Peek()) || Peek().Is(TokenKind::String)) && Peek(1).IsOp("=")) {
      item.Alias = Next().Text;
      item.HasAlias = true;
      Next();
      item.E = Expression();
      return item;
    }
    item.E = Expression();
    // After AS the alias may be any word (reserved ones included), a quoted name or a string.
    if (Word("as")) {
      const Token& a = Next();
      if (!(a.Is(TokenKind::Word) || a.Is(TokenKind::QuotedName) || a.Is(TokenKind::String))) Fail();
      item.Alias = a.Text;
      item.HasAlias = true;
    } else if (IsName(Peek()) || Peek().Is(TokenKind::String)) {
      item.Alias = Next().Text;
      item.HasAlias = true;
    }
    return item;
  }

  std::vector<std::unique_ptr<TableRef>> FromList() {
    std::vector<std::unique_ptr<TableRef>> list;
    do {
      list.push_back(JoinedTable());
    } while (Op(","));
    return list;
  }

  // Joins are built left-deep. For example, "a join b on p join c on q" gives Join(Join(a, b), c).
  std::unique_ptr<TableRef> JoinedTable() {
    DepthGuard guard(depth_);
    auto left = TableSource();
    for (;;) {
      std::string type;
      if (Word("join")) type = "inner";
      else if (Peek().IsWord("inner") && Peek(1).IsWord("join")) {
        Next();
        Next();
        type = "inner";
      } else if ((Peek().IsWord("left") || Peek().IsWord("right") || Peek().IsWord("full")) &&
                 (Peek(1).IsWord("join") || Peek(1).IsWord("outer"))) {
        type = ToLower(Next().Text);
        Word("outer");
        ExpectWord("join");
      } else if (Peek().IsWord("cross") && Peek(1).IsWord("join")) {
        Next();
        Next();
        type = "cross";
      } else if ((Peek().IsWord("cross") || Peek().IsWord("outer")) && Peek(1).IsWord("apply")) {
        throw NotSupported("APPLY");
      } else break;
      auto j = std::make_unique<TableRef>();
      j->K = TableRef::Kind::Join;
      j->JoinType = type;
      j->Left = std::move(left);
      j->Right = TableSource();
      // CROSS JOIN has no ON clause. Every other join requires one.
      if (type != "cross") {
        ExpectWord("on");
        j->On = Expression();
      }
      left = std::move(j);
    }
    return left;
  }

  // AS may be followed by any name, reserved words included. Without AS, only a non-reserved word
  // or a quoted name is taken.
  void TableAlias(TableRef& r) {
    if (Word("as")) {
      r.Alias = Name();
      r.HasAlias = true;
    } else if (IsName(Peek())) {
      r.Alias = Next().Text;
      r.HasAlias = true;
    }
  }

  std::unique_ptr<TableRef> TableSource() {
    auto r = std::make_unique<TableRef>();
    r->Line = Peek().Line;
    if (Peek().IsOp("(")) {
      Next();
      if (Peek().IsWord("select") || Peek().IsWord("with") || Peek().IsOp("(")) {
        // "((" could start a parenthesised query term or a parenthesised join. The query is tried
        // first, and on a SqlError the parser rewinds and reads a join. For example, in "((t1 join
        // t2 on 1 = 1))" the query attempt fails at t1, and the join path reads it, closing both
        // parentheses.
        if (Peek().IsOp("(")) {
          // Parenthesised join or nested query.
          size_t save = pos_;
          try {
            r->K = TableRef::Kind::Derived;
            r->Query = Query();
          } catch (const SqlError&) {
            pos_ = save;
            auto inner = JoinedTable();
            ExpectOp(")");
            return inner;
          }
        } else {
          r->K = TableRef::Kind::Derived;
          r->Query = Query();
        }
        ExpectOp(")");
      } else if (Word("values")) {
        r->K = TableRef::Kind::Values;
        do {
          ExpectOp("(");
          std::vector<ExprPtr> row;
          do {
            row.push_back(Expression());
          } while (Op(","));
          ExpectOp(")");
          r->Rows.push_back(std::move(row));
        } while (Op(","));
        ExpectOp(")");
      } else {
        // A parenthesised join is returned as it is, with no alias of its own.
        auto inner = JoinedTable();
        ExpectOp(")");
        return inner;
      }
      TableAlias(*r);
      // Column aliases after a derived table or VALUES source rename its columns.
      if (Op("(")) {
        do {
          r->ColumnAliases.push_back(Name());
        } while (Op(","));
        ExpectOp(")");
      }
      return r;
    }
    if (Peek().Is(TokenKind::Variable)) throw NotSupported("table variables");
    r->K = TableRef::Kind::Named;
    r->Name = MultiPartName();
    // The old hint syntax without WITH: FROM t (NOLOCK).
    static const std::set<std::string> hints = {
        "nolock",  "readuncommitted", "readcommitted", "rowlock",        "updlock", "holdlock", "tablock", "tablockx",
        "paglock", "readpast",        "serializable",  "repeatableread", "xlock",   "nowait",   "index"};
    // The old hint form "t (nolock)" is skipped only when the first word inside the parentheses is
    // a known hint.
    if (Peek().IsOp("(") && Peek(1).Is(TokenKind::Word) && hints.count(ToLower(Peek(1).Text))) SkipParens();
    // Any other "(" after a table name would be a call of a table-valued function.
    if (Peek().IsOp("(")) throw NotSupported("table-valued functions");
    TableAlias(*r);
    // WITH (hints) after the alias is skipped.
    if (Peek().IsWord("with") && Peek(1).IsOp("(")) {
      Next();
      SkipParens();
    }
    if (Peek().IsWord("pivot") || Peek().IsWord("unpivot")) throw NotSupported("PIVOT and UNPIVOT");
    return r;
  }

  // ---------------------------------------------------------------- expressions

  ExprPtr Make(Expr::Kind k) {
    auto e = std::make_unique<Expr>();
    e->K = k;
    // The line comes from the current token when the node is made. Binary makes its node after
    // both operands are parsed, so a binary node carries the line of the token that follows its
    // right operand.
    e->Line = Peek().Line;
    return e;
  }

  ExprPtr Binary(std::string op, ExprPtr a, ExprPtr b) {
    auto e = Make(Expr::Kind::Binary);
    // Each Binary node is one deeper than its deeper operand. Chains such as a+b+c+... are built
    // by the while loops without touching DepthGuard, so this count is what limits them. Once a
    // node passes depth 1000, error 191 is thrown.
    e->Depth = 1 + std::max(a->Depth, b->Depth);
    if (e->Depth > 1000)
      throw SqlError(191,
                     "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
                     "smaller queries.",
                     15);
    e->Text = std::move(op);
    e->Args.push_back(std::move(a));
    e->Args.push_back(std::move(b));
    return e;
  }

 public:
  // Passing allowDefault lets a bare DEFAULT be read as an expression. INSERT VALUES rows and
  // UPDATE SET values pass it.
  ExprPtr Expression(bool allowDefault = false) {
    DepthGuard guard(depth_);
    if (allowDefault && Peek().IsWord("default")) {
      Next();
      return Make(Expr::Kind::Default);
    }
    return OrExpr();
  }

 private:
  // Precedence runs from lowest to highest: OR, AND, NOT, predicates, additive, multiplicative,
  // unary. The loops make each level left-associative. For example, "a or b and c" gives or(a,
  // and(b, c)).
  ExprPtr OrExpr() {
    ExprPtr e = AndExpr();
    while (Word("or")) e = Binary("or", std::move(e), AndExpr());
    return e;
  }

  ExprPtr AndExpr() {
    ExprPtr e = NotExpr();
    while (Word("and")) e = Binary("and", std::move(e), NotExpr());
    return e;
  }

  ExprPtr NotExpr() {
    DepthGuard guard(depth_);
    // NOT recurses, so "not not x" nests two Unary nodes.
    if (Word("not")) {
      auto e = Make(Expr::Kind::Unary);
      e->Text = "not";
      e->Args.push_back(NotExpr());
      return e;
    }
    return Predicate();
  }

  ExprPtr Predicate() {
    // EXISTS (query) is a predicate of its own, with no left operand.
    if (Word("exists")) {
      auto e = Make(Expr::Kind::Exists);
      ExpectOp("(");
      e->Query = Query();
      ExpectOp(")");
      return e;
    }
    ExprPtr left = Additive();
    for (;;) {
      const Token& t = Peek();
      if (t.Is(TokenKind::Operator) &&
          (t.Text == "=" || t.Text == "<>" || t.Text == "!=" || t.Text == "<" || t.Text == ">" || t.Text == "<=" ||
           t.Text == ">=" || t.Text == "!<" || t.Text == "!>")) {
        std::string op = Next().Text;
        // The alternative spellings are normalised: "!=" becomes "<>", "!<" becomes ">=" and "!>"
        // becomes "<=".
        if (op == "!=") op = "<>";
        if (op == "!<") op = ">=";
        if (op == "!>") op = "<=";
        if (Peek().IsWord("all") || Peek().IsWord("any") || Peek().IsWord("some"))
          throw NotSupported("ALL, ANY and SOME comparisons");
        left = Binary(op, std::move(left), Additive());
        continue;
      }
      bool negated = false;
      // NOT is kept only when IN, BETWEEN or LIKE follows. Otherwise pos_ is rewound and the loop
      // ends. For example, in the column definition "default 0 not null", NOT NULL is left for
      // ColumnDefinition.
      size_t save = pos_;
      if (Word("not")) negated = true;
      if (Word("in")) {
        ExpectOp("(");
        ExprPtr e;
        // IN (SELECT ...) or IN (WITH ...) gives InSelect. Any other content gives a list of
        // expressions.
        if (Peek().IsWord("select") || Peek().IsWord("with")) {
          e = Make(Expr::Kind::InSelect);
          e->Query = Query();
        } else {
          e = Make(Expr::Kind::InList);
          do {
            e->Args.push_back(Expression());
          } while (Op(","));
        }
        ExpectOp(")");
        e->Not = negated;
        // The left operand goes first, so Args is {left, item1, item2, ...}.
        e->Args.insert(e->Args.begin(), std::move(left));
        left = std::move(e);
        continue;
      }
      if (Word("between")) {
        // The bounds are Additive, so the AND that follows belongs to BETWEEN. For example, "x
        // between 1 and 5 and y = 2" gives and(between(x, 1, 5), y = 2).
        auto e = Make(Expr::Kind::Between);
        e->Not = negated;
        e->Args.push_back(std::move(left));
        e->Args.push_back(Additive());
        ExpectWord("and");
        e->Args.push_back(Additive());
        left = std::move(e);
        continue;
      }
      if (Word("like")) {
        auto e = Make(Expr::Kind::Like);
        e->Not = negated;
        e->Args.push_back(std::move(left));
        e->Args.push_back(Additive());
        // An ESCAPE expression, when present, becomes the third argument.
        if (Word("escape")) e->Args.push_back(Additive());
        left = std::move(e);
        continue;
      }
      if (negated) {
        pos_ = save;
        break;
      }
      // IS [NOT] NULL. Anything else after IS fails.
      if (Word("is")) {
        auto e = Make(Expr::Kind::IsNull);
        e->Not = Word("not");
        ExpectWord("null");
        e->Args.push_back(std::move(left));
        left = std::move(e);
        continue;
      }
      break;
    }
    return left;
  }

  ExprPtr Additive() {
    ExprPtr e = Multiplicative();
    for (;;) {
      const Token& t = Peek();
      // These six operators share one precedence level and associate to the left. For example,
      // "1-2+3" gives (1-2)+3, and "1+2*3" gives 1+(2*3).
      if (t.IsOp("+") || t.IsOp("-") || t.IsOp("&") || t.IsOp("|") || t.IsOp("^") || t.IsOp("||")) {
        std::string op = Next().Text;
        e = Binary(op, std::move(e), Multiplicative());
      } else {
        break;
      }
    }
    return e;
  }

  ExprPtr Multiplicative() {
    ExprPtr e = Unary();
    for (;;) {
      const Token& t = Peek();
      if (t.IsOp("*") || t.IsOp("/") || t.IsOp("%")) {
        std::string op = Next().Text;
        e = Binary(op, std::move(e), Unary());
      } else {
        break;
      }
    }
    return e;
  }

  ExprPtr Unary() {
    DepthGuard guard(depth_);
    // Prefix -, + and ~ bind tighter than multiplication. So "-a*b" gives (-a)*b, and "- -1" nests
    // twice.
    if (Peek().IsOp("-") || Peek().IsOp("+") || Peek().IsOp("~")) {
      auto e = Make(Expr::Kind::Unary);
      e->Text = Next().Text;
      e->Args.push_back(Unary());
      return e;
    }
    ExprPtr e = Primary();
    // COLLATE clauses after an operand are consumed and not kept.
    while (Peek().IsWord("collate")) {
      Next();
      Name();
    }
    return e;
  }

  ExprPtr Primary() {
    const Token& t = Peek();
    switch (t.Kind) {
      case TokenKind::Number:
      case TokenKind::String:
      case TokenKind::NString:
      case TokenKind::Binary: {
        auto e = Make(Expr::Kind::Literal);
        // The token kind is kept, so RenderDefault and the executor can tell numbers, strings, N
        // strings and binaries apart.
        e->LiteralKind = t.Kind;
        e->Text = t.Text;
        Next();
        return e;
      }
      case TokenKind::Variable: {
        auto e = Make(Expr::Kind::Variable);
        e->Text = ToLower(t.Text);
        Next();
        return e;
      }
      case TokenKind::SystemVariable: {
        auto e = Make(Expr::Kind::SystemVariable);
        // The "@@" is dropped and the name lowercased. For example, "@@ROWCOUNT" becomes
        // "rowcount".
        e->Text = ToLower(t.Text.substr(2));
        Next();
        return e;
      }
      case TokenKind::Operator:
        if (t.IsOp("(")) {
          Next();
          // "(" followed by SELECT or WITH is a scalar subquery. Anything else is a parenthesised
          // expression.
          if (Peek().IsWord("select") || Peek().IsWord("with")) {
            auto e = Make(Expr::Kind::Subquery);
            e->Query = Query();
            ExpectOp(")");
            return e;
          }
          auto e = Make(Expr::Kind::Paren);
          e->Args.push_back(Expression());
          ExpectOp(")");
          return e;
        }
        if (t.IsOp("{")) throw NotSupported("ODBC escape sequences");
        // Fail does not return, so control never falls into the next case.
        Fail();
      case TokenKind::Word:
      case TokenKind::QuotedName: return NameOrCall();
      default: Fail();
    }
  }

  ExprPtr NameOrCall() {
    const Token& t = Peek();
    if (t.Is(TokenKind::Word)) {
      std::string w = ToLower(t.Text);
      // NULL becomes a Literal with LiteralKind Word and text "NULL".
      if (w == "null") {
        Next();
        auto e = Make(Expr::Kind::Literal);
        e->LiteralKind = TokenKind::Word;
        e->Text = "NULL";
        return e;
      }
      if (w == "case") return CaseExpr();
      if ((w == "cast" || w == "try_cast") && Peek(1).IsOp("(")) {
        Next();
        Next();
        auto e = Make(Expr::Kind::Cast);
        e->TryCast = w == "try_cast";
        e->Args.push_back(Expression());
        ExpectWord("as");
        // castContext_ is true only while the target type is read.
        castContext_ = true;
        e->CastType = TypeSpec();
        castContext_ = false;
        ExpectOp(")");
        return e;
      }
      // CONVERT(type, expression [, style]). The style must be a plain number.
      if ((w == "convert" || w == "try_convert") && Peek(1).IsOp("(")) {
        Next();
        Next();
        auto e = Make(Expr::Kind::Cast);
        e->TryCast = w == "try_convert";
        castContext_ = true;
        e->CastType = TypeSpec();
        castContext_ = false;
        ExpectOp(",");
        e->Args.push_back(Expression());
        if (Op(",")) {
          const Token& st = Next();
          if (!st.Is(TokenKind::Number)) Fail();
          e->Style = std::stoi(st.Text);
        }
        ExpectOp(")");
        return e;
      }
      // These niladic words become calls. CURRENT_TIMESTAMP becomes getdate, SYSTEM_USER becomes
      // suser_sname, and CURRENT_USER, SESSION_USER and USER become user_name. USER followed by
      // "." is read as a name part instead.
      if (w == "current_timestamp" || w == "current_user" || w == "session_user" || w == "system_user" ||
          (w == "user" && !Peek(1).IsOp("."))) {
        Next();
        auto e = Make(Expr::Kind::Function);
        e->Text = w == "current_timestamp" ? "getdate" : w == "system_user" ? "suser_sname" : "user_name";
        return e;
      }
      // A reserved word is refused as a name unless "(" follows it. LEFT and RIGHT are let through
      // in every case. For example, "select from" fails near 'from'.
      if (kReserved.count(w) && !Peek(1).IsOp("(") && w != "left" && w != "right") Fail();
    }
    std::vector<std::string> parts;
    parts.push_back(Next().Text);
    // Parts after a dot may be reserved words or quoted names.
    while (Peek().IsOp(".") && (Peek(1).Is(TokenKind::Word) || Peek(1).Is(TokenKind::QuotedName))) {
      Next();
      parts.push_back(Next().Text);
    }
    if (Peek().IsOp("(")) {
      Next();
      auto e = Make(Expr::Kind::Function);
      // Text is the lowercased last part, used to recognise the function. Parts keeps the full
      // qualified name.
      e->Text = ToLower(parts.back());
      e->Parts = parts;
      if (Op(")")) return WindowClause(std::move(e));
      // COUNT(*) and similar calls set StarArgument and have no Args.
      if (Peek().IsOp("*")) {
        Next();
        e->StarArgument = true;
        ExpectOp(")");
        return WindowClause(std::move(e));
      }
      if (Word("distinct")) e->Distinct = true;
      else Word("all");
      // Date part arguments are bare words; keep them as literals.
      static const std::set<std::string> datePartFns = {"dateadd",  "datediff", "datediff_big",
                                                        "datepart", "datename", "datetrunc"};
      bool first = true;
      do {
        // The first argument of a date function, when it is a bare word, becomes a lowercase
        // string literal. For example, "dateadd(DAY, 1, d)" gives Args {'day', 1, d}.
        if (first && datePartFns.count(e->Text) && Peek().Is(TokenKind::Word)) {
          auto part = Make(Expr::Kind::Literal);
          part->LiteralKind = TokenKind::String;
          part->Text = ToLower(Next().Text);
          e->Args.push_back(std::move(part));
        } else {
          e->Args.push_back(Expression());
        }
        first = false;
      } while (Op(","));
      ExpectOp(")");
      // WITHIN GROUP (ORDER BY ...) after these two functions is skipped as a whole.
      if (e->Text == "string_agg" || e->Text == "percentile_cont") {
        if (Word("within")) {
          ExpectWord("group");
          SkipParens();
        }
      }
      return WindowClause(std::move(e));
    }
    auto e = Make(Expr::Kind::Column);
    e->Parts = std::move(parts);
    return e;
  }

  ExprPtr WindowClause(ExprPtr e) {
    // Parses OVER (PARTITION BY ..., ORDER BY ..., frame). A call without OVER is returned
    // unchanged.
    if (!Peek().IsWord("over")) return e;
    Next();
    ExpectOp("(");
    e->HasOver = true;
    if (Word("partition")) {
      ExpectWord("by");
      do {
        e->PartitionBy.push_back(Expression());
      } while (Op(","));
    }
    if (Word("order")) {
      ExpectWord("by");
      e->OverOrder = OrderList();
    }
    // The frame clause is not parsed. Its source text up to the ")" that closes OVER is kept as
    // written, for example "rows between unbounded preceding and current row". Reaching End first
    // fails.
    if (Peek().IsWord("rows") || Peek().IsWord("range")) {
      size_t start = pos_;
      int depth = 0;
      while (!(depth == 0 && Peek().IsOp(")"))) {
        if (Peek().Is(TokenKind::End)) Fail();
        if (Peek().IsOp("(")) ++depth;
        if (Peek().IsOp(")")) --depth;
        Next();
      }
      e->FrameText = TextBetween(start, pos_);
    }
    ExpectOp(")");
    return e;
  }

  ExprPtr CaseExpr() {
    // Args holds the operand when HasCaseOperand is set, then WHEN/THEN pairs, then ELSE when
    // HasElse is set. For example, "case x when 1 then 'a' else 'b' end" gives Args {x, 1, 'a',
    // 'b'}.
    Next();
    auto e = Make(Expr::Kind::Case);
    if (!Peek().IsWord("when")) {
      e->HasCaseOperand = true;
      e->Args.push_back(Expression());
    }
    // At least one WHEN is required, with or without an operand.
    if (!Peek().IsWord("when")) Fail();
    while (Word("when")) {
      e->Args.push_back(Expression());
      ExpectWord("then");
      e->Args.push_back(Expression());
    }
    if (Word("else")) {
      e->HasElse = true;
      e->Args.push_back(Expression());
    }
    ExpectWord("end");
    return e;
  }

  // A reference to the source text, which must outlive the parser.
  const std::string& src_;
  std::vector<Token> t_;
  // Copied into each module statement, so the module keeps the setting it was created under.
  bool quotedIdentifier_ = true;
  // The index of the current token. It never goes past the last token.
  size_t pos_ = 0;
  // The token index where the latest Statement call began, nested statements included.
  size_t statementStart_ = 0;
  // True only while a CAST or CONVERT target type is read.
  bool castContext_ = false;
  // The current nesting count that DepthGuard raises and lowers.
  int depth_ = 0;
};

// Writes an expression back as canonical default text. Numbers are parenthesised, so 5 becomes
// "(5)". Strings are requoted with inner quotes doubled, so it's becomes 'it''s', and N strings
// keep their N prefix. Other literal kinds, such as NULL, become "NULL".
std::string RenderDefault(const Expr& e) {
  switch (e.K) {
    case Expr::Kind::Literal:
      switch (e.LiteralKind) {
        case TokenKind::Number: return "(" + e.Text + ")";
        case TokenKind::String: {
          std::string s = "'";
          for (char c : e.Text) {
            s.push_back(c);
            if (c == '\'') s.push_back('\'');
          }
          return s + "'";
        }
        case TokenKind::NString: {
          std::string s = "N'";
          for (char c : e.Text) {
            s.push_back(c);
            if (c == '\'') s.push_back('\'');
          }
          return s + "'";
        }
        case TokenKind::Binary: return "0x" + e.Text;
        default: return "NULL";
      }
    // Parentheses from the source are dropped. Binary and number rendering add their own.
    case Expr::Kind::Paren: return RenderDefault(*e.Args[0]);
    case Expr::Kind::Unary:
      // A minus sign directly on a number is folded into one group, so -5 becomes "(-5)". Other
      // prefixes go in front of the rendered operand.
      if (e.Text == "-" && e.Args[0]->K == Expr::Kind::Literal && e.Args[0]->LiteralKind == TokenKind::Number)
        return "(-" + e.Args[0]->Text + ")";
      return e.Text + RenderDefault(*e.Args[0]);
    case Expr::Kind::Function: {
      std::string s = e.Text + "(";
      // Arguments are joined with commas and no spaces. For example, dateadd(day, 1, getdate())
      // becomes "dateadd(day,(1),getdate())".
      for (size_t k = 0; k < e.Args.size(); ++k) {
        if (k) s += ",";
        const Expr& a = *e.Args[k];
        // Date part names are written bare.
        if (k == 0 && a.K == Expr::Kind::Literal && a.LiteralKind == TokenKind::String &&
            (e.Text == "dateadd" || e.Text == "datediff" || e.Text == "datepart"))
          s += a.Text;
        else s += RenderDefault(a);
      }
      return s + ")";
    }
    // Each binary operation is wrapped in parentheses. For example, 1+2 becomes "((1)+(2))".
    case Expr::Kind::Binary: return "(" + RenderDefault(*e.Args[0]) + e.Text + RenderDefault(*e.Args[1]) + ")";
    case Expr::Kind::Cast:
      // Writes CONVERT([type name], expression). When TypeDeclaration contains "(", whatever it
      // writes after the bare TypeName, such as a length, is placed right after the bracketed
      // name.
      return "CONVERT([" + TypeName(*e.CastType) + "]" +
             (TypeDeclaration(*e.CastType).find('(') != std::string::npos
                  ? TypeDeclaration(*e.CastType).substr(TypeName(*e.CastType).size())
                  : std::string()) +
             "," + RenderDefault(*e.Args[0]) + ")";
    case Expr::Kind::Column: {
      std::string s;
      // Each part is bracketed and the parts are joined with dots, so dbo.t becomes "[dbo].[t]".
      for (const auto& p : e.Parts) s += (s.empty() ? "" : ".") + ("[" + p + "]");
      return s;
    }
    case Expr::Kind::SystemVariable: return "@@" + e.Text;
    // Every other kind, such as CASE, variables and subqueries, renders as "NULL".
    default: return "NULL";
  }
}

}  // namespace

// errorLine is set to 1 for lexer errors, and to the line of the parser's current token for parse
// errors. The exception is rethrown unchanged. The same quotedIdentifier setting goes to both the
// lexer and the parser, so ModuleStmt records it.
std::vector<StatementPtr> ParseBatch(const std::string& sql, int& errorLine, bool quotedIdentifier) {
  errorLine = 1;
  std::vector<Token> tokens;
  try {
    tokens = Tokenize(sql, quotedIdentifier);
  } catch (const SqlError&) {
    errorLine = 1;
    throw;
  }
  Parser p(sql, std::move(tokens), quotedIdentifier);
  try {
    return p.Batch();
  } catch (const SqlError&) {
    errorLine = p.LastLine();
    throw;
  }
}

// Tokenizes with QUOTED_IDENTIFIER on. The text must hold nothing but parameter declarations, or
// ParameterList fails.
std::vector<Variable> ParseParameterDeclarations(const std::string& text) {
  Parser p(text, Tokenize(text));
  return p.ParameterList();
}

// The whole text must be one expression.
ExprPtr ParseExpression(const std::string& sql) {
  Parser p(sql, Tokenize(sql));
  return p.WholeExpression();
}

// All outer parentheses are removed, then exactly one pair is added. So "0", "(0)" and "((0))" all
// become "((0))".
std::string DefaultDefinitionText(const Expr& e) {
  const Expr* x = &e;
  while (x->K == Expr::Kind::Paren) x = x->Args[0].get();
  return "(" + RenderDefault(*x) + ")";
}

}  // namespace tds
