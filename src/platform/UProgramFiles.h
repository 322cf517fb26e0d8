// Where the program's own files are: the running program file, and the help pages, found beside
// the program in the build tree or under share/quillmoor of the installation prefix.
#pragma once

#include <string>

// The path of the running program file (the link /proc/self/exe), "quillmoor" when unknown.
std::string RunningProgramFile();
// QUILLMOOR_HELP_DIR when set; else the "help" folder beside the program file when it is there;
// else <prefix>/share/quillmoor/help for a program in <prefix>/bin when that is there; else the
// "help" folder beside the program file. Without a trailing "/".
std::string ProgramHelpFolder();
