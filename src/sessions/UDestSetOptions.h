// The destinations of a session: one table, or a schema that receives as many tables as there are
// source tables. The current item's names live in the single inner destination options object.
#pragma once

#include <memory>
#include <string>

#include "sessions/UDataConvertModel.h"

class TOptionObjectFactory;
class TDestOptions;
class TDestSetContainOptions;

// The destination item an item map hands to a destination set: its name (the second field is not
// used by database destinations).
struct TReferableItems {
  std::string Name;
  std::string Reference;
};

class TDestSetOptions : public TDataConvertModel {
 public:
  // The inner destination options are made by the factory for the item type ("Table").
  TDestSetOptions(TOptionObjectFactory& factory, const std::string& destType);
  ~TDestSetOptions() override;

  // Makes the item the current destination.
  virtual void ApplyItem(const TReferableItems& item) = 0;
  virtual std::string DescribeDestSet() const = 0;

  TDestOptions& Dest() { return *DestOptions; }

  std::string DestType;
  std::unique_ptr<TDestOptions> DestOptions;
};

// A single destination: everything is the inner destination options'.
class T1ItemDestSetOptions : public TDestSetOptions {
 public:
  using TDestSetOptions::TDestSetOptions;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // Loads the destination and refreshes it from the target database.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string Describe() const override;
  std::string ClassName() const override { return "T1ItemDestSetOptions"; }

  void ApplyItem(const TReferableItems&) override {}
  std::string DescribeDestSet() const override;
};

// A destination schema: persisted through its container ("DestSchema", "LoadType").
class TNItemDestSetOptions : public TDestSetOptions {
 public:
  TNItemDestSetOptions(TOptionObjectFactory& factory, const std::string& itemType);
  ~TNItemDestSetOptions() override;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  void AfterLoad() override;
  std::string Describe() const override;
  std::string ClassName() const override { return "TNItemDestSetOptions"; }

  // The container configures the destination for the item, which is then refreshed.
  void ApplyItem(const TReferableItems& item) override;
  std::string DescribeDestSet() const override;

  std::unique_ptr<TDestSetContainOptions> ContainOptions;
};
