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
  virtual TConvertItem* Item() { return FItem.get(); }

  std::vector<std::unique_ptr<TDataConvertModel>> Models;
  TConvertTypeOptions* ConvertTypeOptions = nullptr;
  TSourceSetOptions* SourceSetOptions = nullptr;
  TDestSetOptions* DestSetOptions = nullptr;
  TItemMapOptions* ItemMapOptions = nullptr;
  TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
  TConvertMiscOptions* MiscOptions = nullptr;

 protected:
  // A session whose subclass supplies its items itself: only the kind, no other option objects.
  explicit TConvertSession(std::unique_ptr<TConvertTypeOptions> types);

 private:
  TConvertSessionObjectFactory* FFactory = nullptr;  // not owned
  std::unique_ptr<TConvertItem> FItem;
};
