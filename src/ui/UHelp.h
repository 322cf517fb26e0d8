// The program's help: HTML pages shipped in the "help" folder next to the program, opened in the
// desktop's browser.
#pragma once

#include <QString>
#include <string>

// QUILLMOOR_HELP_DIR when set, else the "help" folder beside the program file.
QString HelpFolder();
// The topic of a logon panel's help: the provider name lower-cased, "sql server" replaced by
// "mssql", followed by "_logon.html" ("mssql_logon.html", "postgresql_logon.html").
std::string LogonHelpTopic(const std::string& providerName);
// Opens a page given relative to the help folder ("index.html", "logon/mssql_logon.html");
// false when it could not be handed to the browser.
bool OpenHelpPage(const std::string& page);
