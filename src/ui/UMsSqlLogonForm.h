// The SQL Server logon panel: server, port, Windows or SQL Server authentication, user,
// password, database.
#pragma once

#include "ui/UDBLogonForm.h"

class TMsSqlLogonForm : public TDBLogonForm {
 public:
  explicit TMsSqlLogonForm(QWidget* parent = nullptr);

 protected:
  void ShowOption(TDBLogonOption& option) override;
  void StoreOption(TDBLogonOption& option) override;

 private:
  // Windows authentication (the first entry) keeps no user name or password.
  void ApplyAuthenticationRule();

  QLabel* lblAuthentication;
  QComboBox* cbbAuthentication;
};
