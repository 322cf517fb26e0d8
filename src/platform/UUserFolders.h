// The user's folders: application data ($XDG_CONFIG_HOME, default ~/.config) and documents
// ($XDG_DOCUMENTS_DIR, the user-dirs.dirs entry, else ~/Documents).
#pragma once

#include <string>

std::string UserHomeFolder();
// The login name of the user running the program (PostgreSQL's default user name).
std::string UserLoginName();
std::string UserAppDataFolder();    // without a trailing "/"
std::string UserDocumentsFolder();  // without a trailing "/"

// Creates a folder and its parents; raises EQuillmoorError with the message
// "Cannot create " + the folder in double quotes when that fails.
void ForceFolder(const std::string& folder);

// The application data folder of a name, created when missing, with a trailing "/".
std::string GetAppDataFolder(const std::string& name);
// The documents folder with a trailing "/" (not created).
std::string GetDocumentsFolder();
