// The conversion session: the unit the user saves, loads and runs. It owns six option objects
// (kind, sources, destinations, item map, row selection, error limit and log file), saved in this
// order into one section of the session file, and the one conversion item object that the
// executor runs for every item after the session configured it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/UTaskSession.h"

class TConvertItem;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataConvertModel;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TSchemaRun;

class TConvertSession : public TTaskSession {
 public:
  // The factory makes the set and item-map options that fit the kind.
  TConvertSession(std::unique_ptr<TConvertTypeOptions> types,
                  TConvertSessionObjectFactory& factory);
  ~TConvertSession() override;

  // Every option object writes its keys into the session section (no backup, no recent entry).
  void SaveContent(const std::string& fileName) override;
  // Every option object reads its keys and at once refreshes itself against the databases.
  void LoadFromFile(const std::string& fileName) override;
  bool SameAs(TTaskSession& other) override;
  bool IsBlank() override;
  std::unique_ptr<TTaskSession> Clone() override;
  // "From : " + the sources + CR LF + "To : " + the current destination.
  std::string Describe() override;

  virtual int ItemCount();
  // Selects item i and configures the item object for it.
  virtual void ConfigOne(int index);
  virtual bool NeedConvert();
  virtual void AfterConvertOne(int index);
  // Names of the current item's source and destination.
  virtual std::string DescribeSource();
  virtual std::string SourceName();
  virtual std::string TargetName();
  // Hands the source set the names of the items that succeeded.
  virtual void SetSucceededItems(const std::vector<std::string>& names);
  // The session's source type ("Table", "Query", "TableSet").
  virtual std::string SourceType() const;
  // The run the items belong to (not owned), for the kinds that create tables.
  virtual void SetSchemaRun(TSchemaRun* run);
  virtual TConvertItem* Item() { return FItem.get(); }
  // Item i's source ("schema.table"), known without configuring the item.
  virtual std::string ItemTitle(int index);
  // The destination table item i writes into, known without configuring or creating anything;
  // items with equal keys write into one table, and an empty key means every item of the session
  // writes into its one destination.
  virtual std::string ItemTargetKey(int index);
  // Whether an equal session can be made from this one's content (Clone, then LoadFromFile of
  // what SaveContent wrote): a session of a kind the factory makes.
  virtual bool CanCopy() const { return FFactory != nullptr; }

  // The option objects the session owns. The kind is always there; the other five are null in a
  // session whose subclass supplies its items itself.
  TConvertTypeOptions& ConvertTypeOptions() const { return *FConvertTypeOptions; }
  TSourceSetOptions* SourceSetOptions() const { return FSourceSetOptions; }
  TDestSetOptions* DestSetOptions() const { return FDestSetOptions; }
  TItemMapOptions* ItemMapOptions() const { return FItemMapOptions; }
  TConvertRowsSelectOptions* RowsSelectOptions() const { return FRowsSelectOptions; }
  TConvertMiscOptions* MiscOptions() const { return FMiscOptions; }
  // How many option objects are saved and loaded (six for a full session).
  int ModelCount() const { return static_cast<int>(FModels.size()); }

 protected:
  // A session whose subclass supplies its items itself: only the kind, no other option objects.
  explicit TConvertSession(std::unique_ptr<TConvertTypeOptions> types);

 private:
  TConvertSessionObjectFactory* FFactory = nullptr;  // not owned
  std::unique_ptr<TConvertItem> FItem;
  // Owns the option objects in their saving order; the typed pointers below point into it.
  std::vector<std::unique_ptr<TDataConvertModel>> FModels;
  TConvertTypeOptions* FConvertTypeOptions = nullptr;
  TSourceSetOptions* FSourceSetOptions = nullptr;
  TDestSetOptions* FDestSetOptions = nullptr;
  TItemMapOptions* FItemMapOptions = nullptr;
  TConvertRowsSelectOptions* FRowsSelectOptions = nullptr;
  TConvertMiscOptions* FMiscOptions = nullptr;
};
