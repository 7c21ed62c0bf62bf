// Description clean-up: payee derivation, bank boilerplate removal, check
// numbers and rename rules on arbitrary text. A non-empty memo always gives a
// payee, and a check number is a non-zero 32-bit integer.
#include "FuzzCommon.h"

#include "recognition/ParserCommons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const bool wholeValue = fdp.ConsumeBool();
  const QString text = ConsumeText(fdp, 1024);
  const QString defaultValue = ConsumeText(fdp, 32);
  const QStringList rules = RemainingText(fdp).split(QLatin1Char('\n'));

  const QString payee = PayeeFromMemo(text);
  if (!text.isEmpty())
    FUZZ_CHECK(!payee.isEmpty());
  RemoveBankPhrases(text);
  const QString check = ExtractCheckNumber(text);
  if (!check.isEmpty()) {
    bool ok = false;
    const qint64 n = check.toLongLong(&ok);
    FUZZ_CHECK(ok && n != 0 && n >= INT32_MIN && n <= UINT32_MAX);
  }
  ApplyMappingRule(text, rules, defaultValue, wholeValue);
  ApplyMappingRule(payee, rules, QString(), !wholeValue);
  return 0;
}
