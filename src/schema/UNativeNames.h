// Names of the objects a native-style table creation makes, after PostgreSQL's conventions: lower
// case, every character other than a letter, a digit or "_" made "_", at most 63 bytes (PostgreSQL
// would cut a longer name itself, and two cut names could meet), so that the name works unquoted
// (select customerid from customers). Characters outside ASCII are kept as they are, as PostgreSQL
// keeps them in unquoted names. Names that meet in one namespace get a number.
#pragma once

#include <string>
#include <vector>

constexpr int NativeNameMaxBytes = 63;

// The native form of a table, column or schema name.
std::string NativeName(const std::string& name);
// The text cut to at most `bytes` bytes, at a character boundary.
std::string CutNameBytes(const std::string& text, size_t bytes);

// The names already taken in one namespace: the columns of a table, the tables and indexes of a
// schema, the constraints of a table. Names compare exactly (native names are lower case).
class TNativeNameSet {
 public:
  void Add(const std::string& name) { FNames.push_back(name); }
  bool Contains(const std::string& name) const;
  // The name, or when it is taken the name with "_2", "_3", ... (cut to fit); taken afterwards.
  std::string Take(const std::string& name);
  // base + "_" + label as PostgreSQL names an index or constraint (customers_code_key); when that
  // is taken a number follows the label (customers_code_key1). base is cut so that the whole
  // fits; taken afterwards.
  std::string TakeLabelled(const std::string& base, const std::string& label);

 private:
  std::vector<std::string> FNames;
};

// The name PostgreSQL's conventions give an index or constraint over columns of a table:
// table + "_" + the columns joined by "_" (customers_country_city), before its label.
std::string NativeObjectBase(const std::string& table, const std::vector<std::string>& columns);
