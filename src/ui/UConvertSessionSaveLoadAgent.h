// Ties a wizard's controllers to its session for loading and saving: load a file and show it in
// every page; "Save Session"; and the question whether a changed session is saved when the wizard
// closes. Saving goes through the "Save Session" dialog over the wizard's window.
#pragma once

#include <string>

class QWidget;
class TConvertSession;
class TConvertSessionFormMapper;

class TConvertSessionSaveLoadAgent {
 public:
  TConvertSessionSaveLoadAgent(TConvertSession& session, TConvertSessionFormMapper& mapper)
      : FSession(session), FMapper(mapper) {}

  void Load(const std::string& fileName);
  // True when the session file exists afterwards.
  bool Save();
  // True when the wizard may close. A save that fails is shown and keeps the wizard open.
  bool SaveOnClose();

  QWidget* DialogOwner = nullptr;  // not owned

 private:
  bool SaveAs();

  TConvertSession& FSession;
  TConvertSessionFormMapper& FMapper;
};
