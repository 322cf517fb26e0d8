// Registrations of the database-to-database session kinds.
#include "engine/UDBToDBSessionObjectFactory.h"

#include <mutex>

#include "database/UClassRegistry.h"
#include "platform/UPlatformError.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UItemMapColumnOptions.h"
#include "sessions/UQuerySourceOptions.h"
#include "sessions/USourceSetChoiceOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"

// Registers the option classes before Initialize runs, so they are already known to the class
// registry by then.
TDBToDBSessionObjectFactory::TDBToDBSessionObjectFactory() {
  RegisterOptionClasses();
  Initialize();
}

void TDBToDBSessionObjectFactory::RegisterOptionClasses() {
  // A function-local once_flag with call_once runs the registrations a single time per process,
  // however many factories are built. A thread that arrives while the first call is still running
  // waits for it to finish.
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TClassRegistry;
    // Each registration binds a concrete options class to the base class it stands in for, under a
    // qualified name. For example, TTableSourceOptions is registered as a TSourceOptions.
    R::RegisterClass<TSourceOptions, TTableSourceOptions>(QualifiedClassName("TableSourceOptions"));
    R::RegisterClass<TSourceOptions, TQuerySourceOptions>(QualifiedClassName("QuerySourceOptions"));
    R::RegisterClass<TSourceSetChoiceOptions, TSchemaChoiceOptions>(
        QualifiedClassName("SchemaChoiceOptions"));
    R::RegisterClass<TDestOptions, TTableDestOptions>(QualifiedClassName("TableDestOptions"));
    R::RegisterClass<TDestSetContainOptions, TSchemaContainOptions>(
        QualifiedClassName("SchemaContainOptions"));
  });
}

// Each file extension is mapped to the session kind that a file with that extension opens.
void TDBToDBSessionObjectFactory::RegisterExtensions() {
  FExtensions.Add(".uld", "TableToTable");
  FExtensions.Add(".ulq", "QueryToTable");
  FExtensions.Add(".uls", "TableSetToTable");
  FExtensions.Add(".ula", "TableSetToTableSet");
}

// Settings are stored by ConvertType, so a later built-in setting with the same ConvertType
// replaces an earlier one.
void TDBToDBSessionObjectFactory::RegisterSessionFileSettings() {
  for (const TSessionFileSetting& setting : BuiltInSessionFileSettings())
    FSessionFileSettings[setting.ConvertType] = setting;
}

void TDBToDBSessionObjectFactory::RegisterClasses() {
  // The fields point at string literals held in static arrays, so the pointers stay valid for as
  // long as the program runs.
  struct TEntry {
    const char* Type;
    const char* Category;
    const char* ClassName;
  };
  // Each source type gets a UI package, an options class and a controller. The "_Origin" types
  // share their options classes with the plain types but differ in the other two. For example,
  // Table_Origin uses TableSourceUIPackage and TableSourceController, while Table uses
  // ShowDataSourceUIPackage and ShowDataSourceController.
  static const TEntry sources[] = {
      {"Table_Origin", "SourceUIPackage", "TableSourceUIPackage"},
      {"Query_Origin", "SourceUIPackage", "QuerySourceUIPackage"},
      {"Table", "SourceUIPackage", "ShowDataSourceUIPackage"},
      {"Query", "SourceUIPackage", "ShowDataSourceUIPackage"},
      {"Table_Origin", "SourceOptions", "TableSourceOptions"},
      {"Query_Origin", "SourceOptions", "QuerySourceOptions"},
      {"Table", "SourceOptions", "TableSourceOptions"},
      {"Query", "SourceOptions", "QuerySourceOptions"},
      {"Table_Origin", "SourceController", "TableSourceController"},
      {"Query_Origin", "SourceController", "QuerySourceController"},
      {"Table", "SourceController", "ShowDataSourceController"},
      {"Query", "SourceController", "ShowDataSourceController"},
      {"Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage"},
      {"Table", "SourceSetChoiceOptions", "SchemaChoiceOptions"},
      {"Table", "SourceSetChoiceController", "SchemaChoiceController"},
  };
  // The entries are registered in the order they appear in the table.
  for (const TEntry& e : sources) RegisterSourceClass(e.Type, e.Category, e.ClassName);
  static const TEntry dests[] = {
      {"Table", "DestUIPackage", "TableDestUIPackage"},
      {"Table", "DestOptions", "TableDestOptions"},
      {"Table", "DestController", "TableDestController"},
      {"Table", "DestSetContainUIPackage", "SchemaContainUIPackage"},
      {"Table", "DestSetContainOptions", "SchemaContainOptions"},
      {"Table", "DestSetContainController", "SchemaContainController"},
  };
  for (const TEntry& e : dests) RegisterDestClass(e.Type, e.Category, e.ClassName);
}

// Only these exact item and page pairs are answered here, compared case-sensitively. Any other
// pair, such as page "Dest" with item "Query", is passed to the base factory.
std::string TDBToDBSessionObjectFactory::WizardDlgClassName(const std::string& itemType,
                                                            const std::string& pageType) const {
  if (pageType == "Source" && itemType == "Table") return "TOpenTableDlg";
  if (pageType == "Source" && itemType == "Query") return "TOpenQueryDlg";
  if (pageType == "SourceSet" && itemType == "TableSet") return "TSelectSourceDBSchemaDlg";
  if (pageType == "Dest" && itemType == "Table") return "TSetTableDlg";
  if (pageType == "DestSet" && itemType == "TableSet") return "TSelectDestDBSchemaDlg";
  return TConvertSessionObjectFactory::WizardDlgClassName(itemType, pageType);
}

namespace {

// Any type other than exactly "TableSet" throws. For example, type "Table" with operation
// "NewItemMapSourceColumnOptions" and side "SourceType" raises
// "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table".
void RequireTableSet(const std::string& type, const char* operation, const char* side) {
  if (type != "TableSet")
    throw EQuillmoorError(std::string("TDBToDBSessionObjectFactory.") + operation + " Error " +
                          side + ": " + type);
}

}  // namespace

// Each call returns a new, caller-owned options object, but only after the type check has passed.
std::unique_ptr<TItemMapSourceColumnOptions>
TDBToDBSessionObjectFactory::NewItemMapSourceColumnOptions(const std::string& sourceType) {
  RequireTableSet(sourceType, "NewItemMapSourceColumnOptions", "SourceType");
  return std::make_unique<TTableItemMapSourceColumnOptions>();
}

std::unique_ptr<TItemMapDestColumnOptions> TDBToDBSessionObjectFactory::NewItemMapDestColumnOptions(
    const std::string& destType) {
  RequireTableSet(destType, "NewItemMapDestColumnOptions", "DestType");
  return std::make_unique<TTableItemMapDestColumnOptions>();
}

std::string TDBToDBSessionObjectFactory::ItemMapSourceColumnControllerClassName(
    const std::string& sourceType) const {
  // The error text names the operation NewItemMapSourceColumnController, not the name of this
  // method. A caller matching on that text depends on it.
  RequireTableSet(sourceType, "NewItemMapSourceColumnController", "SourceType");
  return "TTableItemMapSourceColumnController";
}

std::string TDBToDBSessionObjectFactory::ItemMapDestColumnControllerClassName(
    const std::string& destType) const {
  RequireTableSet(destType, "NewItemMapDestColumnController", "DestType");
  return "TTableItemMapDestColumnController";
}

std::string TDBToDBSessionObjectFactory::ItemMapFiledsConfigColumnControllerClassName(
    const std::string& destType) const {
  RequireTableSet(destType, "NewItemMapFiledsConfigColumnController", "DestType");
  return "TTableItemMapFiledsConfigColumnController";
}

std::string TDBToDBSessionObjectFactory::FieldMapControllerClassName(
    const TConvertTypeOptions& types) const {
  // Only the destination type decides the controller here; the source type is not looked at. Every
  // destination other than "Table" gets the base factory's answer.
  if (types.DestType == "Table") return "TTableFieldMapController";
  return TConvertSessionObjectFactory::FieldMapControllerClassName(types);
}
