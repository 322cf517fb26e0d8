// The session object factory of the database-to-database program: the four session kinds (".uld"
// table to table, ".ulq" query to table, ".uls" similar tables to one table, ".ula" tables to
// tables), their file settings, and the option, page and controller classes of database sources
// and destinations.
#pragma once

#include "engine/UConvertSessionObjectFactory.h"

class TDBToDBSessionObjectFactory : public TConvertSessionObjectFactory {
 public:
  TDBToDBSessionObjectFactory();

  void RegisterExtensions() override;
  void RegisterSessionFileSettings() override;
  void RegisterForms() override {}
  void RegisterClasses() override;
  std::string WizardDlgClassName(const std::string& itemType,
                                 const std::string& pageType) const override;
  // TTableItemMapSourceColumnOptions for "TableSet"; otherwise raises
  // "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: <type>".
  std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
      const std::string& sourceType) override;
  std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
      const std::string& destType) override;
  // The names of the table map's controller classes, with the same rule and texts.
  std::string ItemMapSourceColumnControllerClassName(const std::string& sourceType) const;
  std::string ItemMapDestColumnControllerClassName(const std::string& destType) const;
  std::string ItemMapFiledsConfigColumnControllerClassName(const std::string& destType) const;
  std::string FieldMapControllerClassName(const TConvertTypeOptions& types) const override;
  bool ShowsNullIfColumn() const override { return false; }

  // Makes the option classes known to the class registry (done once).
  static void RegisterOptionClasses();
};
