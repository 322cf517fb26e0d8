// The program's help: HTML pages shipped with the program (beside it, or installed), opened in the
// desktop's browser; and the program's own files (the exception log) handed to the desktop the
// same way. Both say so when there is nothing to open.
#pragma once

#include <QString>
#include <string>

class QWidget;

// The help pages' folder (platform/UProgramFiles.h: beside the program, or installed under
// share/quillmoor).
QString HelpFolder();
// The topic of a logon panel's help: the provider name lower-cased, "sql server" replaced by
// "mssql", followed by "_logon.html" ("mssql_logon.html", "postgresql_logon.html").
std::string LogonHelpTopic(const std::string& providerName);
// Opens a page given relative to the help folder ("index.html", "logon/mssql_logon.html") in
// the browser. A page that is not there, or that could not be handed to the browser, is said in
// an error box over parent; the answer is false then.
bool OpenHelpPage(QWidget* parent, const std::string& page);

// Opens a file of the program's own (a log) with the desktop's program for it. A file that has
// not been written yet is said in a message naming it (with `missing`, what its absence means),
// a file that could not be handed on in an error box; the answer is false then.
bool OpenLocalFile(QWidget* parent, const std::string& fileName, const std::string& missing);
