// The handlers a person answers: Qt's standard boxes and dialogs, and xdg-open for the desktop.
#include "ui/UUserInteraction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {

// The three plain kinds return true once the box is closed; Confirmation is true only for OK and
// Question only for Yes, and each of these has its true answer as the default button. The final
// false covers a value outside the enum.
bool DefaultMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text) {
  switch (kind) {
    case TMessageKind::Information:
      QMessageBox::information(parent, title, text);
      return true;
    case TMessageKind::Warning:
      QMessageBox::warning(parent, title, text);
      return true;
    case TMessageKind::Error:
      QMessageBox::critical(parent, title, text);
      return true;
    case TMessageKind::Confirmation:
      return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                   QMessageBox::Ok) == QMessageBox::Ok;
    case TMessageKind::Question:
      return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Yes) == QMessageBox::Yes;
  }
  return false;
}

std::optional<QString> DefaultInputText(QWidget* parent, const QString& title,
                                        const QString& prompt, const QString& text) {
  bool ok = false;
  // ok stays false when the user cancels, which tells a cancel apart from an accepted empty
  // answer.
  QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, text, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

QString ChooseFile(QWidget* parent, const QString& filter, const QString& defaultExt, bool save) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts any name, including a new file; opening accepts only an existing file.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFileFilter(filter));
  dialog.setDefaultSuffix(defaultExt);
  // A cancel, or an accept with no file selected, gives the empty text the header promises.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

std::optional<QFont> DefaultChooseFont(QWidget* parent, const QFont& current) {
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, current, parent);
  if (!ok) return std::nullopt;
  return font;
}

// xdg-open runs detached, so a browser that stays open does not hold the program.
bool DefaultOpenUrl(const QString& url) {
  // When xdg-open cannot be started, the URL goes to QDesktopServices instead.
  if (QProcess::startDetached("xdg-open", {url})) return true;
  return QDesktopServices::openUrl(QUrl(url));
}

}  // namespace

TUserInteraction DefaultUserInteraction() {
  TUserInteraction handlers;
  handlers.Message = DefaultMessage;
  handlers.InputText = DefaultInputText;
  // The open and save handlers differ only in the save flag passed to ChooseFile.
  handlers.OpenFileName = [](QWidget* parent, const QString& filter, const QString& ext) {
    return ChooseFile(parent, filter, ext, false);
  };
  handlers.SaveFileName = [](QWidget* parent, const QString& filter, const QString& ext) {
    return ChooseFile(parent, filter, ext, true);
  };
  handlers.ChooseFont = DefaultChooseFont;
  // Runs the dialog's own modal loop and passes on its result.
  handlers.ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
  handlers.OpenUrl = DefaultOpenUrl;
  return handlers;
}

TUserInteraction& UserInteraction() {
  // Built once on the first call; tests assign fields of this reference, and every later call of
  // the functions below uses the replaced handlers.
  static TUserInteraction handlers = DefaultUserInteraction();
  return handlers;
}

void ShowMessage(QWidget* parent, const std::string& text) {
  UserInteraction().Message(parent, TMessageKind::Information, ApplicationTitle, DisplayText(text));
}

void ShowWarning(QWidget* parent, const std::string& text) {
  UserInteraction().Message(parent, TMessageKind::Warning, ApplicationTitle, DisplayText(text));
}

void ShowError(QWidget* parent, const std::string& text) {
  // Errors carry the title "Error"; the other boxes carry ApplicationTitle.
  UserInteraction().Message(parent, TMessageKind::Error, "Error", DisplayText(text));
}

bool Confirm(QWidget* parent, const std::string& text) {
  return UserInteraction().Message(parent, TMessageKind::Confirmation, ApplicationTitle,
                                   DisplayText(text));
}

int ExecModal(QDialog& dialog) { return UserInteraction().ExecDialog(dialog); }

// Pieces split on '|' are taken in description/pattern pairs, ';' between patterns becomes a
// space, and the patterns are appended in parentheses unless the description already holds them:
// "Text|*.txt;*.csv" gives "Text (*.txt *.csv)". Pairs are joined with ";;", and a non-empty odd
// last piece is kept as written.
QString QtFileFilter(const QString& filter) {
  QStringList parts = filter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(';', ' ');
    filters << (description.contains("(" + patterns + ")") ? description
                                                           : description + " (" + patterns + ")");
  }
  if (parts.size() % 2 == 1 && !parts.last().isEmpty()) filters << parts.last();
  return filters.join(";;");
}

QString DisplayText(const std::string& text) {
  QString result = QString::fromStdString(text);
  // CR LF is replaced before lone CR, otherwise each CR LF would turn into two line feeds.
  result.replace("\r\n", "\n");
  result.replace('\r', '\n');
  return result;
}
