// The parameter table and the texts made from it.
#include "app/UCmdLineParams.h"

#include <algorithm>

#include "app/UExitCodes.h"
#include "platform/UProgramFiles.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"

namespace {

// The accepted yes/no words. CheckParamValue compares them without regard to case, and IsYesValue
// reads 1, true, yes and on as yes.
constexpr const char* YesNo = "0|1|true|false|yes|no|on|off";

// Order matters here. UsageText prints a group heading each time the group changes, so a group's
// entries must stay together, and both lookups return the first match. Entries without a fifth
// element leave Choices at its default; where that is null, CheckParamValue takes any value.
const std::vector<TCmdLineParam> Params = {
    {"migrate", "SCHEMAS", TParamGroup::Action,
     "copy whole schemas, tables created in the native style: \"*\" for every user schema, or "
     "a list such as \"dbo:public,sales\" (source:target; dbo goes to public, another schema to "
     "one of its own name)"},
    {"workspace", "FILE", TParamGroup::Action,
     "run every session file listed in FILE, one path a line"},
    {"session", "FILE", TParamGroup::Action,
     "run the session file (.uld, .ulq, .uls, .ula); without logon parameters its sections "
     "SourceDB and TargetDB log on (with workspace= it only serves for that)"},
    {"source_sql", "FILE", TParamGroup::Action, "run the SQL script FILE on the source database"},
    {"dest_sql", "FILE", TParamGroup::Action, "run the SQL script FILE on the target database"},
    {"sql", "FILE", TParamGroup::Action, "run the SQL script FILE on the source database"},
    {"logfile", "FILE", TParamGroup::Run,
     "write the run's log to FILE (without it the reasons of failures go to stderr only)"},
    {"verify", "0|1", TParamGroup::Run,
     "after each item compare the copy with its source: row counts and every value (default: "
     "the session's Verify key, else [DBImport] Verify of config.ini)",
     YesNo},
    {"resume", "0|1", TParamGroup::Run,
     "skip the items that ended \"Success\" in the previous run of the same session, workspace "
     "or migrate= (its state file: the log file's name + \".state\", else in "
     "$XDG_STATE_HOME/Quillmoor); the others run with their load type",
     YesNo},
    {"quiet", "0|1", TParamGroup::Run, "show no progress on the terminal", YesNo},
    {"dryrun", "0|1", TParamGroup::Run,
     "report what the run would do (the statements, the rows it would copy) and write nothing",
     YesNo},
    {"workers", "N", TParamGroup::Run,
     "run up to N tables of a tables-to-tables session or of migrate= (or N session files of a "
     "workspace) at once, each on connections of its own; tables that go into one table stay one "
     "after another (default: [DBImport] Workers of config.ini, else 1)"},
    {"table_style", "classic|native", TParamGroup::Run,
     "the style of the tables the run creates (default: the session's TableStyle, else "
     "[DBImport] TableStyle of config.ini; native for migrate=)",
     "classic|native"},
    {"if_exists", "fail|replace|recreate", TParamGroup::Run,
     "with migrate=, for tables the target has already: stop before writing anything (fail, the "
     "default), empty and load them (replace), or drop and create them again (recreate)",
     "fail|replace|recreate"},
    {"save_sessions", "FOLDER", TParamGroup::Run,
     "with migrate=, also write a session file per schema and a workspace listing them into "
     "FOLDER, to run again or edit in the windows"},
    {"mssql_server", "HOST", TParamGroup::SqlServerLogon, "SQL Server host name or address"},
    {"mssql_port", "PORT", TParamGroup::SqlServerLogon, "SQL Server port (default 1433)"},
    {"mssql_database", "NAME", TParamGroup::SqlServerLogon, "the source database"},
    {"mssql_username", "NAME", TParamGroup::SqlServerLogon, "SQL Server login name"},
    {"mssql_password", "TEXT", TParamGroup::SqlServerLogon, "its password"},
    {"mssql_password_file", "FILE", TParamGroup::SqlServerLogon, "its password, read from FILE"},
    {"mssql_auth", "server|windows", TParamGroup::SqlServerLogon,
     "SQL Server authentication (the default when a user name is given) or Windows "
     "authentication",
     "server|windows|sql server authentication|windows authentication"},
    {"postgres_server", "HOST", TParamGroup::PostgresLogon, "PostgreSQL host name or address"},
    {"postgres_port", "PORT", TParamGroup::PostgresLogon, "PostgreSQL port (default 5432)"},
    {"postgres_database", "NAME", TParamGroup::PostgresLogon, "the target database"},
    {"postgres_username", "NAME", TParamGroup::PostgresLogon, "PostgreSQL user name"},
    {"postgres_password", "TEXT", TParamGroup::PostgresLogon,
     "its password; when not given, PGPASSWORD or the password file ~/.pgpass (PGPASSFILE) "
     "give it"},
    {"postgres_password_file", "FILE", TParamGroup::PostgresLogon, "its password, read from FILE"},
    {"postgres_unicode", "true|false", TParamGroup::PostgresLogon, "the connection's Unicode flag",
     YesNo},
    {"server", "HOST", TParamGroup::ShortLogon, "host of either side"},
    {"port", "PORT", TParamGroup::ShortLogon, "port of either side"},
    {"database", "NAME", TParamGroup::ShortLogon, "database of either side"},
    {"username", "NAME", TParamGroup::ShortLogon, "user name of either side"},
    {"password", "TEXT", TParamGroup::ShortLogon, "password of either side"},
    {"auth", "server|windows", TParamGroup::ShortLogon, "as mssql_auth",
     "server|windows|sql server authentication|windows authentication"},
    {"unicode", "true|false", TParamGroup::ShortLogon, "as postgres_unicode", YesNo},
};

// Any value outside the five groups gives an empty title.
const char* GroupTitle(TParamGroup group) {
  switch (group) {
    case TParamGroup::Action:
      return "Actions (give one; when several are given, the first of this list runs):";
    case TParamGroup::Run:
      return "Run options:";
    case TParamGroup::SqlServerLogon:
      return "Logon of the source (SQL Server):";
    case TParamGroup::PostgresLogon:
      return "Logon of the target (PostgreSQL):";
    case TParamGroup::ShortLogon:
      return "Short logon forms (for either side, when its long form is not given):";
  }
  return "";
}

// Edit distance with transpositions (optimal string alignment), without regard to case.
size_t Distance(const std::string& a, const std::string& b) {
  // Both names are lowered first. d[i][j] is the distance between the first i letters of x and the
  // first j letters of y, and the first row and column count pure insertions or deletions.
  std::string x = LowerCase(a), y = LowerCase(b);
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j) {
      size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      // Takes whichever is cheapest: deletion, insertion or substitution.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbouring letters swapped cost one step, so "sesison" to "session" is 1, not the 2
      // of plain edit distance.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[x.size()][y.size()];
}

// Words of a text laid out in lines of at most width characters, later lines indented.
std::string Wrapped(const std::string& text, size_t indent, size_t width) {
  // The limit counts the indent on every line, the first included, because UsageText places the
  // first line after a column of that width. With indent 32 and width 98, a line holds 66
  // characters.
  std::string result, line;
  for (const std::string& word : SplitText(text, " ")) {
    // A line is broken only when it already holds a word, so a word longer than the room stays
    // whole on a line of its own.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      result += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return result + line;
}

}  // namespace

const std::vector<TCmdLineParam>& CmdLineParams() { return Params; }

// Searches the table in order without regard to case; an unknown name gives nullptr.
const TCmdLineParam* FindCmdLineParam(const std::string& name) {
  for (const TCmdLineParam& param : Params)
    if (SameText(param.Name, name)) return &param;
  return nullptr;
}

std::string NearestParamName(const std::string& name) {
  // A leading "--" or "-" is the habit of other programs, not a slip within the name.
  std::string bare = name;
  while (!bare.empty() && bare.front() == '-') bare.erase(0, 1);
  // The allowed distance is a third of the bare name's length, kept between 1 and 3: "port" allows
  // 1, "workrs" 2 and "mssql_server" 3.
  size_t allowed = std::max<size_t>(1, std::min<size_t>(3, bare.size() / 3));
  std::string nearest;
  // Starting above the limit means only names within it are kept. The strict comparison keeps the
  // first of equally near names in table order.
  size_t best = allowed + 1;
  for (const TCmdLineParam& param : Params) {
    size_t distance = Distance(bare, param.Name);
    if (distance < best) {
      best = distance;
      nearest = param.Name;
    }
  }
  // An empty text means no name is near enough.
  return best <= allowed ? nearest : std::string();
}

std::string CheckParamValue(const TCmdLineParam& param, const std::string& value) {
  // A parameter without choices, or an empty value, always passes. For verify=maybe the message
  // reads: the value of verify must be 0|1, not "maybe". It shows the Value text, not the full
  // list of choices.
  if (param.Choices == nullptr || value.empty()) return {};
  for (const std::string& choice : SplitText(param.Choices, "|"))
    if (SameText(choice, value)) return {};
  return std::string("the value of ") + param.Name + " must be " + param.Value + ", not \"" +
         value + "\"";
}

bool IsYesValue(const std::string& value) {
  std::string lower = LowerCase(TrimBlanks(value));
  // Blanks are trimmed and case is ignored. Anything else, including "0", "no" and the empty text,
  // counts as no.
  return lower == "1" || lower == "true" || lower == "yes" || lower == "on";
}

bool IsHelpArgument(const std::string& argument, bool first) {
  // The bare word help counts only as the first argument, while --help and -h count anywhere.
  return argument == "--help" || argument == "-h" || (first && argument == "help");
}

bool IsVersionArgument(const std::string& argument) {
  return argument == "--version" || argument == "-V";
}

std::string VersionText(const std::string& programName) { return programName + " " + QM_VERSION; }

// The text is built in order: synopsis, wrapped introduction, parameters by group, examples, exit
// codes, then files and help pages.
std::string UsageText(const std::string& programName) {
  const std::string& p = programName;
  std::string text;
  text += "Usage: " + p + " NAME=VALUE ...\n";
  text += "       " + p + " --help | --version | --bash-completion\n\n";
  text +=
      Wrapped("Without arguments " + p +
                  " opens its window. With arguments it runs without windows: it logs on to the "
                  "source database (SQL Server) and the target database (PostgreSQL), runs one "
                  "action and ends with an exit code. Names are not case-sensitive; enclose an "
                  "argument with blanks in quotes. Without logon parameters (no name that "
                  "contains \"server\" or \"database\") both sides log on with the sections "
                  "SourceDB and TargetDB of the session file.",
              0, 96) +
      "\n";
  // group and firstGroup make a heading appear before the first parameter and at every change of
  // group.
  TParamGroup group = TParamGroup::Action;
  bool firstGroup = true;
  for (const TCmdLineParam& param : Params) {
    if (firstGroup || param.Group != group) {
      group = param.Group;
      firstGroup = false;
      text += std::string("\n") + GroupTitle(group) + "\n";
    }
    std::string left = std::string("  ") + param.Name + "=" + param.Value;
    const size_t column = 32;
    // The left part is padded to column 32. When it plus two spaces would pass that column, the
    // help starts on the next line instead; "  if_exists=fail|replace|recreate" is 33 characters
    // and so breaks.
    if (left.size() + 2 > column)
      left += "\n" + std::string(column, ' ');
    else
      left += std::string(column - left.size(), ' ');
    text += left + Wrapped(param.Help, column, 98) + "\n";
  }
  text += "\nExamples:\n";
  text += "  " + p +
          " mssql_server=sqlhost mssql_database=Sales mssql_username=etl mssql_password=secret \\\n"
          "      postgres_server=pghost postgres_database=sales postgres_username=etl \\\n"
          "      migrate=* verify=1 logfile=/home/me/migration.log\n";
  text +=
      "      (logs on with the parameters, copies every user schema into tables of the native "
      "style\n      and checks every value)\n";
  text += "  " + p + " session=/home/me/orders.uld quiet=1 logfile=/home/me/orders.log\n";
  text +=
      "      (logs on with the logons stored in the session file, as the batch files the "
      "program\n      writes do, and shows no progress)\n";
  text += "\nExit codes:\n";
  // Each code is right-aligned in four characters, so 3 prints as "   3".
  for (int code : AllExitCodes()) {
    std::string number = std::to_string(code);
    text += std::string(4 - number.size(), ' ') + number + "  " + ExitCodeText(code) + "\n";
  }
  text +=
      "  When a run fails in several ways the first failure's code is kept; a difference found "
      "by\n  verification counts before the other failures of its session.\n";
  // The folder paths come from the platform helpers at the time the text is made.
  text += "\nFiles: config.ini and exception.log in " + UserAppDataFolder() +
          "/Quillmoor,\n  bad-record files in the Quillmoor folder of the documents folder.\n";
  text += "\nHelp pages: " + ProgramHelpFolder() + "/index.html\n";
  text += "See also: man " + p + "\n";
  return text;
}

std::string BashCompletionScript(const std::string& programName) {
  std::string names;
  // Every name is offered with its "=" attached, as in "migrate= workspace= ...".
  for (const TCmdLineParam& param : Params) names += std::string(param.Name) + "= ";
  // The function name is made from the program name. In the script, a word that is "=" or follows
  // one completes file names, starting from empty when the word is the "=" itself. Otherwise the
  // names, --help and --version are offered, and a single completion ending in "=" gets no
  // trailing space, so the value can be typed straight after it.
  std::string function = "_" + programName + "_parameters";
  // bash splits "name=value" at the "=" (COMP_WORDBREAKS): after it, file names are offered.
  return "# bash completion of " + programName +
         ": the parameter names, from the program's own table\n" + function +
         "() {\n"
         "  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  if [[ $current == = || $previous == = ]]; then\n"
         "    [[ $current == = ]] && current=\n"
         "    compopt -o filenames\n"
         "    COMPREPLY=($(compgen -f -- \"$current\"))\n"
         "    return\n"
         "  fi\n"
         "  COMPREPLY=($(compgen -W \"" +
         names + "--help --version\" -- \"$current\"))\n" +
         "  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
         "  return 0\n"
         "}\n"
         "complete -F " +
         function + " " + programName + "\n";
}
