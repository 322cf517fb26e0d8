// The UI tests' application, recorder, screenshots and service connections.
#include "UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "app/UQuillmoor.h"
#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"

// Creates the application only once per process, so later calls return at once.
void EnsureUiApplication() {
  if (QApplication::instance() != nullptr) return;
  // Chooses the offscreen platform only when the environment names none, so a display can still be
  // used on request.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // argc and argv are static because QApplication keeps references to them for its whole life.
  static int argc = 1;
  static char name[] = "quillmoor-ui-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives to the end of the test process
  QApplication::setApplicationName("Quillmoor");
}

void ProcessUiEvents() {
  // Processing can post new events, so three passes let chains of posted events and deleteLater
  // calls settle. Deferred deletions are sent explicitly because they do not run outside an event
  // loop.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void SaveScreenshot(QWidget& widget, const std::string& name) {
  widget.show();
  ProcessUiEvents();
  std::filesystem::path folder = std::filesystem::path(QM_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  std::string file = (folder / (name + ".png")).string();
  // A failed save is a non-fatal failure, so the test goes on.
  if (!widget.grab().save(QString::fromStdString(file)))
    ADD_FAILURE() << "could not save the screenshot " << file;
}

// Replaces the global handlers with lambdas that capture this, so the recorder must outlive every
// UI call made while it is installed.
TUiRecorder::TUiRecorder() {
  TUserInteraction& handlers = UserInteraction();
  handlers.Message = [this](QWidget*, TMessageKind kind, const QString& title,
                            const QString& text) {
    Messages.push_back({kind, title, text});
    // Only confirmations and questions take an answer from the queue. Other kinds, and questions
    // asked when the queue is empty, return true.
    if (kind != TMessageKind::Confirmation && kind != TMessageKind::Question) return true;
    if (Answers.empty()) return true;
    bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  };
  // Each prompt is recorded. A queued nullopt, or an empty queue, answers as a cancelled input.
  handlers.InputText = [this](QWidget*, const QString&, const QString& prompt,
                              const QString&) -> std::optional<QString> {
    InputPrompts.push_back(prompt);
    std::optional<QString> answer;
    if (!Inputs.empty()) {
      answer = Inputs.front();
      Inputs.pop_front();
    }
    return answer;
  };
  // Open and save dialogs share one queue, so queued names are used in call order whichever kind
  // is asked. An empty queue yields an empty name.
  auto fileName = [this](QWidget*, const QString&, const QString&) {
    if (FileNames.empty()) return QString();
    QString name = FileNames.front();
    FileNames.pop_front();
    return name;
  };
  handlers.OpenFileName = fileName;
  handlers.SaveFileName = fileName;
  handlers.ChooseFont = [](QWidget*, const QFont&) -> std::optional<QFont> { return std::nullopt; };
  handlers.ExecDialog = [this](QDialog& dialog) {
    // The title is recorded before the handler check, so unexpected dialogs are listed too.
    DialogTitles.push_back(dialog.windowTitle().toStdString());
    if (FHandlers.empty()) {
      ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
      return static_cast<int>(QDialog::Rejected);
    }
    TDialogHandler handler = std::move(FHandlers.front());
    FHandlers.pop_front();
    // Sets the result to Rejected before the handler runs, so a handler that returns
    // shown.result() without pressing a button reports a cancel.
    dialog.setResult(QDialog::Rejected);
    int result = handler(dialog);
    dialog.hide();
    return result;
  };
  handlers.OpenUrl = [this](const QString& url) {
    OpenedUrls.push_back(url);
    return OpenUrlAnswer;
  };
}

// Puts back the default handlers, so messages after this point are no longer answered by the
// recorder.
TUiRecorder::~TUiRecorder() { UserInteraction() = DefaultUserInteraction(); }

std::vector<std::string> TUiRecorder::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& message : Messages) texts.push_back(message.Text.toStdString());
  return texts;
}

bool TUiRecorder::HasMessage(const std::string& text) const {
  for (const auto& message : Messages)
    if (message.Text.toStdString() == text) return true;
  return false;
}

TUiTest::TUiTest() {
  // The application comes first, and the user folders are set up before anything can read XDG
  // paths.
  EnsureUiApplication();
  Folders = std::make_unique<TTestUserFolders>();
  setenv("QUILLMOOR_HELP_DIR", (std::string(QM_BUILD_DIR) + "/help").c_str(), 1);
  Ui = std::make_unique<TUiRecorder>();
}

TUiTest::~TUiTest() {
  // Runs pending events first, so dialogs opened by queued events still count before unused
  // handlers are reported.
  ProcessUiEvents();
  if (Ui->PendingDialogs() > 0)
    ADD_FAILURE() << Ui->PendingDialogs() << " expected dialog(s) never opened";
  Ui.reset();
}

TUiAppTest::TUiAppTest() {
  // Static, so the argument pointers stay valid after the constructor returns.
  static const char* arguments[] = {"quillmoor"};
  TApp::SetCommandLine(1, arguments);
  TQuillmoor::CreateInstance();
}

TUiAppTest::~TUiAppTest() {
  // Deferred deletions run while the application object still exists, before it is destroyed.
  ProcessUiEvents();
  TQuillmoor::DestroyInstance();
}

TDBObjectFactory& TUiAppTest::Source() const { return *SourceDBFactory(); }

TDBObjectFactory& TUiAppTest::Target() const { return *TargetDBFactory(); }

// Sets the factory's own connection from the service address. A missing service returns before the
// connection is touched, and a failed Open is reported as a non-fatal failure.
void TUiAppTest::Connect(TDBObjectFactory& factory) {
  std::string kind = factory.GetDBType();
  TServiceAddress address = ServiceAddressOf(kind);
  // RequireService reports missing variables with a fatal failure, which is what this check
  // detects.
  if (::testing::Test::HasFatalFailure()) return;
  TUniConnection& connection = factory.GetConnection();
  connection.SetServer(address.Host);
  connection.SetPort(address.Port);
  connection.SetUsername(address.User);
  connection.SetPassword(address.Password);
  connection.SetDatabase(address.Database);
  // Only the SQL Server kind gets an authentication option; PostgreSQL uses the user and password
  // alone.
  if (kind == "MsSql") connection.SpecificOptions().SetValue("Authentication", "auServer");
  try {
    connection.Open();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot connect the " << kind << " factory: " << e.what();
  }
}

TServiceAddress ServiceAddressOf(const std::string& kind) {
  // Any kind other than "MsSql" gets the PostgreSQL address.
  return kind == "MsSql" ? RequireTdsServer() : RequirePostgres();
}

std::unique_ptr<TUniConnection> OpenServiceConnection(const std::string& kind) {
  TServiceAddress address = ServiceAddressOf(kind);
  // Returns null on a missing service or a failed Open, so callers use ASSERT_TRUE before using
  // the connection.
  if (::testing::Test::HasFatalFailure()) return nullptr;
  auto connection = std::make_unique<TUniConnection>(kind == "MsSql" ? "SQL Server" : "PostgreSQL");
  connection->SetServer(address.Host);
  connection->SetPort(address.Port);
  connection->SetUsername(address.User);
  connection->SetPassword(address.Password);
  connection->SetDatabase(address.Database);
  if (kind == "MsSql") connection->SpecificOptions().SetValue("Authentication", "auServer");
  try {
    connection->Open();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot connect to the " << kind << " test service: " << e.what();
    return nullptr;
  }
  return connection;
}

void ExecSql(TUniConnection& connection, const std::string& sql) {
  try {
    connection.ExecSQL(sql);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "statement failed: " << sql << ": " << e.what();
  }
}

std::string QueryText(TUniConnection& connection, const std::string& sql) {
  try {
    TUniQuery query(&connection);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    // Reads only the first column of the first row, and "(no row)" tells an empty result apart
    // from an empty value. An error returns an empty string after a non-fatal failure.
    std::string value = query.Eof() ? std::string("(no row)") : query.Fields(0).AsString();
    query.Close();
    return value;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "query failed: " << sql << ": " << e.what();
    return {};
  }
}
