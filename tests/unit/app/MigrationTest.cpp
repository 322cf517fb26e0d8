// The schema list of "migrate=": which source schemas go to which target schemas.
#include <gtest/gtest.h>

#include "app/UMigration.h"
#include "platform/UPlatformError.h"

namespace {

// Joins the pairs as "Source:Target" with commas so a whole result compares as one string; an
// empty vector gives "", the same text a refused case expects.
std::string Pairs(const std::vector<TSchemaPair>& pairs) {
  std::string text;
  for (const TSchemaPair& pair : pairs)
    text += (text.empty() ? "" : ",") + pair.Source + ":" + pair.Target;
  return text;
}

}  // namespace

TEST(MigrationSchemas, ListsStarsAndTargets) {
  // The expected "*" results list only dbo, Sales, inventory and HR Data, so sys,
  // INFORMATION_SCHEMA, guest and db_owner are left out, while the space in "HR Data" tests how a
  // target name is made.
  const std::vector<std::string> source = {
      "dbo", "Sales", "inventory", "sys", "INFORMATION_SCHEMA", "guest", "db_owner", "HR Data"};
  struct TCase {
    std::string Text;
    TTableStyle Style;
    std::string Pairs;  // "" when refused
  };
  // Native maps dbo to public and lower-cases the rest with spaces turned to underscores ("HR
  // Data" to "hr_data"), while Classic keeps names. Source names match case-insensitively after
  // trimming (" SALES" to Sales). A later entry for the same source replaces the earlier target
  // but keeps its position. Unknown, empty and blank sources are refused.
  const TCase cases[] = {
      {"*", TTableStyle::Native, "dbo:public,Sales:sales,inventory:inventory,HR Data:hr_data"},
      {"*", TTableStyle::Classic, "dbo:public,Sales:Sales,inventory:inventory,HR Data:HR Data"},
      {"dbo:public,sales", TTableStyle::Native, "dbo:public,Sales:sales"},
      {"dbo:legacy, SALES:shop ", TTableStyle::Native, "dbo:legacy,Sales:shop"},
      {"*,dbo:legacy", TTableStyle::Native,
       "dbo:legacy,Sales:sales,inventory:inventory,HR Data:hr_data"},
      {"sales,sales:again", TTableStyle::Native, "Sales:again"},
      {"nosuch", TTableStyle::Native, ""},
      {"dbo,:x", TTableStyle::Native, ""},
      {" , ", TTableStyle::Native, ""},
  };
  for (const TCase& c : cases) {
    std::string got;
    try {
      got = Pairs(TMigration::SchemaPairs(c.Text, source, c.Style));
    } catch (const EQuillmoorError&) {
      // A refusal thrown as EQuillmoorError becomes "", so refused cases compare like the rest.
      got = "";
    }
    EXPECT_EQ(got, c.Pairs) << c.Text;
  }
}
