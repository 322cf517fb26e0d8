// Helpers for the UI tests: the Qt application (offscreen), a recorder that answers every modal
// box and dialog of the windows instead of a person, screenshots of windows under
// build/screenshots, and connections to the test servers for preparing data.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestServices.h"
#include "TestUserFolders.h"
#include "ui/UUserInteraction.h"

class QWidget;
class TUniConnection;

// The application object of the UI tests (created on first use, offscreen unless the
// environment chooses a platform).
void EnsureUiApplication();

struct TRecordedMessage {
  TMessageKind Kind;
  QString Title;
  QString Text;
};

// Replaces the user-interaction handlers while it lives. Messages are recorded; questions are
// answered from a queue (OK/Yes when it is empty); dialogs are handed to the queued handlers in
// order (a dialog without a handler fails the test and is cancelled, so no test ever waits).
class TUiRecorder {
 public:
  using TDialogHandler = std::function<int(QDialog& dialog)>;

  TUiRecorder();
  ~TUiRecorder();

  std::vector<TRecordedMessage> Messages;
  std::vector<QString> OpenedUrls;
  bool OpenUrlAnswer = true;  // whether the desktop took the URLs handed to it
  std::deque<bool> Answers;
  std::deque<std::optional<QString>> Inputs;
  std::vector<QString> InputPrompts;
  std::deque<QString> FileNames;
  std::vector<std::string> DialogTitles;

  void OnDialog(TDialogHandler handler) { FHandlers.push_back(std::move(handler)); }
  size_t PendingDialogs() const { return FHandlers.size(); }
  // The texts of the recorded messages, in order.
  std::vector<std::string> MessageTexts() const;
  bool HasMessage(const std::string& text) const;

 private:
  std::deque<TDialogHandler> FHandlers;
};

// Shows the widget, lets it lay out and paint, and saves it as build/screenshots/<name>.png.
void SaveScreenshot(QWidget& widget, const std::string& name);
// Processes pending events, deferred deletions included.
void ProcessUiEvents();

// A child widget by object name, failing the test when it is missing.
template <typename T>
T* Find(QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr)
    ADD_FAILURE() << "no " << name << " in " << parent.objectName().toStdString();
  return child;
}

// The base of the UI tests: the application, private user folders, the help pages of the build,
// and a recorder of all modal exchanges.
class TUiTest : public ::testing::Test {
 protected:
  TUiTest();
  ~TUiTest() override;

  std::unique_ptr<TTestUserFolders> Folders;
  std::unique_ptr<TUiRecorder> Ui;
};

class TDBObjectFactory;

// The program's application object for one test: its two database factories (SQL Server source,
// PostgreSQL target) are what the windows log on with.
class TUiAppTest : public TUiTest {
 protected:
  TUiAppTest();
  ~TUiAppTest() override;

  TDBObjectFactory& Source() const;
  TDBObjectFactory& Target() const;
  // Connects a factory to its test service directly (without the logon dialog).
  void Connect(TDBObjectFactory& factory);
};

// A connection to a test service ("MsSql": the TDS test server, "Postgres": PostgreSQL) for
// preparing data; fails the test when it cannot be opened.
std::unique_ptr<TUniConnection> OpenServiceConnection(const std::string& kind);
TServiceAddress ServiceAddressOf(const std::string& kind);
// Runs statements, failing the test with the server's message.
void ExecSql(TUniConnection& connection, const std::string& sql);
std::string QueryText(TUniConnection& connection, const std::string& sql);
