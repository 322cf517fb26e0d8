// The sources of a session: one source (table or query), or a list of chosen source tables of
// which one at a time is the current item. The current item's names live in the single inner
// source options object, which the conversion item reads from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sessions/UDataConvertModel.h"

class TOptionObjectFactory;
class TSourceOptions;
class TSourceSetChoiceOptions;

class TSourceSetOptions : public TDataConvertModel {
 public:
  // The inner source options are made by the factory for the item type ("Table", "Query").
  TSourceSetOptions(TOptionObjectFactory& factory, const std::string& sourceType);
  ~TSourceSetOptions() override;

  // Receives the names of the items that converted successfully; nothing in this program.
  virtual void SetSucceededItems(const std::vector<std::string>& names) {}
  // Makes item index the current source.
  virtual void SelectItem(int index) = 0;
  virtual int GetItemCount() const = 0;
  virtual std::string DescribeSourceSet() const = 0;

  TSourceOptions& Source() { return *SourceOptions; }

  std::string SourceType;
  std::unique_ptr<TSourceOptions> SourceOptions;
};

// A single source: everything is the inner source options'.
class T1ItemSourceSetOptions : public TSourceSetOptions {
 public:
  using TSourceSetOptions::TSourceSetOptions;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // Loads the source and samples it.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string Describe() const override;
  std::string ClassName() const override { return "T1ItemSourceSetOptions"; }

  void SelectItem(int) override {}
  int GetItemCount() const override { return 1; }
  std::string DescribeSourceSet() const override;
};

// Chosen source tables of one schema ("SetTypeNTo1": several similar tables into one table;
// "SetTypeNToN": many tables into as many tables).
class TNItemSourceSetOptions : public TSourceSetOptions {
 public:
  TNItemSourceSetOptions(TOptionObjectFactory& factory, const std::string& itemType,
                         const std::string& setType);
  ~TNItemSourceSetOptions() override;

  // The choice ("SourceSchema", "ShowViews", "SelectedItems"), then the source's keys.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // The choice, then the source (for "SetTypeNToN" only when the file holds "MapColumns="); the
  // first chosen table becomes the current one and is sampled.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string Describe() const override;
  std::string ClassName() const override { return "TNItemSourceSetOptions"; }

  // The table becomes the source's table; for "SetTypeNToN" its column selection is dropped
  // unless columns were mapped; then the table is sampled.
  void SelectItem(int index) override;
  int GetItemCount() const override;
  std::string DescribeSourceSet() const override;
  int IndexOfItem(const std::string& name) const;
  std::vector<std::string> Items() const;

  bool IsNToN() const { return SetType == "SetTypeNToN"; }

  std::string SetType;
  std::unique_ptr<TSourceSetChoiceOptions> ChoiceOptions;
};
