// The general session object factory.
#include "engine/UConvertSessionObjectFactory.h"

#include "database/UClassRegistry.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UOutputer.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapColumnOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSetChoiceOptions.h"
#include "sessions/USourceSetOptions.h"

namespace {

// The factory that SessionObjectFactory returns. Only PublishSessionObjectFactory sets it, and
// only the destructor of the factory it points at clears it, so it is null until a factory is
// published.
TConvertSessionObjectFactory* CurrentFactory = nullptr;

// The extension of a file name with its dot, or empty.
std::string ExtensionOf(const std::string& fileName) {
  // Only a dot after the last slash counts. For "dir.v2/name" the dot at 3 comes before the slash
  // at 6, so the result is empty; "a/b.ext" gives ".ext", and a name ending in a dot gives ".".
  // With no slash at all, slash is npos and only the dot test applies.
  size_t slash = fileName.find_last_of('/');
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot);
}

// Csv and Tsv are looked up under the class registrations of Txt; any other type is its own key,
// e.g. "Json" stays "Json".
std::string FileTypeKey(const std::string& type) {
  return type == "Csv" || type == "Tsv" ? "Txt" : type;
}

// A class of the registry category for a type, created by its qualified name.
template <class TBase>
std::unique_ptr<TBase> CreateRegistered(const std::string& className, const char* baseName) {
  // The registry is asked for the qualified form, so "TxtSourceOptions" is created as
  // "UTxtSourceOptions.TTxtSourceOptions", with the base class name passed beside it.
  return TClassRegistry::CreateByName<TBase>(
      TConvertSessionObjectFactory::QualifiedClassName(className), baseName);
}

}  // namespace

// Null until a factory is published, and again after the published factory is destroyed.
TConvertSessionObjectFactory* SessionObjectFactory() { return CurrentFactory; }

void PublishSessionObjectFactory(TConvertSessionObjectFactory* factory) {
  // Stores the raw pointer without taking ownership; a later call replaces it.
  CurrentFactory = factory;
}

TConvertSessionObjectFactory::TConvertSessionObjectFactory() = default;

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() {
  // Clears the published pointer only if it still points here, so destroying an unpublished
  // factory leaves another published one in place.
  if (CurrentFactory == this) CurrentFactory = nullptr;
}

// Each registry is emptied right before its hook fills it, so a second call rebuilds the
// registries instead of adding to them. RegisterClasses fills both class maps, so both are emptied
// before it.
void TConvertSessionObjectFactory::Initialize() {
  FExtensions.Clear();
  RegisterExtensions();
  FSessionFileSettings.clear();
  RegisterSessionFileSettings();
  FForms.clear();
  RegisterForms();
  FSourceClasses.clear();
  FDestClasses.clear();
  RegisterClasses();
}

// For "TxtSourceOptions" this yields "UTxtSourceOptions.TTxtSourceOptions".
std::string TConvertSessionObjectFactory::QualifiedClassName(const std::string& name) {
  return "U" + name + ".T" + name;
}

// Each registered name is compared with ==, so ".ABC" does not match a registered ".abc". A name
// without an extension is never a session file, and the registered type is not consulted.
bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
  std::string extension = ExtensionOf(fileName);
  if (extension.empty()) return false;
  for (const auto& [registered, type] : FExtensions)
    if (registered == extension) return true;
  return false;
}

// LoadSession passes the extension here with its dot, as ExtensionOf returns it.
std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& extension) const {
  return FExtensions.Value(extension);
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(
    const std::string& convertType) const {
  // An unregistered convert type gets a default-constructed setting rather than an error, so
  // NewSession always has one to apply.
  auto it = FSessionFileSettings.find(convertType);
  return it != FSessionFileSettings.end() ? it->second : TSessionFileSetting{};
}

// An exact, case-sensitive match against eight fixed names: "csv" is not a file type.
bool TConvertSessionObjectFactory::IsFileType(const std::string& type) {
  for (const char* fileType : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
    if (type == fileType) return true;
  return false;
}

// Any set type other than the two named, including an unknown one, counts its items as files.
std::string TConvertSessionObjectFactory::GetItemsWord(const std::string& setType) {
  if (setType == "TableSet") return "tables";
  if (setType == "MongoCollectionSet") return "collections";
  return "files";
}

void TConvertSessionObjectFactory::RegisterSourceClass(const std::string& type,
                                                       const std::string& category,
                                                       const std::string& className) {
  // The category's list is created on first use by operator[]; within it the type is paired with
  // the class name.
  FSourceClasses[category].SetValue(type, className);
}

void TConvertSessionObjectFactory::RegisterDestClass(const std::string& type,
                                                     const std::string& category,
                                                     const std::string& className) {
  FDestClasses[category].SetValue(type, className);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& type,
                                                             const std::string& category) const {
  // There are two distinct failures. An unknown category raises the "TryGetValue False" text; a
  // known category without the type, or with an empty class name, raises "Result Empty". Both
  // texts carry the type as given, before the Csv/Tsv mapping.
  auto it = FSourceClasses.find(category);
  if (it == FSourceClasses.end())
    throw EQuillmoorError(
        "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error "
        "SourceType/ClassType: " +
        type + "/" + category);
  // For example, type "Csv" in category "SourceOptions" reads the "Txt" entry.
  std::string className = it->second.Value(FileTypeKey(type));
  if (className.empty())
    throw EQuillmoorError(
        "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
        "SourceType/ClassType: " +
        type + "/" + category);
  return className;
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& type,
                                                           const std::string& category) const {
  // The same two-step look-up and the same two errors as GetSourceTypeClass, over the destination
  // registry.
  auto it = FDestClasses.find(category);
  if (it == FDestClasses.end())
    throw EQuillmoorError(
        "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
        "DestType/ClassType: " +
        type + "/" + category);
  std::string className = it->second.Value(FileTypeKey(type));
  if (className.empty())
    throw EQuillmoorError(
        "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error "
        "DestType/ClassType: " +
        type + "/" + category);
  return className;
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string& sourceType) {
  // The category string must equal the one given to RegisterSourceClass. A missing entry raises in
  // GetSourceTypeClass before any object is created.
  return CreateRegistered<TSourceOptions>(GetSourceTypeClass(sourceType, "SourceOptions"),
                                          "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& itemType) {
  return CreateRegistered<TSourceSetChoiceOptions>(
      GetSourceTypeClass(itemType, "SourceSetChoiceOptions"), "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(
    const std::string& destType) {
  return CreateRegistered<TDestOptions>(GetDestTypeClass(destType, "DestOptions"), "TDestOptions");
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& itemType) {
  return CreateRegistered<TDestSetContainOptions>(
      GetDestTypeClass(itemType, "DestSetContainOptions"), "TDestSetContainOptions");
}

// Marked noreturn, so the shape dispatchers below can end with a call to it and need no return
// after it.
void TConvertSessionObjectFactory::ShapeError(const std::string& operation,
                                              const TConvertTypeOptions& types) const {
  throw EQuillmoorError("TConvertSessionObjectFactory." + operation +
                        " Error ConvertTypeOptions: " + types.DescribeTypes());
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& types) {
  // A 1-to-1 session keeps the whole source type. For N-to-1 and N-to-N, ItemTypeOf reduces the
  // set type to its item type, and the shape name tells TNItemSourceSetOptions which shape it
  // serves.
  if (types.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(*this, types.SourceType);
  std::string itemType = TConvertTypeOptions::ItemTypeOf(types.SourceType);
  if (types.IsNTo1())
    return std::make_unique<TNItemSourceSetOptions>(*this, itemType, "SetTypeNTo1");
  if (types.IsNToN())
    return std::make_unique<TNItemSourceSetOptions>(*this, itemType, "SetTypeNToN");
  // Reached only when none of the three shape tests holds.
  ShapeError("NewSourceSetOptions", types);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& types) {
  // N-to-1 writes into a single destination, so it shares the one-item destination options with
  // 1-to-1. Only N-to-N reduces the destination type to its item type.
  if (types.Is1To1() || types.IsNTo1())
    return std::make_unique<T1ItemDestSetOptions>(*this, types.DestType);
  if (types.IsNToN())
    return std::make_unique<TNItemDestSetOptions>(*this,
                                                  TConvertTypeOptions::ItemTypeOf(types.DestType));
  ShapeError("NewDestSetOptions", types);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& types) {
  // Only the N-to-N map is built with the factory and the types.
  if (types.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
  if (types.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
  if (types.IsNToN()) return std::make_unique<TNToNItemMapOptions>(*this, types);
  ShapeError("NewItemMapOptions", types);
}

std::string TConvertSessionObjectFactory::SourceSetControllerClassName(
    const TConvertTypeOptions& types) const {
  // The error names the operation NewSourceSetController rather than this method, and the same
  // holds for the name methods that follow.
  if (types.Is1To1()) return "T1ItemSourceSetController";
  if (types.IsNTo1() || types.IsNToN()) return "TNItemSourceSetController";
  ShapeError("NewSourceSetController", types);
}

std::string TConvertSessionObjectFactory::DestSetControllerClassName(
    const TConvertTypeOptions& types) const {
  if (types.Is1To1() || types.IsNTo1()) return "T1ItemDestSetController";
  if (types.IsNToN()) return "TNItemDestSetController";
  ShapeError("NewDestSetController", types);
}

std::string TConvertSessionObjectFactory::ExecuteUIPackageClassName(
    const TConvertTypeOptions& types) const {
  if (types.Is1To1()) return "TConvertExecuteUIPackage";
  if (types.IsNTo1() || types.IsNToN()) return "TNItemConvertExecuteUIPackage";
  ShapeError("NewExecuteUIPackage", types);
}

std::string TConvertSessionObjectFactory::ExcuteControllerClassName(
    const TConvertTypeOptions& types) const {
  if (types.Is1To1()) return "TConvertSessionExecuteController";
  if (types.IsNTo1() || types.IsNToN()) return "TNItemConvertSessionExecuteController";
  ShapeError("NewExcuteController", types);
}

std::string TConvertSessionObjectFactory::ItemMapUIPackageClassName(
    const TConvertTypeOptions& types) const {
  if (types.Is1To1() || types.IsNTo1()) return "TNullItemMapUIPackage";
  if (types.IsNToN()) return "TItemMapUIPackage";
  ShapeError("NewItemMapUIPackage", types);
}

std::string TConvertSessionObjectFactory::ItemMapControllerClassName(
    const TConvertTypeOptions& types) const {
  // Unlike its neighbours, an unmatched shape gives an empty name instead of raising, so a caller
  // has to test for it.
  if (types.Is1To1() || types.IsNTo1()) return "TNullItemMapController";
  if (types.IsNToN()) return "TNToNItemMapController";
  return {};
}

std::string TConvertSessionObjectFactory::FieldMapControllerClassName(
    const TConvertTypeOptions& types) const {
  // Only the destination type is tested. Every destination other than these two set types raises,
  // including a single table in a 1-to-1 session, so supporting those needs an override.
  if (types.DestType == "TableSet" || types.DestType == "MongoCollectionSet")
    return "TNullFieldMapController";
  ShapeError("NewFieldMapController", types);
}

std::string TConvertSessionObjectFactory::WizardDlgClassName(const std::string& itemType,
                                                             const std::string& pageType) const {
  // ("Table", "Summary") gives TPreviewSummaryDlg and any other item type gives TSimpleSummaryDlg;
  // on the Convert page, set types get TOutputAllDlg. Any other page name raises.
  if (pageType == "Summary")
    return itemType == "Table" ? "TPreviewSummaryDlg" : "TSimpleSummaryDlg";
  if (pageType == "Convert")
    return TConvertTypeOptions::IsSetType(itemType) ? "TOutputAllDlg" : "TOutputDlg";
  throw EQuillmoorError("Error ItemType/DlgType: " + itemType + "/" + pageType);
}

std::unique_ptr<TConvertSessionExecutor> TConvertSessionObjectFactory::NewSessionExecutor() {
  return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TLogConvertOutputer> TConvertSessionObjectFactory::NewLogOutputer(
    const std::string& logFile) {
  auto outputer = std::make_unique<TLogConvertOutputer>();
  // The log file name is set before the outputer is handed back, so it is never returned without
  // one.
  outputer->SetLogFileName(logFile);
  return outputer;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> types) {
  // Copied before the move, because types no longer holds the options once they are moved into the
  // session.
  std::string convertType = types->ConvertType;
  auto session = std::make_unique<TConvertSession>(std::move(types), *this);
  // Applies the record registered for the convert type, or the default one when there is none.
  session->ApplyFileSetting(GetSessionFileSetting(convertType));
  return session;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(
    const std::string& fileName) {
  // The file's own session section decides the kind. Only when CreateFromFile returns null is the
  // kind taken from the extension, e.g. "run.ext" is looked up as ".ext".
  std::unique_ptr<TConvertTypeOptions> types = TConvertTypeOptions::CreateFromFile(fileName);
  if (!types)
    types = TConvertTypeOptions::CreateFromConvertType(GetConvertTypeByExt(ExtensionOf(fileName)));
  std::unique_ptr<TConvertSession> session = NewSession(std::move(types));
  // The file's contents are read only after NewSession has applied the kind's file settings.
  session->LoadFromFile(fileName);
  return session;
}
