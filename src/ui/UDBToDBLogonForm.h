// The two-database logon dialog "Quillmoor Logon": the source and the target logon panels on two
// pages; it closes with "OK" only when both databases are connected.
#pragma once

#include <QDialog>
#include <memory>

class QPushButton;
class QTabWidget;
class TDBLogonForm;
class TDBObjectFactory;

class TDBToDBLogonForm : public QDialog {
 public:
  // The panels edit the logons of the two factories (not owned).
  TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent = nullptr);
  ~TDBToDBLogonForm() override;

  // Shows the dialog modally; true when both connections are open afterwards.
  bool Execute();
  // The "OK" command: closes the dialog when both sides are connected, else says which is not.
  void OkClicked();
  void HelpClicked();
  TDBLogonForm& SourcePanel() const { return *FSourcePanel; }
  TDBLogonForm& TargetPanel() const { return *FTargetPanel; }
  QTabWidget* Pages() const { return FPages; }
  bool BothConnected() const;

 private:
  void PageChanged(int index);

  TDBObjectFactory* FSource;
  TDBObjectFactory* FTarget;
  QTabWidget* FPages;
  std::unique_ptr<TDBLogonForm> FSourcePanel;
  std::unique_ptr<TDBLogonForm> FTargetPanel;
  QPushButton* FOkButton;
  QPushButton* FHelpButton;
  QPushButton* FCancelButton;
};
