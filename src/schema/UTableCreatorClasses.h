// The table creators of both database kinds in the class registry, under the role
// "TableCreator" ("UMsSqlTableCreator.TMsSqlTableCreator", "UPostgresTableCreator.
// TPostgresTableCreator"). TDBObjectFactory::NewTableCreator creates them by kind.
#pragma once

#include <memory>
#include <string>

#include "schema/UTableStyle.h"

class TTableCreator;

// Registers both creators (done once; NewTableCreator calls it itself).
void RegisterTableCreatorClasses();

// The creator of a kind in a table style: the native style has a creator of its own for
// PostgreSQL; every other kind creates its tables in the classic style.
std::unique_ptr<TTableCreator> NewStyledTableCreator(const std::string& kind, TTableStyle style);
