// The PostgreSQL logon panel: server, port, user, password, Unicode, database.
#pragma once

#include "ui/UDBLogonForm.h"

class TPostgresLogonForm : public TDBLogonForm {
 public:
  explicit TPostgresLogonForm(QWidget* parent = nullptr);

 protected:
  void ShowOption(TDBLogonOption& option) override;
  void StoreOption(TDBLogonOption& option) override;
  // A server always has the maintenance database "postgres"; without a database name libpq
  // would try a database named after the user.
  std::string ListingDatabase() const override { return "postgres"; }

 private:
  QCheckBox* chkUseUnicode;
};
