// Language files: the bytes are parsed as a language file, every entry of
// every section is split, and the file is loaded through the translator from
// a folder as a user-added language and applied to a window stand-in.
#include "FuzzCommon.h"

#include "infra/Translator.h"

namespace {

class TFuzzWindow : public ITranslatable {
public:
  explicit TFuzzWindow(QString section) : FSection(std::move(section)) {}
  void Translate(quint16 iKey, const QString &value) override { FLast = iKey + value.size(); }
  QString GetTranslateSectionName() const override { return FSection; }
  void PostTranslate() override {}

private:
  QString FSection;
  int FLast = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const TLanguageFileContent content = ParseLanguageFile(LanguageFileLines(bytes));
  for (const TLanguageSection &section : content) {
    FUZZ_CHECK(!section.Lines.isEmpty());
    FUZZ_CHECK(FindLanguageSection(content, section.Name) != nullptr);
    for (const QString &line : section.Lines) {
      quint16 key = 1;
      QString text;
      ParseLanguageEntry(line, key, text);
    }
  }

  // The same bytes as a user language file "zz.lng" in the program folder.
  WriteFuzzFile(data, size, "zz.lng");
  const QString folder = QString::fromStdString(FuzzFolder());
  TPellowTranslator translator(QStringLiteral("ledgrix"), folder);
  TFuzzWindow main(QStringLiteral("TfmMain")), other(QStringLiteral("TfmFiDir"));
  translator.Translate(&main);
  translator.SetLanguage(QStringLiteral("zz"));
  translator.Translate(&other);
  translator.GetTranslateStrings(QStringLiteral("TfmMain"));
  translator.RemoveForm(&main);
  translator.RemoveForm(&other);
  return 0;
}
