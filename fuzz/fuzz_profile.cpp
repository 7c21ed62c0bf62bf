// Profile reading: the bytes of a .csvmap file are decoded and loaded into a
// mapping. Saving and loading again must give the same lines, and the loaded
// mapping must drive a small statement through the body walk, however absurd
// its values.
#include "FuzzCommon.h"

#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TCSVConfig config;
  LoadCSVConfig(DecodeCSVProfileText(bytes), config);
  FUZZ_CHECK(config.SplitCount >= 0);
  FUZZ_CHECK(config.SplitFields.size() == config.SplitCount);
  FUZZ_CHECK(config.SplitCategoryFields.size() == config.SplitCount);

  QStringList saved;
  SaveCSVConfig(config, saved);
  TCSVConfig again;
  LoadCSVConfig(DecodeCSVProfileText(EncodeCSVProfileText(saved)), again);
  QStringList savedAgain;
  SaveCSVConfig(again, savedAgain);
  FUZZ_CHECK(saved == savedAgain);

  TDateHelper::InitDateState();
  TDateHelper::SetCalendarYear(2025);
  QStringList lines{QStringLiteral("Date,Payee,Memo,Amount,In,Out,Balance"),
                    QStringLiteral("01/02/2025,Shop,Card 1,-5.00,,5.00,95.00"),
                    QStringLiteral("01/03/2025,Salary,,100.00,100.00,,195.00"),
                    QStringLiteral("Total:,,,95.00,,,")};
  for (QChar sep : {QLatin1Char(';'), QLatin1Char('\t')})
    if (config.CFieldSeparator == sep)
      for (QString &l : lines)
        l.replace(QLatin1Char(','), sep);
  TParsedTransactionList transactions;
  QStringList names;
  const int added = ParseCSVLines(lines, config, &names, QString(), TRowCallback(),
                                  THeaderCallback(), &transactions);
  FUZZ_CHECK(added == transactions.size());
  qDeleteAll(transactions);
  TParsedAccount::ClearAccounts();
  TDateHelper::SetCalendarYear(0);
  return 0;
}
