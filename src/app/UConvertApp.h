// The application object of a conversion program: it builds the process-wide factories in a fixed
// order after the object exists (virtual creation steps cannot run inside a constructor) and
// destroys them with itself.
#pragma once

#include <memory>

#include "app/UApp.h"

class TDBLogonOption;
class TConvertSessionObjectFactory;
class TSessionManager;
class TLogonBatchFileCreator;

class TConvertApp : public TApp {
 public:
  ~TConvertApp() override;

  virtual void CreateDBObjects() = 0;
  virtual void FreeDBObjects() = 0;
  virtual void CreateSessionObjectFactory() = 0;
  virtual bool UseStandardDateTimeText() const { return false; }
  // The logon options of each side (owned by that side's logon), or none.
  virtual TDBLogonOption* GetSourceLogonOption() = 0;
  virtual TDBLogonOption* GetTargetLogonOption() = 0;

  // Runs the construction steps: registers the object, creates the session object factory and
  // the database objects, publishes them. A failure is shown in the error report window and the
  // construction is abandoned (EAbort).
  void Initialize();

  int Run() override;

  // The application object as a conversion application; raises "TConvertApp not create.".
  static TConvertApp& ConvertInstance();

  std::unique_ptr<TConvertSessionObjectFactory> SessionObjectFactory;
  std::unique_ptr<TSessionManager> SessionManager;
  std::unique_ptr<TLogonBatchFileCreator> LogonBatchFileCreator;

 protected:
  TConvertApp();
};
