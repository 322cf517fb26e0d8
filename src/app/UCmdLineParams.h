// The parameters of the command line, in one table that the help text, the check of a command
// line and the bash completion script all read: a new parameter is one line of the table.
#pragma once

#include <string>
#include <vector>

enum class TParamGroup { Action, Run, SqlServerLogon, PostgresLogon, ShortLogon };

// What a value may be: any text, or one of the words of Choices ("0|1").
struct TCmdLineParam {
  const char* Name;
  const char* Value;  // the placeholder the help shows ("FILE", "0|1")
  TParamGroup Group;
  const char* Help;
  const char* Choices = nullptr;  // "|"-separated words the value must be one of (any case)
};

// Every parameter, in the order the help lists them.
const std::vector<TCmdLineParam>& CmdLineParams();
// The parameter of a name (letter case ignored), or nullptr.
const TCmdLineParam* FindCmdLineParam(const std::string& name);
// The known name closest to an unknown one when it is close enough to be a slip of the keyboard
// ("sesion" gives "session"); empty otherwise.
std::string NearestParamName(const std::string& name);
// Empty when the value suits the parameter, else why it does not.
std::string CheckParamValue(const TCmdLineParam& param, const std::string& value);
// Whether a value of a yes/no parameter means yes ("1", "true", "yes", "on").
bool IsYesValue(const std::string& value);

// The arguments that ask for the help or the version instead of a run.
bool IsHelpArgument(const std::string& argument, bool first);
bool IsVersionArgument(const std::string& argument);

// The help text: usage, every parameter by group, two examples, the environment, the exit codes,
// and where the help pages are.
std::string UsageText(const std::string& programName);
// "quillmoor " + the program version.
std::string VersionText(const std::string& programName);
// A bash completion script that completes the parameter names (and "=" after them).
std::string BashCompletionScript(const std::string& programName);
