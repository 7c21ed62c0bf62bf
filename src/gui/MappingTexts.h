// Numbers of the main window's texts of the mapping review, the account
// table and the rename tables (language section "TfmMain").
#pragma once

enum TMappingTextKey {
  kTextMappingSaveFailed = 10630,
  kTextMappingFellBack = 10631,
  kTextRenameFirst = 10632, // input payee, output payee, output category, input
                            // category, add, remove, filter, hint: 10632 to 10639
  kTextRenameDuplicate = 10640,
  kTextAccountIDColumn = 10641,
};
