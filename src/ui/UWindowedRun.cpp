// The windowed run: checks that a display is there, then shows the main window.
#include "ui/UWindowedRun.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int RunWindowedProgram(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "quillmoor: the windowed program needs a display (DISPLAY is not set).\n"
                 "For a headless run give command-line parameters, such as "
                 "session=<file> logfile=<file>.\n");
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quillmoor");
  QMainWindow window;
  window.setObjectName("MainForm");
  window.setWindowTitle("Quillmoor");
  auto* placeholder = new QLabel("The conversion windows are not part of this version yet.\n"
                                 "Run sessions from the command line.");
  placeholder->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(placeholder);
  window.resize(640, 400);
  window.show();
  return QApplication::exec();
}
