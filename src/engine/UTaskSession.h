// The base of sessions: the file a session was saved to or loaded from, its kind's file settings
// (dialog filter, extension, INI section) and the kind's list of recently used session files.
#pragma once

#include <memory>
#include <string>

#include "platform/URecentFileList.h"

struct TSessionFileSetting;

class TTaskSession {
 public:
  virtual ~TTaskSession();

  // Keeps a ".bak" copy of an existing file, saves, and adds the file to the recent files. The
  // file is replaced in one step: when the save fails (EInOutError naming the session file) the
  // previous file stays as it was and the session keeps its old file name.
  virtual void SaveToFile(const std::string& fileName);
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual bool SameAs(TTaskSession& other) = 0;
  // Writes the options only: no backup, no recent-file entry.
  virtual void SaveContent(const std::string& fileName) = 0;
  // Nothing chosen yet.
  virtual bool IsBlank() = 0;
  // A new empty session of the same kind.
  virtual std::unique_ptr<TTaskSession> Clone() = 0;
  virtual std::string Describe() = 0;

  // The recent-files key "Software\Brennick\Quillmoor\" + the list name, the filter, extension
  // and section of the kind.
  void ApplyFileSetting(const TSessionFileSetting& setting);
  // An unsaved session is changed; a saved one when a fresh load of its file differs from it, or
  // when its file cannot be loaded any more.
  bool IsModified();
  // The file name, or the description of an unsaved session.
  std::string GetTitle();

  virtual std::string DefaultExt() const { return FDefaultExt; }

  std::unique_ptr<TRecentFileList> RecentFiles;
  std::string FileFilter;
  std::string SectionName;
  std::string FileName;

 protected:
  TTaskSession();
  // Remembers the file as the session's and puts it first in the recent files.
  void RememberFile(const std::string& fileName);

  std::string FDefaultExt;
};
