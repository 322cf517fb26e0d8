// The style of the tables the program creates in PostgreSQL. "classic": the type map and naming
// rules the program always had (the default). "native": PostgreSQL's own conventions (lower-case
// names, exact types, NOT NULL as the source says, identity columns, translated defaults, indexes
// with sort order, INCLUDE and filter, foreign keys after the load).
// Where the style comes from, strongest first: "table_style=" on the command line (one run), the
// key "TableStyle" of a tables-to-tables session, "TableStyle" of section "DBImport" in config.ini.
#pragma once

#include <optional>
#include <string>

enum class TTableStyle { Classic, Native };

// "classic" or "native".
std::string TableStyleName(TTableStyle style);
// A style's name in any letter case, blanks around it ignored; nullopt for anything else.
std::optional<TTableStyle> ParseTableStyle(const std::string& text);

class TTableStyleSetting {
 public:
  // The command-line override when there is one, else config.ini's value, else classic. The
  // settings file is read once, on first use; a value that names no style counts as classic.
  static TTableStyle Default();
  // The style of a session whose "TableStyle" key holds the text (empty when it has none).
  static TTableStyle ForSession(const std::string& sessionValue);
  // Reads the settings file again.
  static void Load();
  // Sets the style for this process (the command line's "table_style="); an empty text removes the
  // override. Raises EQuillmoorError for a text that names no style.
  static void Override(const std::string& style);
};
