// Creates the logon panel of a database kind.
#pragma once

#include <memory>
#include <string>

class QWidget;
class TDBLogonForm;

// The panel of a kind ("MsSql", "Postgres", or the provider names "SQL Server", "PostgreSQL");
// raises "Can not find class type: U<kind>LogonForm.T<kind>LogonForm" for another kind.
std::unique_ptr<TDBLogonForm> NewDBLogonForm(const std::string& kind, QWidget* parent = nullptr);
