// Settings reading: the bytes are an INI file opened by a settings store,
// which reads it and writes it back. Reading the written file again must give
// the same values, and reading values and lists never fails.
#include "FuzzCommon.h"

#include "infra/SettingsHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = WriteFuzzFile(data, size, "settings.ini");
  static const QStringList keys{
      QStringLiteral("inputdateformat"), QStringLiteral("DefaultCurrency"),
      QStringLiteral("CurrentProfile"),  QStringLiteral("language"),
      QStringLiteral("payees"),          QStringLiteral("0")};
  QStringList values, lists;
  {
    TStorage store;
    store.AssignFile(path);
    for (const QString &key : keys) {
      values.append(store.ReadString(key, QStringLiteral("?")));
      store.ReadInteger(key, -1);
      store.ReadBoolean(key, false);
      QStringList list;
      store.ReadStringList(key, list);
      lists.append(list.join(QLatin1Char('\n')));
    }
  }
  TStorage again;
  again.AssignFile(path);
  for (int i = 0; i < keys.size(); ++i) {
    FUZZ_CHECK(again.ReadString(keys.at(i), QStringLiteral("?")) == values.at(i));
    QStringList list;
    again.ReadStringList(keys.at(i), list);
    FUZZ_CHECK(list.join(QLatin1Char('\n')) == lists.at(i));
  }
  again.Close();

  TIniFile ini;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  ini.Parse(text);
  TIniFile reparsed;
  reparsed.Parse(ini.Text());
  for (const auto &[key, value] : ini.SectionValues(QStringLiteral("main")))
    FUZZ_CHECK(reparsed.Value(QStringLiteral("main"), key) ==
               ini.Value(QStringLiteral("main"), key));
  return 0;
}
