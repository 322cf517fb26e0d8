// The session object factory: everything that differs between the session kinds (which option
// objects, which pages and controllers, which file extension, dialog filter and recent-files list)
// is decided here. The general factory holds the registries and the decision rules by session
// shape; a program's factory fills the registries. Classes registered by name are found in the
// class registry under "U" + name + ".T" + name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/UNameValueList.h"
#include "sessions/UOptionObjectFactory.h"
#include "sessions/USessionFileSetting.h"

class TConvertSession;
class TConvertSessionExecutor;
class TConvertTypeOptions;
class TLogConvertOutputer;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetContainOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

class TConvertSessionObjectFactory : public TOptionObjectFactory {
 public:
  ~TConvertSessionObjectFactory() override;
  TConvertSessionObjectFactory(const TConvertSessionObjectFactory&) = delete;
  TConvertSessionObjectFactory& operator=(const TConvertSessionObjectFactory&) = delete;

  // The file's extension (with the dot) is one of the registered ones, letter case included.
  virtual bool IsSessionFile(const std::string& fileName) const;
  // A new session loaded from the file; the kind comes from the file's session section, else from
  // its extension. The caller owns it.
  virtual std::unique_ptr<TConvertSession> LoadSession(const std::string& fileName);
  virtual std::unique_ptr<TConvertSessionExecutor> NewSessionExecutor();
  virtual std::unique_ptr<TLogConvertOutputer> NewLogOutputer(const std::string& logFile);
  virtual void RegisterExtensions() = 0;
  virtual void RegisterSessionFileSettings() = 0;
  virtual void RegisterForms() = 0;
  virtual void RegisterClasses() = 0;
  // The class name of a wizard page window; raises "Error ItemType/DlgType: <item>/<page>" for a
  // pair without one.
  virtual std::string WizardDlgClassName(const std::string& itemType,
                                         const std::string& pageType) const;
  // The class name of the field map page's controller; the general rule raises unless the
  // destination is a set type.
  virtual std::string FieldMapControllerClassName(const TConvertTypeOptions& types) const;
  // Whether the field map grid shows the NULLIF column.
  virtual bool ShowsNullIfColumn() const { return true; }

  void RegisterSourceClass(const std::string& type, const std::string& category,
                           const std::string& className);
  void RegisterDestClass(const std::string& type, const std::string& category,
                         const std::string& className);
  // The registered class name ("Csv" and "Tsv" are looked up as "Txt"); raises
  // "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error
  // SourceType/ClassType: ..." or "... Result Empty Error ...".
  std::string GetSourceTypeClass(const std::string& type, const std::string& category) const;
  std::string GetDestTypeClass(const std::string& type, const std::string& category) const;
  // The registered record, or an empty one.
  TSessionFileSetting GetSessionFileSetting(const std::string& convertType) const;
  // Letter case ignored; empty when unknown.
  std::string GetConvertTypeByExt(const std::string& extension) const;
  static bool IsFileType(const std::string& type);
  // "tables", "collections" or "files".
  static std::string GetItemsWord(const std::string& setType);

  // A new session over the type options (it takes them), with its kind's file settings.
  std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> types);

  // The inner option objects by the registered classes; the column options are the kind's own.
  std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) override;
  std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
      const std::string& itemType) override;
  std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType) override;
  std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(
      const std::string& itemType) override;

  // By session shape; another shape raises "TConvertSessionObjectFactory.<operation> Error
  // ConvertTypeOptions: " + the types.
  std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& types);
  std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& types);
  std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& types);
  // Class names of the page packages and controllers the windows create by shape.
  std::string SourceSetControllerClassName(const TConvertTypeOptions& types) const;
  std::string DestSetControllerClassName(const TConvertTypeOptions& types) const;
  std::string ExecuteUIPackageClassName(const TConvertTypeOptions& types) const;
  std::string ExcuteControllerClassName(const TConvertTypeOptions& types) const;
  std::string ItemMapUIPackageClassName(const TConvertTypeOptions& types) const;
  // Empty for the shapes without a table map controller.
  std::string ItemMapControllerClassName(const TConvertTypeOptions& types) const;

  // "U" + name + ".T" + name.
  static std::string QualifiedClassName(const std::string& name);

  const TNameValueList& Extensions() const { return FExtensions; }

 protected:
  TConvertSessionObjectFactory();
  // Creates the registries and fills them, each right after it is made (the derived constructor
  // calls it: registrations are virtual).
  void Initialize();

  TNameValueList FExtensions;
  std::map<std::string, TSessionFileSetting> FSessionFileSettings;
  std::map<std::string, std::string> FForms;
  std::map<std::string, TNameValueList> FSourceClasses;
  std::map<std::string, TNameValueList> FDestClasses;

 private:
  [[noreturn]] void ShapeError(const std::string& operation,
                               const TConvertTypeOptions& types) const;
};

// The session object factory of the running program (published by the application object).
TConvertSessionObjectFactory* SessionObjectFactory();
void PublishSessionObjectFactory(TConvertSessionObjectFactory* factory);
