// The work a run of created tables keeps for its end (foreign keys waiting for every table, keys
// taken off a table to put back, the run's tables with their columns), each as one line of text,
// so that the state file of a resumable run can carry it to the run that resumes it.
#pragma once

#include <optional>
#include <string>

#include "schema/USchemaRun.h"

std::string RecordOf(const TPendingForeignKey& key);
std::string RecordOf(const TRunTable& table);
std::string RecordOf(const TDetachedForeignKey& key);

// What a record holds; nothing when it is not a record of that kind (or is damaged).
std::optional<TPendingForeignKey> PendingForeignKeyOf(const std::string& record);
std::optional<TRunTable> RunTableOf(const std::string& record);
std::optional<TDetachedForeignKey> DetachedForeignKeyOf(const std::string& record);
