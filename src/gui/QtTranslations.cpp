/*
 * Keeps at most one Qt catalogue installed in the application and remembers the last code asked
 * for. A new request first takes the old catalogue out, then tries to load the new one, so a
 * failed try leaves Qt's own English.
 */
#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// After a failed try Requested holds the code while Code stays empty, so the same code is not
// tried again.
struct TInstalled {
  std::unique_ptr<QTranslator> Catalogue;
  QString Code;
  QString Requested;
  bool Known = false; // Requested has been tried
};

TInstalled &Installed() {
  static TInstalled installed;
  return installed;
}

} // namespace

bool UseQtTranslations(const QString &code) {
  TInstalled &state = Installed();
  const QString wanted = code.toLower();
  // Every re-translation of the window asks again; the catalogue is loaded
  // only when the language changed.
  if (state.Known && wanted == state.Requested)
    return state.Catalogue != nullptr;
  state.Known = true;
  state.Requested = wanted;
  if (state.Catalogue) {
    QCoreApplication::removeTranslator(state.Catalogue.get());
    state.Catalogue.reset();
    state.Code.clear();
  }
  if (wanted.isEmpty() || wanted == QLatin1String("default"))
    return false;
  const QLocale locale(QString(wanted).replace(QLatin1Char('-'), QLatin1Char('_')));
  if (locale.language() == QLocale::C)
    return false;
  auto catalogue = std::make_unique<QTranslator>();
  if (!catalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(catalogue.get());
  // The application keeps only a pointer, so the catalogue has to be owned here while it is
  // installed.
  state.Catalogue = std::move(catalogue);
  state.Code = wanted;
  return true;
}

QString QtTranslationsLanguage() {
  return Installed().Code;
}
