// The notice shown once, at the first interactive start: the points a new
// user must check before converting.
#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
class IDesktopServices;

// The address of the online user guide; while it is empty the notice's
// "Open guide" button and the Help menu's "Online Help" stay hidden.
inline constexpr const char *kOnlineGuideAddress = "";

class TConverterFirstNotice {
public:
  TConverterFirstNotice() = delete;
  // The notice lines in the current language, in order (simple HTML).
  static QStringList Lines();
  // The lines joined with line breaks, as the notice shows them.
  static QString Html();
  // Builds the notice (not shown), sized after parent.
  static QDialog *Create(QWidget *parent, IDesktopServices &services);
  // Builds and shows the notice modally, centred on parent, and returns when
  // it is closed. "Open guide" opens the guide through services.
  static void Show(QWidget *parent, IDesktopServices &services);
};
