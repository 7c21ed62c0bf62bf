// Amount recognition: every entry point of TAmountHelper on arbitrary text,
// under each decimal-separator setting. The fast clean-up must agree with the
// full one, and an accepted amount must be a finite number within the limit.
#include "FuzzCommon.h"

#include "recognition/AmountHelper.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const int separator = fdp.ConsumeIntegralInRange(0, 2);
  const quint8 decimals = fdp.ConsumeIntegral<quint8>();
  const QString format = ConsumeText(fdp, 32);
  const QString text = RemainingText(fdp);

  static const QString separators[] = {QString(), QStringLiteral("."), QStringLiteral(",")};
  TAmountHelper::SetDecimalSeparator(separators[separator]);

  for (bool keepalphas : {false, true}) {
    double d = 12.5;
    if (TAmountHelper::TryConvertAmount(text, d, keepalphas)) {
      FUZZ_CHECK(std::isfinite(d));
      FUZZ_CHECK(d <= TAmountHelper::MaxAmount);
    }
  }
  FUZZ_CHECK(std::isfinite(TAmountHelper::ConvertAmount(text)));
  TAmountHelper::isThisAmount(text);
  TAmountHelper::isThisEAmount(text);
  FUZZ_CHECK(AmountDetail::Cleanup(text, true) == AmountDetail::Cleanup(text, false));
  TAmountHelper::AmountCleanup(text);
  TAmountHelper::PrepareAmountFormat(decimals);
  TAmountHelper::NormalizeAmountFormat(format);
  TAmountHelper::SetDecimalSeparator(QString());
  return 0;
}
