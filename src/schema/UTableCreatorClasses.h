// The table creators of both database kinds in the class registry, under the role
// "TableCreator" ("UMsSqlTableCreator.TMsSqlTableCreator", "UPostgresTableCreator.
// TPostgresTableCreator"). TDBObjectFactory::NewTableCreator creates them by kind.
#pragma once

// Registers both creators (done once; NewTableCreator calls it itself).
void RegisterTableCreatorClasses();
