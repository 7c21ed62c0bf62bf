#include "app/RunState.h"

#include "app/ParsedTransactionView.h"
#include "import/CSVParser.h"
#include "infra/Regional.h"
#include "model/ParsedTransaction.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"

void ResetConversionState() {
  TParsedAccount::ClearAccounts();
  TSecurityRegistry::Clear();
  // The date state reads the regional short date format: restore that first.
  ResetRegional();
  TDateHelper::InitDateState();
  ResetTableReadingState();
  TAmountHelper::SetDecimalSeparator(QString());
  TParsedTransactionView::ResetDateFormats();
}
