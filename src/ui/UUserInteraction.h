// Every modal exchange the windows have with the user goes through here: message and question
// boxes, the input box, file and font choosers, showing a dialog modally, and handing a page or
// file to the desktop (browser, mail program, text viewer). The windowed run keeps the defaults;
// tests replace the handlers to record what was asked and to answer without a person.
#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

enum class TMessageKind {
  Information,   // OK
  Warning,       // OK
  Error,         // OK
  Confirmation,  // OK / Cancel: true for OK
  Question,      // Yes / No: true for Yes
};

struct TUserInteraction {
  std::function<bool(QWidget* parent, TMessageKind kind, const QString& title, const QString& text)>
      Message;
  // The input box: nullopt when the user cancels.
  std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& prompt,
                                       const QString& text)>
      InputText;
  // File choosers with a filter written as "Description|pattern" pairs and a default extension
  // (without the dot); the empty text when the user cancels.
  std::function<QString(QWidget* parent, const QString& filter, const QString& defaultExt)>
      OpenFileName;
  std::function<QString(QWidget* parent, const QString& filter, const QString& defaultExt)>
      SaveFileName;
  std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> ChooseFont;
  // Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
  std::function<int(QDialog& dialog)> ExecDialog;
  // Opens a URL (a file:// page, an http:// page, a mailto: address) with the desktop's program.
  std::function<bool(const QString& url)> OpenUrl;
};

// The handlers in force.
TUserInteraction& UserInteraction();
// The handlers of a run with a person in front of the screen.
TUserInteraction DefaultUserInteraction();

// The box titles used by the program.
inline constexpr const char* ApplicationTitle = "Quillmoor";

void ShowMessage(QWidget* parent, const std::string& text);
void ShowWarning(QWidget* parent, const std::string& text);
void ShowError(QWidget* parent, const std::string& text);
// An OK/Cancel confirmation; true for OK.
bool Confirm(QWidget* parent, const std::string& text);
int ExecModal(QDialog& dialog);

// "Sql File (*.sql)|*.sql" in the form a Qt file dialog takes ("Sql File (*.sql)").
QString QtFileFilter(const QString& filter);
// CR LF and lone CR as line feeds, for texts made with Windows line breaks.
QString DisplayText(const std::string& text);
