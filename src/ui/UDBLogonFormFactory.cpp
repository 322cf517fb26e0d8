// The logon panels by kind.
#include "ui/UDBLogonFormFactory.h"

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "ui/UMsSqlLogonForm.h"
#include "ui/UPostgresLogonForm.h"

// Each call builds a new panel that the caller owns; the error names a unit and class built from
// the kind as given, e.g. "Oracle" gives UOracleLogonForm.TOracleLogonForm.
std::unique_ptr<TDBLogonForm> NewDBLogonForm(const std::string& kind, QWidget* parent) {
  if (SameText(kind, "MsSql") || SameText(kind, "SQL Server"))
    return std::make_unique<TMsSqlLogonForm>(parent);
  if (SameText(kind, "Postgres") || SameText(kind, "PostgreSQL"))
    return std::make_unique<TPostgresLogonForm>(parent);
  throw EQuillmoorError("Can not find class type: U" + kind + "LogonForm.T" + kind + "LogonForm");
}
