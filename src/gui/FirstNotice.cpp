/*
 * Builds the first-start notice from a fixed table of English lines, each replaced by its text in
 * the current language where there is one. Lines looks the texts up, Html joins them, Create puts
 * them into a dialog with its buttons, and Show runs that dialog and deletes it. The services
 * object is used only when the guide button is clicked.
 */
#include "gui/FirstNotice.h"

#include "app/AppTexts.h"
#include "gui/DesktopServices.h"
#include "gui/MainTexts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The position of a line sets its language number: the third line is kNoticeFirstLine + 2. A line
// put in the middle shifts the numbers of those after it.
const char *const kNoticeLines[] = {
    "IMPORTANT! Please read below.",
    "<br>When converting CSV or Excel files:",
    "- Check dates - You can choose how dates are shown after parsing, you can adjust input date "
    "format as output date format if applicable",
    "- Expenses must be negative and payments to the account positive, use Change +/- once per "
    "file",
    "- Transactions tab shows data after parsing, click the Review Mapping button to reassign "
    "columns",
    "- OFX/QBO/QFX files do not carry categories (expense/income account names), you can map the "
    "category as memo",
    "- Use Account Name, Account Type columns in Review Mapping for multiple accounts on the same "
    "CSV/Excel file only",
    "<br>Before converting, make sure to set the following:",
    "- Account Type - Checking or Credit Card, make sure to select it before converting",
    "- Account # - Enter actual account number, change for different accounts",
    "- INTU.BID - Click the Look Up button to locate your bank or keep default value 3000 (Wells "
    "Fargo).",
    "- Bank ID - Leave empty unless you know you need to set it",
    "- Backup your Quicken data file before importing",
};

} // namespace

QStringList TConverterFirstNotice::Lines() {
  QStringList lines;
  int key = kNoticeFirstLine;
  for (const char *line : kNoticeLines)
    lines.append(MainText(key++, QString::fromUtf8(line)));
  return lines;
}

QString TConverterFirstNotice::Html() {
  // A line that itself starts with a break follows the joining break, which leaves a blank line
  // above it and so separates the groups.
  return Lines().join(QStringLiteral("<br>"));
}

void TConverterFirstNotice::Show(QWidget *parent, IDesktopServices &services) {
  QDialog *dialog = Create(parent, services);
  dialog->exec();
  delete dialog;
}

// The caller has to delete the dialog when parent is null; a parent would otherwise delete it with
// itself.
QDialog *TConverterFirstNotice::Create(QWidget *parent, IDesktopServices &services) {
  auto *d = new QDialog(parent);
  QDialog &dialog = *d;
  dialog.setObjectName(QStringLiteral("fmFirstNotice"));
  dialog.setWindowTitle(QLatin1String(kProductName));
  auto *layout = new QVBoxLayout(&dialog);
  auto *text = new QTextBrowser(&dialog);
  text->setObjectName(QStringLiteral("meNotice"));
  text->setOpenExternalLinks(true);
  text->setFrameShape(QFrame::NoFrame);
  text->viewport()->setAutoFillBackground(false);
  text->document()->setDocumentMargin(20);
  text->setHtml(Html());
  layout->addWidget(text, 1);
  auto *buttons = new QHBoxLayout;
  auto *guide = new QPushButton(MainText(kTextOpenGuide, QStringLiteral("Open guide")), &dialog);
  guide->setObjectName(QStringLiteral("btOpenGuide"));
  guide->setVisible(QString::fromUtf8(kOnlineGuideAddress).size() > 0);
  // The handler holds services by reference, so services must outlive the dialog. Opening the
  // guide leaves the notice open.
  QObject::connect(guide, &QPushButton::clicked, &dialog,
                   [&services] { services.OpenDocument(QString::fromUtf8(kOnlineGuideAddress)); });
  auto *ok = new QPushButton(MainText(kTextOk, QStringLiteral("Ok")), &dialog);
  ok->setObjectName(QStringLiteral("btOk"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  buttons->addWidget(guide);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  // Multiplies before dividing, as 7 / 10 alone is 0 in integers. A visible parent of 1000 by 700
  // gives 700 by 560; a hidden or missing one gives the fixed size.
  if (parent && parent->isVisible())
    dialog.resize(parent->width() * 7 / 10, parent->height() * 8 / 10);
  else
    dialog.resize(600, 400);
  return d;
}
