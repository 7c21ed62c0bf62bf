// The whole import of a text table: the file's lines are prepared as source
// loading does (separator detection, record repair, leading blank lines),
// the mapping is detected automatically and the body is walked into
// transactions, which are then released with their accounts.
#include "FuzzCommon.h"

#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "import/TextDecoding.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  static const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'),
                                     QLatin1Char('|')};
  const QChar preferred = separators[data[0] % 4];
  const bool asIs = (data[0] & 0x10) != 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data + 1),
                         static_cast<qsizetype>(size - 1));
  QStringList lines = DecodeTextFileLines(bytes, QStringLiteral("[AUTO]"));

  TDateHelper::InitDateState();
  TDateHelper::SetCalendarYear(2025);
  SetNoBodyDetection(asIs);
  const QChar separator = DetectFieldSeparator(lines, preferred);
  JoinContinuationLines(lines, separator);
  DeleteLeadingBlankLines(lines);
  TCSVConfig config;
  AutoDetectCSVConfig(lines, TDateHelper::GetCurrentDateFormat(), config);
  FUZZ_CHECK(config.SplitFields.size() == config.SplitCount);
  FUZZ_CHECK(config.SplitCategoryFields.size() == config.SplitCount);
  FUZZ_CHECK(config.StartLine >= 0);

  TParsedTransactionList transactions;
  QStringList names;
  int rows = 0;
  const int added = ParseCSVLines(
      lines, config, &names, QString(),
      [&rows](int, const QStringList &, const QString &, const TCSVConfig &, const QStringList &) {
        ++rows;
        return true;
      },
      THeaderCallback(), &transactions);
  FUZZ_CHECK(added == transactions.size());
  FUZZ_CHECK(added <= rows);
  for (const TParsedTransaction *t : std::as_const(transactions))
    FUZZ_CHECK(std::isfinite(t->Amount()));
  qDeleteAll(transactions);
  TParsedAccount::ClearAccounts();
  SetNoBodyDetection(false);
  TDateHelper::SetCalendarYear(0);
  return 0;
}
