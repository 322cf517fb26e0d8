// The logon panel of one database kind: edits the kind's logon options, connects the side's
// connection with them (through the SSH tunnel when the options say so), lists the server's
// databases, and remembers successful logons in the per-user list of recent logons.
// TDBLogonForm holds what both kinds share; TMsSqlLogonForm and TPostgresLogonForm add their
// controls and the copying between controls and options.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDBLogon;
class TDBLogonOption;
class TDropDownComboBox;
class TUniConnection;

enum class TFormUseMode { fumSingleLogon, fumMultiLogon };

class TDBLogonForm : public QWidget {
 public:
  ~TDBLogonForm() override;

  // Binds the panel to a side's logon (its connection, tunnel and options; none owned), then
  // AfterSetConnection.
  void SetLogon(TDBLogon* logon);
  TDBLogon* GetLogon() const { return FLogon; }
  void SetFormUseMode(TFormUseMode mode);
  // "Connected." or "Not Connected." from the connection's state.
  void RefreshStatus();
  // "Source" for the source factory's connection, "Dest" for another one when the program has
  // two factories, else empty: which "Last<prefix>Server" value of the recent list is used.
  std::string ConnectionPrefix() const;
  // The "Connect" command; true when the connection is open afterwards.
  bool ConnectClicked();
  // Opens the kind's logon help page.
  void ShowHelp();
  // Fills the database drop-down from the server (what opening the drop-down does).
  void LoadDatabaseList();
  // The status text and its colour, for callers that show the panel's state.
  QString StatusText() const;

 protected:
  explicit TDBLogonForm(QWidget* parent);

  virtual void AfterSetConnection();
  // Opens the connection, through the tunnel when the options say UseSSH.
  virtual bool Connect();
  virtual bool ValidateInput();
  virtual void BeforeConnect() {}
  virtual std::string GetErrorSuffix() const;
  virtual void ShowOption(TDBLogonOption& option) = 0;
  virtual void StoreOption(TDBLogonOption& option) = 0;
  // The database a connection that only lists the server's databases logs on to.
  virtual std::string ListingDatabase() const { return {}; }

  TDBLogonOption& Option() const;
  TUniConnection& Connection() const;
  // Lays the rows out in the order given; a row is a label and its control (either may be null).
  void AddRow(QLabel* label, QWidget* control);
  // Adds the buttons and the status line below the rows.
  void FinishLayout();
  void SetStatus(const QString& text, const QColor& color);

  QLabel* Label1;
  QComboBox* cbbRecentDatabases;
  QLabel* lbServer;
  QLineEdit* edServer;
  QLabel* lblPort;
  QSpinBox* edtPort;
  QLabel* lbUsername;
  QLineEdit* edUsername;
  QLabel* lbPassword;
  QLineEdit* edPassword;
  QCheckBox* chkSavePassword;
  QLabel* lbDatabase;
  TDropDownComboBox* cbbDatabase;
  QPushButton* btnConnect;
  QPushButton* btnHelp;
  QLabel* lblConnect;

 private:
  void FillRecentList();
  void LoadRecentLogon(const std::string& name);
  std::string RecentLogonName() const;

  TDBLogon* FLogon = nullptr;
  QGridLayout* FLayout;
  int FRows = 0;
  bool FDatabaseListLoaded = false;
  QString FDatabaseListText;
  bool FFillingRecentList = false;
};
