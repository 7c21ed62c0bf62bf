// The main window's account of the reading: the strip above the transaction
// list that says how each input was read, the doubts list that leads to the
// rows concerned, and the status bar with the totals of the checked rows and
// the last message. What they show is worked out in app/ReadSummary.
#include "gui/MainWindow.h"

#include "app/AppTexts.h"
#include "app/ParsedTransactionView.h"
#include "app/ReadSummary.h"
#include "gui/DoubtsModel.h"
#include "gui/MainTexts.h"
#include "gui/OutputOptionsPanel.h"
#include "gui/TransactionModel.h"
#include "model/ParsedTransaction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Rows whose heights follow their wrapped text: above this many the list
// keeps one line per row.
constexpr int kFittedDoubtRows = 200;

// Between the facts of the strip.
const QString kFactGap = QStringLiteral("  \u00b7  ");

} // namespace

// Builds the strip above the transaction list. It starts hidden and without facts: ShowReadReports
// decides whether it shows, and ShowReadFacts fills the text. The title's wording arrives through
// the setter given to AddCaption.
QWidget *TfmMain::BuildReadStrip(QWidget *parent) {
  paReadStrip = new QWidget(parent);
  paReadStrip->setObjectName(QStringLiteral("paReadStrip"));
  auto *row = new QHBoxLayout(paReadStrip);
  row->setContentsMargins(0, 0, 0, 0);
  laReadTitle = new QLabel(paReadStrip);
  laReadTitle->setObjectName(QStringLiteral("laReadTitle"));
  cbReadInput = new QComboBox(paReadStrip);
  cbReadInput->setObjectName(QStringLiteral("cbReadInput"));
  cbReadInput->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Starts hidden, and ShowReadReports shows it only for two or more inputs. ShowReadFacts reads
  // this same state: with the box hidden, the facts themselves must name the input.
  cbReadInput->setVisible(false);
  laReadTitle->setBuddy(cbReadInput);
  laReadFacts = new QLabel(paReadStrip);
  laReadFacts->setObjectName(QStringLiteral("laReadFacts"));
  // The facts hold input labels and other text taken from the reports, so characters such as <
  // must appear as they are and not be taken for markup.
  laReadFacts->setTextFormat(Qt::PlainText);
  laReadFacts->setWordWrap(true);
  laReadFacts->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(laReadTitle, 0, Qt::AlignTop);
  row->addWidget(cbReadInput, 0, Qt::AlignTop);
  row->addWidget(laReadFacts, 1);
  paReadStrip->setVisible(false);
  AddCaption(kTextReadTitle, QStringLiteral("How it was read:"), 0,
             [this](const QString &t) { laReadTitle->setText(t); });
  return paReadStrip;
}

// Builds the doubts list with its title, hidden until ShowReadReports finds a doubt to show. The
// model has this window as its parent, and the headings are kept in FDoubtCaptions so that one of
// them can change while the others stay.
QWidget *TfmMain::BuildDoubtsList(QWidget *parent) {
  paDoubts = new QWidget(parent);
  paDoubts->setObjectName(QStringLiteral("paDoubts"));
  auto *box = new QVBoxLayout(paDoubts);
  box->setContentsMargins(0, 0, 0, 0);
  laDoubts = new QLabel(paDoubts);
  laDoubts->setObjectName(QStringLiteral("laDoubts"));
  laDoubts->setWordWrap(true);
  lvDoubts = new QTableView(paDoubts);
  lvDoubts->setObjectName(QStringLiteral("lvDoubts"));
  lvDoubts->setSelectionMode(QAbstractItemView::SingleSelection);
  lvDoubts->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDoubts->verticalHeader()->setVisible(false);
  lvDoubts->horizontalHeader()->setStretchLastSection(true);
  lvDoubts->setWordWrap(true);
  lvDoubts->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Room for the header and two doubts of two lines, at any font size.
  lvDoubts->setMinimumHeight(lvDoubts->fontMetrics().lineSpacing() * 6);
  FDoubtsModel = new TDoubtsModel(this);
  lvDoubts->setModel(FDoubtsModel);
  laDoubts->setBuddy(lvDoubts);
  box->addWidget(laDoubts);
  box->addWidget(lvDoubts, 1);
  paDoubts->setVisible(false);

  const struct {
    int Column;
    int Key;
    const char *English;
  } captions[] = {{TDoubtsModel::colInput, kTextDoubtInput, "Input"},
                  {TDoubtsModel::colLine, kTextDoubtLine, "Line"},
                  {TDoubtsModel::colText, kTextDoubtText, "Doubt"}};
  // The setters below write by column number, so a slot for each column must exist before the
  // first of them can run.
  for (int i = 0; i < TDoubtsModel::kColumnCount; ++i)
    FDoubtCaptions.append(QString());
  for (const auto &c : captions) {
    // Copied so that the setter can keep it: the captions table is local to this method, and a
    // reference into it would dangle once the method returns.
    const int column = c.Column;
    AddCaption(c.Key, QString::fromLatin1(c.English), 0, [this, column](const QString &t) {
      FDoubtCaptions[column] = t;
      FDoubtsModel->SetCaptions(FDoubtCaptions);
    });
  }
  return paDoubts;
}

// The message label takes the free width on the left; the three totals are permanent widgets,
// which a status bar keeps at the right. UpdateStatusBar fills the totals and SetStatusMessage the
// message.
void TfmMain::BuildStatusBar() {
  QStatusBar *bar = statusBar();
  bar->setObjectName(QStringLiteral("sbMain"));
  laStatusMessage = new QLabel(bar);
  laStatusMessage->setObjectName(QStringLiteral("laStatusMessage"));
  // A long path shortens the message, never widens the window.
  laStatusMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Messages may carry paths or names, which must not be read as markup.
  laStatusMessage->setTextFormat(Qt::PlainText);
  laStatusRows = new QLabel(bar);
  laStatusRows->setObjectName(QStringLiteral("laStatusRows"));
  laStatusMoney = new QLabel(bar);
  laStatusMoney->setObjectName(QStringLiteral("laStatusMoney"));
  laStatusDates = new QLabel(bar);
  laStatusDates->setObjectName(QStringLiteral("laStatusDates"));
  bar->addWidget(laStatusMessage, 1);
  bar->addPermanentWidget(laStatusRows);
  bar->addPermanentWidget(laStatusMoney);
  bar->addPermanentWidget(laStatusDates);
}

// Needs the widgets and models to be in place: lvImport gets a new selection model whenever a
// model is set on it, and a connection made to the earlier one would no longer follow the list.
void TfmMain::ConnectReadViews() {
  connect(cbReadInput, &QComboBox::currentIndexChanged, this, [this] { ShowReadFacts(); });
  // The strip follows the input of the row the user is on.
  connect(lvImport->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            // With no current row the index is invalid and its row is -1, so the result is tested
            // for null before use.
            const TParsedTransaction *t = FListModel->At(current.row());
            // The box has one item per report, so a transaction's source serves as the item index.
            // With two inputs, sources 0 and 1 select an item and any other value leaves the box
            // alone.
            if (t && cbReadInput->isVisible() && t->Source() >= 0 &&
                t->Source() < cbReadInput->count())
              cbReadInput->setCurrentIndex(t->Source());
          });
  // Activation brings in the keyboard beside the mouse. Where a click also activates, ShowDoubtRow
  // runs twice for the same row and ends in the same state.
  for (auto signal : {&QAbstractItemView::clicked, &QAbstractItemView::activated})
    connect(lvDoubts, signal, this, [this](const QModelIndex &i) { ShowDoubtRow(i.row()); });
  // Check marks, signs and the list itself change the totals.
  connect(FListModel, &QAbstractItemModel::dataChanged, this, &TfmMain::ScheduleStatusUpdate);
  connect(FListModel, &QAbstractItemModel::modelReset, this, &TfmMain::ScheduleStatusUpdate);
  connect(FListModel, &QAbstractItemModel::layoutChanged, this, &TfmMain::ScheduleStatusUpdate);
  // The number of decimals and the date format alter no total, only how the amounts and dates are
  // written; the same update redraws them.
  connect(paRight->AmountDecimals(), &QSpinBox::valueChanged, this, &TfmMain::ScheduleStatusUpdate);
  connect(cbShowDateFormat, &QComboBox::currentIndexChanged, this, &TfmMain::ScheduleStatusUpdate);
  // The first fill is made directly, so the labels have text before any signal arrives.
  UpdateStatusBar();
}

// Gives a reason's caption in the user's language, with LeftOutReasonText as the text to fall back
// on. The strip's hint and ShowDoubtRow both use it, so a reason is worded alike in both places.
QString TfmMain::LeftOutReasonCaption(TLeftOutReason reason) const {
  // The first six reasons have their texts in a row; the later ones were
  // numbered after other texts had taken the places that follow.
  switch (reason) {
  case TLeftOutReason::Hidden:
    return Text(kTextReasonHidden, LeftOutReasonText(reason));
  case TLeftOutReason::Pending:
    return Text(kTextReasonPending, LeftOutReasonText(reason));
  // The key is the row's start plus the reason's number: number 3 reads kTextReasonSummary + 3. A
  // new reason whose key does not follow that row needs a case of its own above.
  default:
    return Text(kTextReasonSummary + static_cast<int>(reason), LeftOutReasonText(reason));
  }
}

// Refreshes the strip and the doubts list from the workflow after a reading. The inputs come
// first, then the facts of the chosen input, then the doubts of the whole workflow.
void TfmMain::ShowReadReports() {
  // The model is made in BuildDoubtsList; a call before that has no widgets to fill.
  if (!FDoubtsModel)
    return;
  const QList<TReadReport> &reports = FWorkflow.ParseReports;
  {
    // Clearing and refilling the box changes its index, and each change would run ShowReadFacts on
    // a half-filled box. The signals stay off to the end of this block, and the facts are drawn
    // once below.
    const QSignalBlocker block(cbReadInput);
    const int keep = cbReadInput->currentIndex();
    cbReadInput->clear();
    for (const TReadReport &r : reports)
      cbReadInput->addItem(r.Label);
    // Keeps the chosen position if it still exists. With index 2 kept and only two reports now, 2
    // < 2 fails and the first is chosen. With no reports the box stays without a current item, and
    // ShowReadFacts clears the strip.
    cbReadInput->setCurrentIndex(keep >= 0 && keep < reports.size() ? keep : 0);
  }
  // Must come before ShowReadFacts, which looks at whether the box is hidden.
  cbReadInput->setVisible(reports.size() > 1);
  paReadStrip->setVisible(!reports.isEmpty());
  ShowReadFacts();

  const QList<TDoubtEntry> doubts = DoubtEntries(FWorkflow);
  FDoubtsModel->SetDoubts(doubts);
  paDoubts->setVisible(!doubts.isEmpty());
  laDoubts->setText(FormatText(Text(kTextDoubtsTitle, QStringLiteral("Doubts (%d): click one to "
                                                                     "show its row.")),
                               QString::number(doubts.size())));
  // Columns are sized before rows, because the height of wrapped text depends on the width left
  // for it. Fitting the heights measures the rows one by one, hence the limit.
  if (!doubts.isEmpty()) {
    lvDoubts->resizeColumnToContents(TDoubtsModel::colInput);
    lvDoubts->resizeColumnToContents(TDoubtsModel::colLine);
    if (doubts.size() <= kFittedDoubtRows)
      lvDoubts->resizeRowsToContents();
  }
}

// Writes the facts of the input chosen in the box and puts the details of its left-out rows into
// the hint. It runs on each change of the box and once after ShowReadReports has refilled it.
void TfmMain::ShowReadFacts() {
  const int i = cbReadInput->currentIndex();
  if (i < 0 || i >= FWorkflow.ParseReports.size()) {
    laReadFacts->clear();
    // The hint goes with the text; otherwise hovering would still list left-out rows of an earlier
    // reading.
    laReadFacts->setProperty("ownHint", QString());
    return;
  }
  const TReadReport &r = FWorkflow.ParseReports.at(i);
  QStringList facts;
  // Asks isHidden and not isVisible, because a box inside a window not yet on screen is not
  // visible either, though it may be meant to show.
  if (cbReadInput->isHidden())
    facts.append(r.Label);
  if (!r.Encoding.isEmpty()) {
    // How the encoding was decided, in the user's language.
    static const struct {
      int Key;
      const char *English;
    } kHows[] = {{kTextHowChosen, "chosen"},     {kTextHowBom, "byte-order mark"},
                 {kTextHowDetected, "detected"}, {kTextHowDefault, "default (Western)"},
                 {kTextHowUtf8, "valid UTF-8"},  {kTextHowUtf16, "UTF-16 without a mark"},
                 {kTextHowAscii, "plain ASCII"}};
    // The report carries the English wording, which is looked up here to find its translation. A
    // wording not in the table is shown unchanged.
    QString how = r.EncodingHow;
    for (const auto &h : kHows)
      if (how == QLatin1String(h.English)) {
        how = Text(h.Key, how);
        break;
      }
    QString encoding = r.Encoding;
    // The brackets are dropped when they would only repeat the name. "UTF-8" decided as "valid
    // UTF-8" gives "UTF-8 (valid UTF-8)", while a wording equal to the name but for case adds
    // nothing.
    if (!how.isEmpty() && how.compare(encoding, Qt::CaseInsensitive) != 0)
      encoding += QStringLiteral(" (") + how + QLatin1Char(')');
    facts.append(FormatText(Text(kTextReadEncoding, QStringLiteral("Encoding: %s")), encoding));
  }
  // The separator by the field-separator box's own names.
  const QChar sep = r.Mapping.CFieldSeparator;
  // Stays empty for a null or a space separator, and then the fact is left out. A character
  // without a name of its own is quoted, so a bar reads "|".
  QString sepName;
  if (sep == QLatin1Char(','))
    sepName = Text(10407, QStringLiteral("Comma (,)"));
  else if (sep == QLatin1Char(';'))
    sepName = Text(10408, QStringLiteral("Semicolon (;)"));
  else if (sep == QLatin1Char('\t'))
    sepName = Text(10409, QStringLiteral("Tab"));
  else if (!sep.isNull() && sep != QLatin1Char(' '))
    sepName = QStringLiteral("\"") + sep + QLatin1Char('"');
  if (!sepName.isEmpty())
    facts.append(FormatText(Text(kTextReadSeparator, QStringLiteral("Separator: %s")), sepName));
  if (!r.DateOrder.isEmpty())
    facts.append(FormatText(
        r.DateOrderEvidence > 0
            ? Text(kTextReadDatesProven, QStringLiteral("Dates: %s, proven by the file"))
            : Text(kTextReadDatesUnproven, QStringLiteral("Dates: %s, not proven: check them")),
        r.DateOrder));
  facts.append(r.HeaderLine > 0
                   ? FormatText(Text(kTextReadHeader, QStringLiteral("Header: line %d")),
                                QString::number(r.HeaderLine))
                   : Text(kTextReadNoHeader, QStringLiteral("No header line")));
  facts.append(FormatText(Text(kTextReadRows, QStringLiteral("Rows read: %d")),
                          QString::number(r.RowsRead)));
  facts.append(FormatText(Text(kTextReadLeftOut, QStringLiteral("Left out: %d")),
                          QString::number(r.LeftOut.size())));
  // A fact wraps as a whole: the line breaks only between facts (not at its
  // spaces, nor after the slashes of "M/D/Y").
  for (QString &fact : facts) {
    // Done after all facts are complete, so that labels and translated texts are covered too. The
    // gap is joined in afterwards and keeps its ordinary spaces, which are the places where the
    // line may break.
    fact.replace(QLatin1Char(' '), QChar(0x00a0));
    fact.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
  }
  laReadFacts->setText(facts.join(kFactGap));
  // Hovering names the reasons and the lines of the rows left out.
  QStringList reasons;
  // One line per reason, with the count, the caption and the line numbers. The three values go in
  // through a single arg call, so a percent sign inside a caption is not taken for a further
  // placeholder.
  for (const TLeftOutGroup &g : GroupLeftOut(r))
    reasons.append(QStringLiteral("%1 \u00d7 %2: %3")
                       .arg(QString::number(g.Lines.size()), LeftOutReasonCaption(g.Reason),
                            LineListText(g.Lines)));
  laReadFacts->setProperty("ownHint", reasons.join(QLatin1Char('\n')));
}

// Leads from a doubt to its transaction. If that is in the list, it becomes the current row; if
// not, the hint says why there is no row to go to. In both cases the hint also holds the doubt's
// location text.
void TfmMain::ShowDoubtRow(int row) {
  const TDoubtEntry *e = FDoubtsModel->At(row);
  if (!e)
    return;
  const TDoubtTarget target = FindDoubtTarget(FWorkflow, *e);
  // Stays -1 both when the doubt has no transaction and when its transaction is not listed; the
  // messages further down serve both.
  const int shown = target.Transaction >= 0 ? FListModel->RowOf(target.Transaction) : -1;
  const QString located = DoubtLocationText(e->Doubt);
  if (shown >= 0) {
    pcMain->setCurrentWidget(tsTransactions);
    const QModelIndex index = FListModel->index(shown, TTransactionModel::colRow);
    // Changing the current row also fires the connection made in ConnectReadViews, so the strip
    // can turn to the input this row came from.
    lvImport->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    lvImport->scrollTo(index, QAbstractItemView::PositionAtCenter);
    SetHint(located, true);
    return;
  }
  QString text;
  if (target.Line == 0)
    text = FormatText(Text(kTextWholeInput, QStringLiteral("This concerns the whole of %s:")),
                      e->Doubt.Input);
  else if (target.LeftOut)
    text = FormatText(FormatText(FormatText(Text(kTextDoubtLeftOut,
                                                 QStringLiteral("Line %d of %s was left out: %s.")),
                                            QString::number(target.Line)),
                                 e->Doubt.Input),
                      LeftOutReasonCaption(target.Reason));
  else
    text = FormatText(
        FormatText(Text(kTextDoubtNotListed, QStringLiteral("Line %d of %s is not in the list.")),
                   QString::number(target.Line)),
        e->Doubt.Input);
  SetHint(text + QLatin1Char('\n') + located, true);
}

// Gathers a burst of changes into one count. If 500 rows signal a change one after another, the
// first sets the timer, the other 499 return at once, and the totals are worked out when control
// is back in the event loop.
void TfmMain::ScheduleStatusUpdate() {
  if (FStatusPending)
    return;
  FStatusPending = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the count, so that a change signalled from then on can schedule another.
    FStatusPending = false;
    UpdateStatusBar();
  });
}

// Works out the totals afresh from the workflow's transactions, not from the view. An update that
// falls into a busy time is dropped and not stored, so the end of a job has to ask for a new one.
void TfmMain::UpdateStatusBar() {
  // A job replaces the list meanwhile; it counts again when it is done.
  if (FBusy || !laStatusRows)
    return;
  const TListSummary s = SummarizeList(FWorkflow.transactions);
  laStatusRows->setText(
      FormatText(FormatText(Text(kTextStatusRows, QStringLiteral("%d of %d rows checked")),
                            QString::number(s.Checked)),
                 QString::number(s.Listed)));
  const int decimals = paRight->AmountDecimals()->value();
  laStatusMoney->setText(FormatText(Text(kTextStatusIn, QStringLiteral("In: %s")),
                                    FormatGroupedAmount(s.In, decimals)) +
                         QStringLiteral("  ") +
                         FormatText(Text(kTextStatusOut, QStringLiteral("Out: %s")),
                                    FormatGroupedAmount(s.Out, decimals)));
  const QString format = TParsedTransactionView::ViewDateFormat();
  // A first date of 0 means that there is no date to show; the label is then emptied and hidden,
  // so it takes no room in the bar.
  laStatusDates->setText(
      s.FirstDate == 0 ? QString()
                       : FormatText(FormatText(Text(kTextStatusDates, QStringLiteral("%s to %s")),
                                               FormatViewDate(s.FirstDate, format)),
                                    FormatViewDate(s.LastDate, format)));
  laStatusDates->setVisible(s.FirstDate != 0);
}

// The label may cut a long message short, so the full text also goes into the tooltip and the
// hint.
void TfmMain::SetStatusMessage(const QString &text) {
  laStatusMessage->setText(text);
  laStatusMessage->setToolTip(text);
  laStatusMessage->setProperty("ownHint", text);
}
