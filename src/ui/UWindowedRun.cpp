// The windowed run: checks that a display is there, installs what the windows need of the lower
// layers (message boxes, the error report window, the event pump of long work), shows the main
// window and runs until it closes.
#include "ui/UWindowedRun.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/UApp.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "logging/UExceptionStat.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UConvertWizard.h"
#include "ui/UErrorReportDlg.h"
#include "ui/UEventPump.h"
#include "ui/UMainForm.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UScheduledTasksDlg.h"
#include "ui/UUserInteraction.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Exceptions that reach the event loop are logged and shown; the program goes on.
class TQuillmoorApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      if (TApp::Exists())
        TApp::Instance().HandleException(e.what());
      else
        ShowError(activeWindow(), e.what());
    }
    return false;
  }
};

}  // namespace

int RunWindowedProgram(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "quillmoor: the windowed program needs a display (DISPLAY is not set).\n"
                 "For a headless run give command-line parameters, such as "
                 "session=<file> logfile=<file>.\n");
    return 2;
  }
  TQuillmoorApplication application(argc, argv);
  QApplication::setApplicationName("Quillmoor");
  QApplication::setApplicationDisplayName("Quillmoor");
  InstallErrorReportWindow();
  InstallEventPump();
  InstallSaveSessionDialog();
  InstallBatchFileDialog();
  InstallScheduledTasksWindow();
  InstallWizards();
  TDBLogon::SetMessageBox(
      [](const std::string& text) { ShowError(QApplication::activeWindow(), text); });

  int exitCode = 0;
  {
    TMainForm window(SourceDBFactory(), TargetDBFactory());
    window.show();
    exitCode = QApplication::exec();
  }
  TDBLogon::SetMessageBox({});
  TExceptionStat::SetShowErrorWindow({});
  RemoveBatchFileDialog();
  RemoveSaveSessionDialog();
  RemoveEventPump();
  return exitCode;
}
