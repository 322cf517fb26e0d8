// What the windowed run installs for the lower layers: the throttled event pump of long work on
// the main thread, and the error report window.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "UiTestSupport.h"
#include "engine/UProcessMessages.h"
#include "logging/UExceptionStat.h"
#include "ui/UErrorReportDlg.h"
#include "ui/UEventPump.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::steady_clock;
class WindowedRunTest : public TUiAppTest {};
}  // namespace

// The clock is injected, so time is set exactly. Tracing the steps: the call at 0 processes (1),
// 10 and 49 are skipped, 50 processes (2), 51 and 99 are skipped, and 100 processes (3). The long
// gap to 400 yields a single call (4), not a catch-up burst. A call at exactly 50 ms after the
// last processing counts.
TEST_F(WindowedRunTest, PendingEventsAreProcessedAtMostEveryFiftyMilliseconds) {
  steady_clock::time_point now{};
  int processed = 0;
  TThrottledEventPump pump([&] { ++processed; }, milliseconds(50), [&] { return now; });
  std::vector<std::pair<int, int>> steps = {{0, 1},  {10, 1}, {49, 1},  {50, 2},
                                            {51, 2}, {99, 2}, {100, 3}, {400, 4}};
  for (auto [at, expected] : steps) {
    now = steady_clock::time_point{} + milliseconds(at);
    pump();
    EXPECT_EQ(processed, expected) << "at " << at << " ms";
  }
}

TEST_F(WindowedRunTest, TheInstalledPumpDeliversPendingEvents) {
  // With the pump installed, ProcessMessages must deliver a zero-delay timer queued on the main
  // thread. The pump is removed afterwards so it does not stay installed past this test.
  InstallEventPump();
  bool delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  ProcessMessages();
  EXPECT_TRUE(delivered);
  RemoveEventPump();
}

TEST_F(WindowedRunTest, ErrorsAreShownWithTheSystemInformationAndCanBeCopied) {
  InstallErrorReportWindow();
  Ui->OnDialog([](QDialog& shown) {
    auto& report = dynamic_cast<TErrorReportDlg&>(shown);
    EXPECT_EQ(shown.windowTitle(), "Error");
    // The message was passed with "\r\n", and the window shows it with a plain "\n".
    EXPECT_EQ(Find<QPlainTextEdit>(shown, "memMessage")->toPlainText(),
              "Table \"x\" is locked\nby another user");
    Find<QPushButton>(shown, "btnCopy")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), report.ReportText());
    // The copied report begins with the message, followed by a blank line before the rest.
    EXPECT_TRUE(report.ReportText().startsWith("Table \"x\" is locked\nby another user\n\n"));
    EXPECT_TRUE(
        Find<QPlainTextEdit>(shown, "memSystemInfo")->toPlainText().contains("System Language: "));
    SaveScreenshot(shown, "error-report-window");
    // Rejecting closes the report, and ShowErrorWindow then returns.
    return static_cast<int>(QDialog::Rejected);
  });
  TExceptionStat::ShowErrorWindow("Error", "Table \"x\" is locked\r\nby another user");
  // An empty function clears the installed report window again.
  TExceptionStat::SetShowErrorWindow({});
}
