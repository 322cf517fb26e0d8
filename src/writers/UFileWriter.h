// Writers into text files: the file name with its date macros, the backup of an earlier file, and
// the text encodings ("ANSI", "UTF-8", "UTF-8 + BOM", "Unicode", "Unicode Big Endian"; "ANSI" is
// the system code page, UTF-8 here).
#pragma once

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "parsing/UFieldTypes.h"
#include "writers/UDataWriter.h"

class TFileWriter : public TDataWriter {
 public:
  std::vector<std::string> GetFieldNames() const override { return WriteFields; }
  std::string GetDesc() const override { return "To File: " + ExpandedFileName; }
  std::string ClassName() const override { return "TFileWriter"; }
  // Takes the source's write fields (when none are set yet), field names and field types.
  void InitBySourceTableStruct(TTableStruct& sourceStruct) override;

  // Keeps the name and its expansion of "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#".
  void SetFileName(const std::string& fileName);
  void SetEncoding(const std::string& encoding) { Encoding = encoding; }
  void SetWriteFields(const std::vector<std::string>& fields) { WriteFields = fields; }
  void SetSourceFieldNames(const std::vector<std::string>& names) { SourceFieldNames = names; }
  void SetSourceFieldTypes(const std::map<std::string, TFieldType>& types) {
    SourceFieldTypes = types;
  }

  std::string FileName;
  std::string ExpandedFileName;
  std::string Encoding = "ANSI";
  std::vector<std::string> WriteFields;
  std::vector<std::string> SourceFieldNames;
  std::map<std::string, TFieldType> SourceFieldTypes;
};

// Expands the date macros of a file name with the given local time.
std::string ExpandFileNameMacros(const std::string& fileName, const std::tm& when);

// A file writer that keeps its file open from BeforeWork to AfterWork.
class TFlatFileWriter : public TFileWriter {
 public:
  ~TFlatFileWriter() override;
  void AfterWork() override { CloseFile(); }
  std::string ClassName() const override { return "TFlatFileWriter"; }

  // Creates the folder, moves an existing file to ".bak" (replacing an older backup), creates the
  // file and writes the encoding's byte order mark. With append, an existing file is opened for
  // appending instead, as it is. Raises EInOutError naming the file.
  void OpenFile(bool append = false);
  void CloseFile();
  // Hands what was written to the system. Raises EInOutError naming the file.
  void Flush();
  bool IsOpen() const { return FFile != nullptr; }
  // A file created from now on may be read and written by its owner only (it holds row values).
  void SetOwnerOnly(bool ownerOnly) { FOwnerOnly = ownerOnly; }
  // Writes text (UTF-8) in the chosen encoding. Raises EInOutError naming the file.
  void WriteText(const std::string& text);

 private:
  std::FILE* FFile = nullptr;
  bool FOwnerOnly = false;
};
