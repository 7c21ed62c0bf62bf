#include "app/Workflow.h"
#include "infra/Progress.h"

#include "app/AppTexts.h"
#include "app/ParsedTransactionView.h"
#include "app/RunState.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "import/SourceLoading.h"
#include "import/TextDecoding.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Adds the time since construction to a stage's total.
class TStageClock {
public:
  explicit TStageClock(double &total) : FTotal(total) { FTimer.start(); }
  ~TStageClock() { FTotal += static_cast<double>(FTimer.nsecsElapsed()) / 1e9; }
  TStageClock(const TStageClock &) = delete;
  TStageClock &operator=(const TStageClock &) = delete;

private:
  double &FTotal;
  QElapsedTimer FTimer;
};

void Negate(TParsedTransaction *t) {
  t->SetAmount(-t->Amount());
  const int parts = t->SplitCount();
  for (int i = 0; i < parts; ++i) {
    if (TParsedTransaction *s = t->SplitAt(i))
      s->SetAmount(-s->Amount());
  }
}

} // namespace

TConversionWorkflow::TConversionWorkflow() {
  ResetCSVConfig(conf);
}

TConversionWorkflow::~TConversionWorkflow() {
  ClearListView();
}

void TConversionWorkflow::ApplyOptions(const TWorkflowOptions &o) {
  options = o;
  renameTables.Payee = o.PayeeMapping;
  renameTables.PayeeCategory = o.PayeeCategoryMapping;
  renameTables.Category = o.CategoryMapping;
  accountMapping.MemorizedAccounts = o.MemorizedAccountIDs;
  accountMapping.MemorizedAccountMapping = o.AccountMapping;
  ApplyProcessWideOptions();
}

void TConversionWorkflow::ApplyProcessWideOptions() const {
  TDateHelper::SetDefaultYear(options.Year);
  TParsedTransactionView::SetViewDateFormat(options.ShowDates);
}

void TConversionWorkflow::CollectOptions() {
  MappingCleanup(renameTables.Payee);
  MappingCleanup(renameTables.PayeeCategory);
  MappingCleanup(renameTables.Category);
  options.PayeeMapping = renameTables.Payee;
  options.PayeeCategoryMapping = renameTables.PayeeCategory;
  options.CategoryMapping = renameTables.Category;
  options.MemorizedAccountIDs = accountMapping.MemorizedAccounts;
  options.AccountMapping = accountMapping.MemorizedAccountMapping;
}

void TConversionWorkflow::Message(TMessageKind kind, const QString &text) const {
  if (OnMessage)
    OnMessage(kind, text);
}

void TConversionWorkflow::SelectProfile(const QString &name) {
  SelectedProfile = name;
  ReloadFile();
}

// --- Loading -----------------------------------------------------------------

namespace {

QString CannotOpenText() {
  return MainText(10049, QStringLiteral("Cannot open the file. If you have it opened in Excel, "
                                        "please close it first."));
}

QString CannotOpenWorkbookText() {
  return MainText(10511,
                  QStringLiteral("It looks like I cannot open this excel file. Please make sure it "
                                 "is not opened in Excel right now, otherwise save it as CSV or "
                                 "copy to clipboard (press CTRL+A, then CTRL+C) and click Paste "
                                 "from clipboard here."));
}

} // namespace

bool TConversionWorkflow::ReadSourceFile(const QString &fileName, TLoadedSource &source,
                                         QString &why) {
  TStageClock clock(timings.Read);
  source = TLoadedSource();
  source.Path = fileName;
  source.Label = QFileInfo(fileName).fileName();
  if (!QFileInfo(fileName).isFile()) {
    why = QFileInfo::exists(fileName) ? QStringLiteral("not a file")
                                      : QStringLiteral("file not found");
    return false;
  }
  switch (SourceKindOfFile(fileName)) {
  case TSourceKind::Excel:
    if (ReadExcelSource(fileName, source.Lines, nullptr, &source.LineNumbers))
      return true;
    why = CannotOpenWorkbookText();
    return false;
  case TSourceKind::Text:
    if (ReadTextSource(fileName, options.InputEncoding, source.Lines, &source.Encoding,
                       &source.LineNumbers, &source.EncodingHow))
      return true;
    if (!TProgress::Canceled())
      why = CannotOpenText();
    return false;
  case TSourceKind::Unsupported:
    break;
  }
  why = QStringLiteral("not a CSV, TXT, XLS or XLSX file");
  return false;
}

void TConversionWorkflow::ParseSource(TLoadedSource &source, bool remapOnEmpty) {
  // Pasted text is read with the tab as the list separator.
  TRegionalScope regional;
  if (source.Pasted)
    Regional().ListSeparator = QLatin1Char('\t');
  RawLines = source.Lines;
  // The field-separator box overrides detection for files; pasted text keeps
  // its tabs.
  static const QChar kChoices[] = {QChar(), QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
  FForcedSeparator = source.Pasted || options.FieldSeparator < 1 || options.FieldSeparator > 3
                         ? QChar()
                         : kChoices[options.FieldSeparator];
  FLineNumbers = &source.LineNumbers;
  LoadTransactions(source.Label, source.Lines, SelectedProfileName(), remapOnEmpty);
  FLineNumbers = nullptr;
  FForcedSeparator = QChar();
  if (!ParseReports.isEmpty()) {
    ParseReports.last().Encoding = source.Encoding;
    ParseReports.last().EncodingHow = source.EncodingHow;
  }
}

void TConversionWorkflow::FinishLoad() {
  TStageClock clock(timings.Payees);
  FillPayeeCategoryMapping();
  RebuildList(true, true);
  UpdateAccountMapping();
}

bool TConversionWorkflow::LoadSourceFile(const QString &fileName) {
  TLoadedSource source;
  QString why;
  const bool read = ReadSourceFile(fileName, source, why);
  if (read) {
    FDeferListRebuild = true;
    Sources.append(std::move(source));
    ParseSource(Sources.last(), true);
    FDeferListRebuild = false;
  } else if (SourceKindOfFile(fileName) != TSourceKind::Unsupported &&
             QFileInfo(fileName).isFile()) {
    Message(SourceKindOfFile(fileName) == TSourceKind::Excel ? TMessageKind::Information
                                                             : TMessageKind::Error,
            why);
  }
  HelpText.clear();
  FinishLoad();
  return read;
}

void TConversionWorkflow::LoadStreamText(const QByteArray &data, const QString &label) {
  TLoadedSource source;
  source.Label = label;
  source.Streamed = true;
  {
    TStageClock clock(timings.Read);
    DecodeTextSource(data, options.InputEncoding, source.Lines, &source.Encoding,
                     &source.LineNumbers, &source.EncodingHow);
  }
  FDeferListRebuild = true;
  Sources.append(std::move(source));
  ParseSource(Sources.last(), true);
  FDeferListRebuild = false;
  HelpText.clear();
  FinishLoad();
}

bool TConversionWorkflow::LoadSourceFiles(const QStringList &fileNames) {
  QList<TLoadedSource> read;
  QStringList failures;
  for (const QString &fileName : fileNames) {
    TLoadedSource source;
    QString why;
    if (ReadSourceFile(fileName, source, why))
      read.append(std::move(source));
    else
      failures << QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(), why);
    // Cancelled while reading: the loaded work stays as it was.
    if (TProgress::Canceled())
      return false;
  }
  if (!failures.isEmpty())
    Message(TMessageKind::Error,
            FormatText(MainText(10545, QStringLiteral("These files could not be read: %s")),
                       failures.join(QStringLiteral("; "))));
  if (read.isEmpty() || TProgress::Canceled())
    return false;
  // At least one file was read: it replaces the loaded work.
  ClearListView();
  Sources = std::move(read);
  FDeferListRebuild = true;
  int found = 0;
  for (TLoadedSource &source : Sources) {
    const qsizetype before = transactions.size();
    ParseSource(source, false);
    found += static_cast<int>(transactions.size() - before);
  }
  FDeferListRebuild = false;
  FinishLoad();
  if (found == 0)
    Message(TMessageKind::Information,
            MainText(10509, QStringLiteral("I could not find any transactions in this file. Please "
                                           "check the source tab.")));
  SetLoadedHelpText(found);
  return true;
}

bool TConversionWorkflow::LoadClipboardText(const QString &text) {
  if (text.isEmpty()) {
    Message(TMessageKind::Information,
            MainText(10204, QStringLiteral("Clipboard appears to be empty. Please copy your data "
                                           "to clipboard first")));
    return false;
  }
  TLoadedSource source;
  source.Label = QStringLiteral("Clipboard");
  source.Pasted = true;
  source.PastedText = text;
  {
    TStageClock clock(timings.Read);
    source.Lines = SplitTextLines(text);
  }
  // Cancelled while splitting: the loaded work stays as it was.
  if (TProgress::Canceled())
    return false;
  ClearListView();
  Sources = {std::move(source)};
  ParseSource(Sources.last(), true);
  return true;
}

int TConversionWorkflow::ParseLines(QStringList &lines, const QString &label) {
  TStageClock clock(timings.Convert);
  BodyLines.clear();
  const TRowCallback rowCallback = [this](int rowIndex, const QStringList &, const QString &,
                                          const TCSVConfig &, const QStringList &cells) {
    BodyLines.append(rowIndex);
    if (OnTableRow)
      OnTableRow(rowIndex, cells);
    return false;
  };
  THeaderCallback headerCallback;
  if (OnTableHeader)
    headerCallback = [this](const QStringList &names) { OnTableHeader(names); };
  FLastColumnNames.clear();
  TParseStats stats;
  stats.LineNumbers = FLineNumbers;
  const int found = ParseCSVLines(lines, conf, &FLastColumnNames, label, rowCallback,
                                  headerCallback, &transactions, &stats);
  FLastSummaryRowsSkipped = stats.SummaryRowsSkipped;
  FLastStats = std::move(stats);
  ParsedLines = lines;
  return found;
}

int TConversionWorkflow::LoadTransactions(const QString &aLabel, QStringList &Lines,
                                          const QString &ProfileName, bool RemapOnEmpty) {
  SetNoBodyDetection(options.ParseAsIs);
  TDateHelper::SetPreferredDateFormat(options.InputDateFormat);
  TDateHelper::ConsiderDotAsSeparator(true);
  TDateHelper::DateDotSeparatorConfirmed(false);

  const qsizetype first = transactions.size();
  bool profileLoaded = false;
  {
    TStageClock clock(timings.Detect);
    if (!ProfileName.isEmpty()) {
      // A missing profile keeps the mapping of the previous parse.
      profileLoaded = CSVProfileExists(ProfilesFolder, ProfileName);
      if (profileLoaded)
        LoadCSVProfile(ProfilesFolder, ProfileName, conf);
      if (!FForcedSeparator.isNull())
        conf.CFieldSeparator = FForcedSeparator;
    } else {
      AutoDetectCSVConfig(Lines, TDateHelper::GetCurrentDateFormat(), conf, FForcedSeparator);
    }
  }
  int result = ParseLines(Lines, aLabel);
  // A cancelled parse found nothing because it stopped: no second try.
  const bool canceled = TProgress::Canceled();
  const bool fellBack = result == 0 && !ProfileName.isEmpty() && !canceled;
  if (result == 0 && !canceled) {
    // This source falls back to automatic detection; the profile stays
    // selected for the sources after it and for reloads.
    if (!ProfileName.isEmpty()) {
      const QString source = aLabel.isEmpty() ? FileName : aLabel;
      FallenBackSources.append(source);
      Message(TMessageKind::Warning,
              FormatText(FormatText(MainText(10544, QStringLiteral("The profile %s does not fit "
                                                                   "%s; its columns were "
                                                                   "detected automatically.")),
                                    ProfileName),
                         source));
    }
    {
      TStageClock clock(timings.Detect);
      AutoDetectCSVConfig(Lines, TDateHelper::GetCurrentDateFormat(), conf, FForcedSeparator);
    }
    result = ParseLines(Lines, aLabel);
  }
  AddParseReport(aLabel.isEmpty() ? FileName : aLabel,
                 profileLoaded && !fellBack ? ProfileName : QString(),
                 fellBack ? ProfileName : QString(), result, first);
  if (options.CreditCardSwitch == 1) {
    for (qsizetype i = first; i < transactions.size(); ++i)
      Negate(transactions.at(i));
  }
  if (!FDeferListRebuild) {
    TStageClock clock(timings.Payees);
    RebuildList(false, true);
  }
  if (RemapOnEmpty && result == 0)
    Message(TMessageKind::Information,
            MainText(10509, QStringLiteral("I could not find any transactions in this file. Please "
                                           "check the source tab.")));
  if (!FDeferListRebuild) {
    TStageClock clock(timings.Payees);
    UpdateAccountMapping();
  }
  if (!conf.OutputBankID.isEmpty())
    options.BankID = conf.OutputBankID;
  if (!conf.OutputBranchID.isEmpty())
    options.BranchID = conf.OutputBranchID;
  if (!conf.OutputCurrency.isEmpty() && TAmountHelper::Currencies().contains(conf.OutputCurrency))
    options.Currency = conf.OutputCurrency;
  LoadList.append(QString::number(transactions.size()));
  if (FLastSummaryRowsSkipped > 0) {
    SummaryRowsSkipped += FLastSummaryRowsSkipped;
    Message(TMessageKind::Warning,
            FormatText(FormatText(MainText(10548, QStringLiteral("%s: %d balance, total or "
                                                                 "turnover lines skipped.")),
                                  QString::number(FLastSummaryRowsSkipped)),
                       aLabel.isEmpty() ? FileName : aLabel));
  }
  SetLoadedHelpText(result);
  return result;
}

namespace {

// The sign convention a mapping reads amounts with, and why: the report names
// what was assumed, since a card export that shows charges as positive
// cannot say so itself.
void DescribeSigns(TReadReport &r, const TCSVConfig &c, bool chargesPositive) {
  const QString flip = QStringLiteral(" Charges shown as positive need the charges-positive "
                                      "option (--charges-positive).");
  if (!c.AmountInField.isEmpty() && !c.AmountOutField.isEmpty() &&
      c.AmountInField != c.AmountOutField) {
    r.SignConvention = QStringLiteral("money in and money out in separate columns");
    r.SignWhy = QStringLiteral("\"%1\" is money in, \"%2\" money out")
                    .arg(c.AmountInField, c.AmountOutField);
  } else if (!c.ColumnTypeField.isEmpty()) {
    r.SignConvention = QStringLiteral("the debit/credit column gives the sign");
    r.SignWhy = QStringLiteral("\"%1\" marks each row").arg(c.ColumnTypeField);
  } else if (chargesPositive) {
    r.SignConvention = QStringLiteral("positive amounts are money out");
    r.SignWhy = QStringLiteral("the charges-positive option");
    return;
  } else {
    r.SignConvention = QStringLiteral("negative amounts are money out");
    r.SignWhy = QStringLiteral("assumed: amounts are signed as written") + flip;
    return;
  }
  if (chargesPositive)
    r.SignWhy += QStringLiteral("; every sign reversed by the charges-positive option");
}

} // namespace

void TConversionWorkflow::AddParseReport(const QString &label, const QString &profile,
                                         const QString &fallenBackFrom, int found,
                                         qsizetype firstAdded) {
  TReadReport r;
  r.Label = label;
  r.Profile = profile;
  r.FallenBackFrom = fallenBackFrom;
  r.Mapping = conf;
  r.ColumnNames = FLastColumnNames;
  r.DateOrder = AsciiUpper(TDateHelper::GetCurrentDateFormat());
  r.DateOrderEvidence = TDateHelper::DateFormatWeight(r.DateOrder);
  r.Transactions = found;
  r.HeaderLine = FLastStats.HeaderLine;
  r.RowsRead = FLastStats.RowsRead;
  DescribeSigns(r, conf, options.CreditCardSwitch == 1);
  r.LeftOut = std::move(FLastStats.LeftOut);
  FLastStats = TParseStats();
  const int index = static_cast<int>(ParseReports.size());
  QList<int> undated, unreadDates, zero;
  for (qsizetype i = firstAdded; i < transactions.size(); ++i) {
    TParsedTransaction *t = transactions.at(i);
    t->SetSource(index);
    if (t->Date() == 0)
      (Trim(t->RawDate()).isEmpty() ? undated : unreadDates).append(t->SourceLine());
    if (!TOFXParser::WritesRecord(t))
      zero.append(t->SourceLine());
  }
  for (const int line : std::as_const(zero))
    r.LeftOut.append({line, TLeftOutReason::ZeroAmount});
  std::stable_sort(r.LeftOut.begin(), r.LeftOut.end(),
                   [](const TLeftOutRow &a, const TLeftOutRow &b) { return a.Line < b.Line; });
  const auto plural = [](qsizetype n, const char *one, const char *many) {
    return n == 1 ? QString::fromLatin1(one) : QString::number(n) + QLatin1String(many);
  };
  if (!unreadDates.isEmpty())
    r.AddDoubt(TDoubtKind::Date, unreadDates,
               QStringLiteral("%1 not be read as a date (\"%2\"); %3 today's date. Choose the "
                              "date order or correct the cell.")
                   .arg(plural(unreadDates.size(), "the date cell could", " date cells could"),
                        FirstRawDate(firstAdded, unreadDates.first()),
                        unreadDates.size() == 1 ? QStringLiteral("the row is written with")
                                                : QStringLiteral("those rows are written with")));
  if (!undated.isEmpty())
    r.AddDoubt(TDoubtKind::Date, undated,
               QStringLiteral("%1 no date; %2 today's date.")
                   .arg(plural(undated.size(), "the row has", " rows have"),
                        undated.size() == 1 ? QStringLiteral("it is written with")
                                            : QStringLiteral("they are written with")));
  QList<int> badAmounts;
  for (const TLeftOutRow &row : std::as_const(r.LeftOut))
    if (row.Reason == TLeftOutReason::BadAmount)
      badAmounts.append(row.Line);
  if (!badAmounts.isEmpty())
    r.AddDoubt(TDoubtKind::Amount, badAmounts,
               QStringLiteral("%1 not an amount; %2 left out. Check the amount column in "
                              "Review Mapping or correct the cell.")
                   .arg(plural(badAmounts.size(), "the amount cell is", " amount cells are"),
                        badAmounts.size() == 1 ? QStringLiteral("the row is")
                                               : QStringLiteral("those rows are")));
  ParseReports.append(std::move(r));
}

QString TConversionWorkflow::FirstRawDate(qsizetype firstAdded, int line) const {
  for (qsizetype i = firstAdded; i < transactions.size(); ++i)
    if (transactions.at(i)->SourceLine() == line)
      return transactions.at(i)->RawDate();
  return QString();
}

QList<TDoubt> TConversionWorkflow::Doubts() const {
  QList<TDoubt> all;
  for (const TReadReport &r : ParseReports)
    all += r.Doubts;
  all += WriteDoubts;
  return all;
}

void TConversionWorkflow::SetLoadedHelpText(int found) {
  // Pasted text is no file: the help line says what was read.
  const bool pasted = !Sources.isEmpty() && Sources.first().Pasted;
  if (pasted)
    HelpText = found < 1 ? MainText(10755, QStringLiteral("The pasted text is read, but no bank "
                                                          "or credit card transactions are "
                                                          "found."))
                         : FormatText(MainText(10756, QStringLiteral("The pasted text is read and "
                                                                     "%d bank or credit card "
                                                                     "transactions are found.")),
                                      QString::number(found));
  else if (found < 1)
    HelpText = MainText(
        10027,
        QStringLiteral("The file is loaded, but no bank or credit card transactions are found."));
  else
    HelpText = FormatText(MainText(10028, QStringLiteral("The file is loaded and %d bank or credit "
                                                         "card transactions are found.")),
                          QString::number(found));
  // The skipped balance and total lines are told once per source, with its
  // name, by the load's warnings; the help line shows those next to this.
}

void TConversionWorkflow::ReleaseSourceLines() {
  for (TLoadedSource &source : Sources) {
    source.Lines = QStringList();
    source.PastedText = QString();
  }
  RawLines = QStringList();
  ParsedLines = QStringList();
  BodyLines = QList<int>();
}

void TConversionWorkflow::ClearListView() {
  ++Clearings;
  // Deleting goes on when cancelled: nothing is left half deleted.
  qsizetype done = 0;
  for (TParsedTransaction *t : std::as_const(transactions)) {
    TProgress::Tick(done++, transactions.size());
    delete t;
  }
  transactions.clear();
  LoadList.clear();
  FallenBackSources.clear();
  ParseReports.clear();
  WriteDoubts.clear();
  SummaryRowsSkipped = 0;
  FSignChanged.clear();
  ParsedLines.clear();
  BodyLines.clear();
  accountMapping.Clear();
  ResetConversionState();
  ApplyProcessWideOptions();
}

int TConversionWorkflow::ReloadFile(bool rereadFiles) {
  if (Sources.isEmpty())
    return 0;
  // A new parse checks every row and restores every sign: count the marks
  // and sign changes the user made, to say so.
  int discarded = static_cast<int>(FSignChanged.size());
  for (const TParsedTransaction *t : std::as_const(transactions))
    if (!t->Selected() && !FSignChanged.contains(t))
      ++discarded;
  QStringList unread;
  if (rereadFiles) {
    // Every file is read before any lines are replaced, so that a cancel
    // while reading leaves the loaded work as it was.
    QList<QStringList> reread(Sources.size());
    QList<bool> wasRead(Sources.size(), false);
    for (qsizetype i = 0; i < Sources.size(); ++i) {
      const TLoadedSource &source = Sources.at(i);
      if (source.Pasted || source.Streamed)
        continue;
      TLoadedSource again;
      QString why;
      if (ReadSourceFile(source.Path, again, why)) {
        reread[i] = std::move(again.Lines);
        wasRead[i] = true;
      } else
        unread << QStringLiteral("%1: %2").arg(source.Label, why);
      if (TProgress::Canceled())
        return static_cast<int>(transactions.size());
    }
    for (qsizetype i = 0; i < Sources.size(); ++i)
      if (wasRead.at(i))
        Sources[i].Lines = std::move(reread[i]);
    if (!unread.isEmpty())
      Message(TMessageKind::Error,
              FormatText(MainText(10546, QStringLiteral("These files could not be read again; "
                                                        "their earlier text is kept: %s")),
                         unread.join(QStringLiteral("; "))));
  }
  ClearListView();
  FDeferListRebuild = true;
  int found = 0;
  for (TLoadedSource &source : Sources) {
    const qsizetype before = transactions.size();
    ParseSource(source, false);
    found += static_cast<int>(transactions.size() - before);
  }
  FDeferListRebuild = false;
  FinishLoad();
  SetLoadedHelpText(found);
  if (discarded > 0)
    HelpText += QLatin1Char(' ') +
                FormatText(MainText(10547, QStringLiteral("%d manual check marks or sign changes "
                                                          "were undone by the new reading.")),
                           QString::number(discarded));
  return found;
}

int TConversionWorkflow::ChangeSign(const QList<TParsedTransaction *> &list) {
  int changed = 0;
  for (TParsedTransaction *t : list) {
    if (!t)
      continue;
    Negate(t);
    // A second change restores the sign read from the file.
    if (!FSignChanged.remove(t))
      FSignChanged.insert(t);
    ++changed;
  }
  return changed;
}

// --- Listing -----------------------------------------------------------------

TPayeeMemoOptions TConversionWorkflow::PayeeMemoOptions() const {
  TPayeeMemoOptions o;
  o.SwitchPayeeAndMemo = options.SwitchPayeeAndMemo;
  o.MemoFromName = options.MemoFromName;
  o.AllowEmptyName = options.AllowEmptyName;
  return o;
}

void TConversionWorkflow::ApplyPayeeMemoOptions(TParsedTransaction &t) const {
  ::ApplyPayeeMemoOptions(t, PayeeMemoOptions());
}

void TConversionWorkflow::RebuildList(bool payeesSettled, bool checkAll) {
  TRenameTables active;
  active.Payee = ActiveMappingRules(renameTables.Payee);
  active.PayeeCategory = ActiveMappingRules(renameTables.PayeeCategory);
  active.Category = ActiveMappingRules(renameTables.Category);
  // Settling goes on when cancelled: the list stays consistent.
  RebuildTransactions(transactions, PayeeMemoOptions(), active, !payeesSettled, checkAll);
}

void TConversionWorkflow::RebuildTransactionList() {
  RebuildList(false, false);
}

void TConversionWorkflow::FillPayeeCategoryMapping() {
  ::FillPayeeCategoryMapping(transactions, PayeeMemoOptions(), renameTables);
}

void TConversionWorkflow::UpdateAccountMapping() {
  accountMapping.UpdateAccountMapping(transactions, conf);
}

// --- Writing -----------------------------------------------------------------

QList<TParsedTransaction *> TConversionWorkflow::PrepareTransactionList() const {
  QList<TParsedTransaction *> list;
  list.reserve(transactions.size());
  for (TParsedTransaction *t : transactions) {
    if (t->Selected())
      list.append(t);
  }
  SortTransactionsForWriting(list);
  return list;
}

namespace {

double ReadBalance(const QString &text) {
  QString s = Trim(text);
  if (s.isEmpty())
    return 0;
  s.remove(Regional().ThousandSeparator);
  s.replace(Regional().DecimalSeparator, QLatin1Char('.'));
  bool ok = false;
  const double v = s.toDouble(&ok);
  return ok ? v : 0;
}

} // namespace

bool TConversionWorkflow::ApplyWriterOptions() {
  if (Trim(options.INTUBID).isEmpty()) {
    Message(TMessageKind::Information,
            MainText(10510, QStringLiteral("Please select allowed INTU.BID or enter default value "
                                           "3000 for US and 2 for Canada.")));
    return false;
  }
  TOFXParser::SetEncoding(options.OutputEncoding);
  TOFXParser::SetBalance(ReadBalance(options.EndBalance));
  TOFXParser::SetDefaultCurrency(options.Currency);
  TOFXParser::SetForceCurrency(options.ForceCurrency, options.Currency);
  TOFXParser::SetDefaultBankID(options.BankID);
  TOFXParser::SetNonNumericChecks(true);
  TOFXParser::SetQFXVersion(options.QFXTarget);
  TOFXParser::SetBranchID(options.BranchID);
  TOFXParser::SetDeterministicReference(options.DeterministicReference);
  TOFXParser::SetGenerateUniqueReference(options.GenerateUniqueReferences);
  TOFXParser::SetDefaultBankingINTUBID(options.INTUBID);
  TOFXParser::SetDefaultCreditCardINTUBID(options.INTUBID);
  TOFXParser::MakeSplitTransactionsSeparate(true);
  return true;
}

void TConversionWorkflow::BuildDocument(const QList<TParsedTransaction *> &list,
                                        TOFXLines &lines) const {
  TOFXParser::CreateOFX(options.QFXTarget, list, lines, options.BankID, options.BranchID,
                        options.INTUBID, options.DecimalComma, options.OutputDecimals,
                        options.OutputShareDecimals);
}

bool TConversionWorkflow::SaveOFXFile(const QString &aFileName,
                                      const QList<TParsedTransaction *> &list) {
  bool ok;
  FWriteCanceled = false;
  {
    TStageClock clock(timings.Write);
    ok = TOFXParser::CreateOFXFile(
        aFileName, options.OutputEncoding, options.QFXTarget, list, options.BankID,
        options.BranchID, options.INTUBID, options.DecimalComma, options.OutputDecimals,
        options.OutputShareDecimals,
        [](qint64 done, qint64 total) { return TProgress::Tick(done, total); });
  }
  FWriteCanceled = !ok && TProgress::Canceled();
  if (!ok && !FWriteCanceled)
    Message(TMessageKind::Error, MainText(10063, QStringLiteral("Cannot save to this file")));
  return ok;
}

bool TConversionWorkflow::ConvertToFile(const QString &aFileName) {
  TParsedTransactionView::SetOutputDateFormat(options.OutputDateFormat);
  const QList<TParsedTransaction *> list = PrepareTransactionList();
  if (!ApplyWriterOptions())
    return false;
  const bool ok = SaveOFXFile(aFileName, list);
  accountMapping.MemorizeAccountMapping();
  return ok;
}
