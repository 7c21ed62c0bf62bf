/*
 * Turns statement files, streamed bytes or pasted text into a list of transactions and writes the
 * checked ones out as OFX. Each source is read, its columns are taken from a profile or detected,
 * and its rows are parsed, reconciled with their balance column and reported on; payees and
 * accounts are then settled over the whole list. These steps share the current mapping, the
 * transaction list and the reports, and a row's source number is the position of its report. Date
 * and regional helpers are static, so the methods that use them bind the workflow's own context
 * first. Writer options must be applied before a document is built, and clearing the list starts a
 * new conversion but keeps the sources.
 */
#include "app/Workflow.h"
#include "infra/Progress.h"

#include "app/AppTexts.h"
#include "app/ParsedTransactionView.h"
#include "import/BalanceCheck.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "import/ColumnRoles.h"
#include "import/InvestmentLayout.h"
#include "import/RowConversion.h"
#include "import/SourceLoading.h"
#include "import/TextDecoding.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "infra/Translator.h"
#include "model/InvestmentActions.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"
#include "recognition/Currencies.h"
#include "recognition/DateHelper.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <cmath>

#include <algorithm>

namespace {

// Adds the time since construction to a stage's total.
class TStageClock {
public:
  // The total is held by reference, so it must outlive the clock. Clocks on the same total must
  // not nest, or the shared time counts twice: ParseLines runs its own on the conversion total, so
  // its callers start theirs after it returns.
  explicit TStageClock(double &total) : FTotal(total) { FTimer.start(); }
  // The destructor does the adding, so early returns are timed too. Nanoseconds become seconds:
  // 1500000000 adds 1.5.
  ~TStageClock() { FTotal += static_cast<double>(FTimer.nsecsElapsed()) / 1e9; }
  // A copy would add the same span a second time when it is destroyed.
  TStageClock(const TStageClock &) = delete;
  TStageClock &operator=(const TStageClock &) = delete;

private:
  double &FTotal;
  QElapsedTimer FTimer;
};

// Body rows whose cells the balance check may look at beyond the mapping.
constexpr qsizetype kBalanceSampleRows = 400;

// Split parts are turned with their transaction so that they still add up to it: -30 with parts
// -10 and -20 becomes 30 with 10 and 20. A null part is skipped. Calling this twice restores the
// first state, which ChangeSign relies on.
void Negate(TParsedTransaction *t) {
  t->SetAmount(-t->Amount());
  const int parts = t->SplitCount();
  for (int i = 0; i < parts; ++i) {
    if (TParsedTransaction *s = t->SplitAt(i))
      s->SetAmount(-s->Amount());
  }
}

} // namespace

// The mapping starts from its reset state, since LoadTransactions can parse with whatever mapping
// is held when a named profile does not exist.
TConversionWorkflow::TConversionWorkflow() {
  ResetCSVConfig(conf);
}

// The list holds raw pointers that this class owns, so the transactions are deleted here, while
// the context and the other members still exist.
TConversionWorkflow::~TConversionWorkflow() {
  ClearListView();
}

TConversionContext &TConversionWorkflow::Context() {
  return FContext;
}

// Takes the options in and copies the rename and account tables to the working objects that
// loading and listing use; CollectOptions copies them back. Rows already loaded are not parsed
// again here, so options that affect reading act from the next parse on.
void TConversionWorkflow::ApplyOptions(const TWorkflowOptions &o) {
  const TConversionScope bound(FContext);
  options = o;
  renameTables.Payee = o.PayeeMapping;
  renameTables.PayeeCategory = o.PayeeCategoryMapping;
  renameTables.Category = o.CategoryMapping;
  accountMapping.MemorizedAccounts = o.MemorizedAccountIDs;
  accountMapping.MemorizedAccountMapping = o.AccountMapping;
  ApplyProcessWideOptions();
}

// Hands on the options that are kept by static classes and not by this object. ClearListView calls
// it as well, because resetting the context and the display formats drops both values.
void TConversionWorkflow::ApplyProcessWideOptions() const {
  TDateHelper::SetDefaultYear(options.Year);
  TParsedTransactionView::SetViewDateFormat(options.ShowDates);
}

// Cleaning comes first, so that both the working tables and the copies handed back in the options
// hold the cleaned rules.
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

// Without a handler the text is dropped, so callers must also look at return values to learn of a
// failure.
void TConversionWorkflow::Message(TMessageKind kind, const QString &text) const {
  if (OnMessage)
    OnMessage(kind, text);
}

// Stores the name before reloading, because ParseSource asks for the selected profile for each
// source. With no sources loaded the reload returns at once and the name waits for the next load.
void TConversionWorkflow::SelectProfile(const QString &name) {
  const TConversionScope bound(FContext);
  SelectedProfile = name;
  ReloadFile();
}

// --- Mapping review ----------------------------------------------------------

TMappingDraft TConversionWorkflow::MappingDraft() const {
  const TConversionScope bound(FContext);
  TMappingDraft d;
  d.Config = conf;
  d.CurrentProfile = SelectedProfileName();
  d.ProfileName =
      d.CurrentProfile.isEmpty() ? ProposeCSVProfileName(ProfilesFolder) : d.CurrentProfile;
  // These lines belong to the last parse, so after a load of several files the draft shows the
  // last one parsed.
  d.Lines = ParsedLines;
  d.BodyLines = BodyLines;
  return d;
}

// Saves the mapping before anything else changes, so a failed save leaves the current mapping,
// profile and transactions as they were. A saved mapping that then finds no rows still gives true:
// the sources fall back to detection, and the help text says so.
bool TConversionWorkflow::ApplyMapping(const QString &name, const TCSVConfig &config) {
  const TConversionScope bound(FContext);
  const QString profile = name.trimmed();
  QString why;
  if (!SaveCSVProfile(ProfilesFolder, profile, config, &why)) {
    Message(TMessageKind::Error,
            FormatText(MainText(10630, QStringLiteral("The mapping could not be saved: %s")), why));
    return false;
  }
  conf = config;
  options.CurrentProfile = profile;
  SelectProfile(profile);
  // When sources are loaded, the reload empties this list before parsing, so an entry here means
  // that the mapping just saved found no transactions in that source.
  if (!FallenBackSources.isEmpty()) {
    if (!HelpText.isEmpty())
      HelpText += QLatin1Char(' ');
    HelpText += FormatText(MainText(10631, QStringLiteral("The saved mapping %s found no "
                                                          "transactions; the columns were "
                                                          "detected automatically.")),
                           profile);
  }
  return true;
}

// --- Loading -----------------------------------------------------------------

bool TConversionWorkflow::ReadSourceFile(const QString &fileName, TLoadedSource &source,
                                         QString &why) {
  // Returns true with the source filled, or false with the reason in why. The checks run from
  // missing to folder to special file, so that each gets its own wording before a reader is
  // chosen. Nothing is reported or added to the loaded sources here; the callers decide on that.
  TStageClock clock(timings.Read);
  source = TLoadedSource();
  source.Path = fileName;
  source.Label = QFileInfo(fileName).fileName();
  const QFileInfo info(fileName);
  if (!info.exists()) {
    // The system's wording of a missing file or a folder that cannot be entered.
    QFile f(fileName);
    // The open is made for its error text, which explains why the path cannot be reached.
    f.open(QIODevice::ReadOnly);
    why = f.errorString();
    return false;
  }
  if (info.isDir()) {
    why = CoreText(10840, "is a folder; name a statement file in it");
    return false;
  }
  if (!info.isFile()) {
    why = CoreText(10841, "is not a regular file");
    return false;
  }
  switch (SourceKindOfFile(fileName)) {
  case TSourceKind::Excel: {
    QString error;
    // A workbook also yields its hidden lines, and a text file its off-layout lines further down.
    // ParseSource later adds both to the rows left out in the report.
    if (ReadExcelSource(fileName, source.Lines, &error, &source.LineNumbers, &source.HiddenLines))
      return true;
    why = error.isEmpty() ? CoreText(10842, "the workbook cannot be read") : error;
    return false;
  }
  case TSourceKind::Text:
    if (ReadTextSource(fileName, options.InputEncoding, source.Lines, &source.Encoding,
                       &source.LineNumbers, &why, &source.EncodingHow, &source.OffLayoutLines))
      return true;
    return false;
  // Leaves the switch for the shared message about the file type; the readable kinds have all
  // returned by then.
  case TSourceKind::Unsupported:
    break;
  }
  why = CoreText(10843, "is not a CSV, TXT, XLS or XLSX file");
  return false;
}

void TConversionWorkflow::ParseSource(TLoadedSource &source, bool remapOnEmpty) {
  // Pasted text is read with the tab as the list separator.
  TRegionalScope regional;
  if (source.Pasted)
    Regional().ListSeparator = QLatin1Char('\t');
  // Copied before the parse, which gets the source's own lines by a reference that lets it change
  // them.
  RawLines = source.Lines;
  // The field-separator box overrides detection for files; pasted text keeps
  // its tabs.
  static const QChar kChoices[] = {QChar(), QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
  // A null character means that nothing is forced and the separator is detected. Option 2 picks
  // the semicolon, while 0, 4 or pasted text give null; the range test also keeps the index inside
  // the four entries.
  FForcedSeparator = source.Pasted || options.FieldSeparator < 1 || options.FieldSeparator > 3
                         ? QChar()
                         : kChoices[options.FieldSeparator];
  // Lends the parse a pointer into this source. It and the forced separator are cleared right
  // after the load, so that a later parse cannot use line numbers or a separator of another
  // source.
  FLineNumbers = &source.LineNumbers;
  LoadTransactions(source.Label, source.Lines, SelectedProfileName(), remapOnEmpty);
  FLineNumbers = nullptr;
  FForcedSeparator = QChar();
  // LoadTransactions appends one report for each call, so the last one belongs to this source.
  if (!ParseReports.isEmpty()) {
    ParseReports.last().Encoding = source.Encoding;
    ParseReports.last().EncodingHow = source.EncodingHow;
    // Hidden rows below the heading, and the balance blocks between the rows
    // of a fixed-width statement, are statement rows left out.
    if (!source.HiddenLines.isEmpty() || !source.OffLayoutLines.isEmpty()) {
      TReadReport &r = ParseReports.last();
      QList<TLeftOutRow> &leftOut = r.LeftOut;
      for (const int line : std::as_const(source.HiddenLines))
        if (line > r.HeaderLine)
          leftOut.append({line, TLeftOutReason::Hidden});
      // A page's balance block between the rows of a fixed-width statement.
      for (const int line : std::as_const(source.OffLayoutLines))
        if (line > r.HeaderLine)
          leftOut.append({line, TLeftOutReason::Summary});
      // The added lines stand behind the parser's own, so the list is put back in line order. The
      // stable sort keeps the parser's entry first where two share a line.
      std::stable_sort(leftOut.begin(), leftOut.end(),
                       [](const TLeftOutRow &a, const TLeftOutRow &b) { return a.Line < b.Line; });
    }
  }
}

// The order matters: the category table is filled first, because the rebuild applies rules taken
// from it, and account mapping comes last, over the finished list. The first true tells
// RebuildList that the payees need no settling again.
void TConversionWorkflow::FinishLoad() {
  TStageClock clock(timings.Payees);
  FillPayeeCategoryMapping();
  RebuildList(true, true);
  UpdateAccountMapping();
}

// Adds one file to what is loaded, unlike LoadSourceFiles, which replaces it. A failure goes to
// the error argument if there is one, else to a message, and a cancelled read says nothing. The
// finishing step runs in either case.
bool TConversionWorkflow::LoadSourceFile(const QString &fileName, QString *error) {
  const TConversionScope bound(FContext);
  TLoadedSource source;
  QString why;
  const bool read = ReadSourceFile(fileName, source, why);
  if (read) {
    // While this is set, LoadTransactions leaves out its own list rebuild and account mapping,
    // which FinishLoad then does once for the whole list.
    FDeferListRebuild = true;
    Sources.append(std::move(source));
    ParseSource(Sources.last(), true);
    FDeferListRebuild = false;
  } else if (error) {
    *error = why;
  } else if (!TProgress::Canceled()) {
    Message(TMessageKind::Error, QStringLiteral("%1: %2").arg(fileName, why));
  }
  // Drops the help line that the parse has just set for this one source.
  HelpText.clear();
  FinishLoad();
  return read;
}

bool TConversionWorkflow::LoadStreamText(const QByteArray &data, const QString &label,
                                         QString *error) {
  // The bytes are judged before anything is stored, so refused input leaves the loaded work alone.
  // Like LoadSourceFile, this adds to the loaded sources.
  const TConversionScope bound(FContext);
  if (QString why = NotAStatementReason(data); !why.isEmpty()) {
    if (error)
      *error = why;
    else
      Message(TMessageKind::Error, QStringLiteral("%1: %2").arg(label, why));
    return false;
  }
  TLoadedSource source;
  source.Label = label;
  // Marks a source without a path: a reload will not try to read it again from disk, and its label
  // is not used to remember account choices.
  source.Streamed = true;
  {
    // The block ends the clock before parsing starts, so that parsing is not counted as reading.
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
  return true;
}

// Reads all files into a local list first and replaces the loaded work only when at least one was
// read and nothing was cancelled. Unreadable files are named in one message and the rest are still
// loaded. Returns false when the old work stays.
bool TConversionWorkflow::LoadSourceFiles(const QStringList &fileNames) {
  const TConversionScope bound(FContext);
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
    // ParseSource returns nothing, so the rows are counted by how much the list grew: 120 before
    // and 150 after adds 30 to the total.
    const qsizetype before = transactions.size();
    ParseSource(source, false);
    found += static_cast<int>(transactions.size() - before);
  }
  FDeferListRebuild = false;
  FinishLoad();
  // The sources were parsed without their own notice for an empty result, so it is given once
  // here, when none of them had a transaction.
  if (found == 0)
    Message(TMessageKind::Information,
            MainText(10509, QStringLiteral("I could not find any transactions in this file. Please "
                                           "check the source tab.")));
  SetLoadedHelpText(found);
  return true;
}

// Checks, splits and watches for a cancel before the loaded work is cleared. Text that is empty or
// has an overlong line is refused with nothing changed; true means that the text was parsed, even
// if it held no transactions.
bool TConversionWorkflow::LoadClipboardText(const QString &text, QString *error) {
  const TConversionScope bound(FContext);
  if (text.isEmpty()) {
    Message(TMessageKind::Information,
            MainText(10204, QStringLiteral("Clipboard appears to be empty. Please copy your data "
                                           "to clipboard first")));
    return false;
  }
  // A line of megabytes would take minutes to split and detect, and is no
  // statement: refused before any of that.
  if (const QString why = OverlongLineReason(text); !why.isEmpty()) {
    if (error)
      *error = why;
    else
      Message(TMessageKind::Error,
              FormatText(MainText(10760, QStringLiteral("The pasted text was not read: %s")), why));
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
  // The rebuild is not deferred here, so LoadTransactions itself settles the list, updates the
  // account mapping and sets the help text.
  ParseSource(Sources.last(), true);
  return true;
}

// Parses the lines with the current mapping and appends the rows to the list. It leaves behind the
// column names, counts, date findings and balance sample that reconciling and AddParseReport use,
// so those must run before the next parse. Rows of an earlier try are not removed here; a caller
// that parses a source again must drop them first.
int TConversionWorkflow::ParseLines(QStringList &lines, const QString &label) {
  TStageClock clock(timings.Convert);
  BodyLines.clear();
  const TRowCallback rowCallback = [this](int rowIndex, const QStringList &, const QString &,
                                          const TCSVConfig &, const QStringList &cells) {
    BodyLines.append(rowIndex);
    // Keeps whole rows, with their unmapped cells, because FindBalanceReading looks for an amount
    // column that the mapping may have missed. The limit bounds the cost on long statements.
    if (FBalanceSample.size() < kBalanceSampleRows)
      FBalanceSample.append(cells);
    if (OnTableRow)
      OnTableRow(rowIndex, cells);
    return false;
  };
  THeaderCallback headerCallback;
  if (OnTableHeader)
    headerCallback = [this](const QStringList &names) { OnTableHeader(names); };
  FLastColumnNames.clear();
  FBalanceSample.clear();
  TParseStats stats;
  stats.LineNumbers = FLineNumbers;
  // A year given by the user takes precedence, so the statement's own is used only without one.
  stats.UseStatementYear = !options.YearGiven;
  // Taken before the parse, so that settling the date order touches the new rows and not those of
  // earlier sources.
  const qsizetype firstAdded = transactions.size();
  const int found = ParseCSVLines(lines, conf, &FLastColumnNames, label, rowCallback,
                                  headerCallback, &transactions, &stats);
  // Must come before the counts are moved away, as it needs to know whether the amounts use a
  // decimal comma.
  SettleUnprovenDateOrder(firstAdded, stats.DecimalComma);
  FLastSummaryRowsSkipped = stats.SummaryRowsSkipped;
  FLastStats = std::move(stats);
  ParsedLines = lines;
  return found;
}

// Decides what to do when the new rows leave open whether day or month comes first. It may switch
// the rows to day first, and it notes the first line whose meaning depends on the choice, for
// AddParseReport to mention. Both findings are reset at the start, so an early return leaves none
// from another source.
void TConversionWorkflow::SettleUnprovenDateOrder(qsizetype firstAdded, bool decimalComma) {
  FLastOrderFromNotation = false;
  FLastAmbiguousDateLine = 0;
  const QString dmy = QStringLiteral("D/M/Y");
  const QString mdy = QStringLiteral("M/D/Y");
  if (transactions.size() == firstAdded)
    return;
  // A positive weight means that some date has settled an order. One like 25/03/2024 can only be
  // day first, so nothing is left to decide.
  for (const QString &order : {mdy, dmy, QStringLiteral("Y/M/D")})
    if (TDateHelper::DateFormatWeight(order) > 0)
      return;
  QString current = AsciiUpper(TDateHelper::GetCurrentDateFormat());
  // With the year in front there is no day and month order to swap.
  if (current == QLatin1String("Y/M/D"))
    return;
  // Nearly every country that writes a decimal comma writes the day first,
  // so such a statement whose dates leave the order open is read day first,
  // unless an order was chosen.
  if (current == mdy && decimalComma && !options.DateOrderGiven) {
    // From here 03/04/2024 beside an amount such as 12,50 means 3 April and no longer 4 March.
    TDateHelper::SetPreferredDateFormat(dmy);
    current = AsciiUpper(TDateHelper::GetCurrentDateFormat());
    // The dates are converted again from their raw text, since they were parsed month first. Rows
    // without a date stay without one, and a text that does not fit the new order keeps the date
    // it had.
    for (qsizetype i = firstAdded; i < transactions.size(); ++i) {
      TParsedTransaction *t = transactions.at(i);
      TDateTime date = 0;
      if (t->Date() != 0 && TDateHelper::ConvertDate(t->RawDate(), date, current, 0))
        t->SetDate(date);
    }
    FLastOrderFromNotation = true;
  }
  // Whether the order matters: a date that reads as another day the other
  // way round. A few thousand rows are enough to find one.
  const QString other = current == dmy ? mdy : dmy;
  // The bound counts from the first new row: with 200 rows loaded earlier, rows 200 to 5199 are
  // looked at, or fewer if the list ends sooner.
  const qsizetype last = std::min(transactions.size(), firstAdded + 5000);
  for (qsizetype i = firstAdded; i < last; ++i) {
    const TParsedTransaction *t = transactions.at(i);
    TDateTime date = 0;
    // 03/04/2024 gives two different days and counts, while 05/05/2024 is the same day in both
    // orders and 25/03/2024 does not read month first. One hit is enough for the note.
    if (t->Date() != 0 && TDateHelper::ConvertDate(t->RawDate(), date, other, 0) &&
        date != t->Date()) {
      FLastAmbiguousDateLine = t->SourceLine();
      break;
    }
  }
}

// Runs one source through mapping, parsing, a second try by detection, balance reconciling,
// reporting and the charges-positive option, in that order. Returns how many rows this source
// added. The list rebuild and account mapping follow here unless the caller has deferred them.
int TConversionWorkflow::LoadTransactions(const QString &aLabel, QStringList &Lines,
                                          const QString &ProfileName, bool RemapOnEmpty) {
  const TConversionScope bound(FContext);
  SetNoBodyDetection(options.ParseAsIs);
  // The date state is set before detection, which is handed the current date format.
  TDateHelper::SetPreferredDateFormat(options.InputDateFormat);
  TDateHelper::ConsiderDotAsSeparator(true);
  TDateHelper::DateDotSeparatorConfirmed(false);
  // Kept so that ReconcileBalances can parse this source again from the same starting order,
  // without what the first parse learned.
  FDateOrderAtLoad = TDateHelper::PreferredDateFormat();

  // The rows of this source run from here to the end of the list. The steps below use it to leave
  // earlier sources untouched.
  const qsizetype first = transactions.size();
  bool profileLoaded = false;
  {
    TStageClock clock(timings.Detect);
    if (!ProfileName.isEmpty()) {
      // A missing profile keeps the mapping of the previous parse.
      profileLoaded = CSVProfileExists(ProfilesFolder, ProfileName);
      if (profileLoaded)
        LoadCSVProfile(ProfilesFolder, ProfileName, conf);
      // A separator chosen by the user overrides the profile's; detection gets the same choice as
      // an argument.
      if (!FForcedSeparator.isNull())
        conf.CFieldSeparator = FForcedSeparator;
    } else {
      AutoDetectCSVConfig(Lines, TDateHelper::GetCurrentDateFormat(), conf, FForcedSeparator);
    }
  }
  int result = ParseLines(Lines, aLabel);
  // A cancelled parse found nothing because it stopped: no second try.
  const bool canceled = TProgress::Canceled();
  // Settled now, because the second parse overwrites the result while the report must still name
  // the profile that did not fit. A source without a profile is detected and parsed again too,
  // with the date format current after the first try.
  const bool fellBack = result == 0 && !ProfileName.isEmpty() && !canceled;
  if (result == 0 && !canceled) {
    // This source falls back to automatic detection; the profile stays
    // selected for the sources after it and for reloads.
    if (!ProfileName.isEmpty()) {
      const QString source = aLabel.isEmpty() ? FileName : aLabel;
      FallenBackSources.append(source);
      // The two calls fill the two places in turn: the inner one puts in the profile, the outer
      // one the source.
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
    // The first parse added no rows, so there is nothing to remove before this one.
    result = ParseLines(Lines, aLabel);
  }
  TBalanceFindings balance;
  if (result > 0 && !TProgress::Canceled()) {
    // Reconciling may drop the rows and parse again with other columns, so the count is taken
    // afresh from the list afterwards.
    balance = ReconcileBalances(Lines, aLabel, first);
    result = static_cast<int>(transactions.size() - first);
  }
  // Reported after reconciling, so that the report shows the mapping finally used. The profile is
  // named as used only if it was loaded and its rows were kept; otherwise it may appear as the one
  // fallen back from.
  AddParseReport(aLabel.isEmpty() ? FileName : aLabel,
                 profileLoaded && !fellBack ? ProfileName : QString(),
                 fellBack ? ProfileName : QString(), result, first);
  {
    TReadReport &report = ParseReports.last();
    for (TDoubt &d : balance.Doubts)
      report.AddDoubt(d.Kind, d.Lines, d.Text);
    report.Notes += balance.Notes;
    // A sign convention settled by the balances replaces the one AddParseReport derived from the
    // mapping. The doubt about unsigned amounts is raised only where no balance settled the
    // matter.
    if (!balance.SignConvention.isEmpty()) {
      report.SignConvention = balance.SignConvention;
      report.SignWhy = balance.SignWhy;
      report.SignConventionShown = balance.SignConventionShown;
      report.SignWhyShown = balance.SignWhyShown;
    } else if (FLastSignsAssumed) {
      // One amount column without a minus anywhere: the file does not show
      // which way money moves. A card statement that shows its charges as
      // positive looks just like an account that only received money.
      bool anyNegative = false;
      int firstLine = 0;
      // The search stops at the first negative amount, which already shows that the file marks its
      // directions. Zero amounts prove nothing and are not named as the first line either.
      for (qsizetype i = first; i < transactions.size() && !anyNegative; ++i) {
        const TParsedTransaction *t = transactions.at(i);
        anyNegative = t->Amount() < 0;
        if (firstLine == 0 && t->Amount() > 0)
          firstLine = t->SourceLine();
      }
      if (!anyNegative && firstLine > 0)
        report.AddDoubt(TDoubtKind::Sign, {firstLine},
                        CoreText(10950, "every amount is positive, and nothing in the file "
                                        "shows which way money moves; they are written as money "
                                        "in. A card statement that shows its charges as positive "
                                        "needs the charges-positive option "
                                        "(--charges-positive)."));
    }
  }
  // The reversal waits until after the balance check, which compares the amounts as read with the
  // statement's balances. Rows of earlier sources have been through this already and must not be
  // turned again.
  if (options.CreditCardSwitch == 1) {
    for (qsizetype i = first; i < transactions.size(); ++i)
      Negate(transactions.at(i));
  }
  // Here the payees are not settled yet, so the rebuild is told to settle them.
  if (!FDeferListRebuild) {
    TStageClock clock(timings.Payees);
    RebuildList(false, true);
  }
  if (RemapOnEmpty && result == 0)
    Message(TMessageKind::Information,
            Windowless
                ? CoreText(10844, "%1: no transactions found; --preview shows how the columns "
                                  "were read")
                      .arg(aLabel.isEmpty() ? FileName : aLabel)
                : MainText(10509, QStringLiteral("I could not find any transactions in this file. "
                                                 "Please check the source tab.")));
  if (!FDeferListRebuild) {
    TStageClock clock(timings.Payees);
    UpdateAccountMapping();
  }
  // What the mapping states about the output replaces the option and stays there for the write; an
  // empty value leaves the option as it is.
  if (!conf.OutputBankID.isEmpty())
    options.BankID = conf.OutputBankID;
  if (!conf.OutputBranchID.isEmpty())
    options.BranchID = conf.OutputBranchID;
  // A currency is taken over only if it is in the known list, so another text in a profile cannot
  // reach the output as a currency.
  if (!conf.OutputCurrency.isEmpty() && TAmountHelper::Currencies().contains(conf.OutputCurrency))
    options.Currency = conf.OutputCurrency;
  // Records the running size of the list and not this source's share: loads of 40 and 10 rows give
  // 40 and 50.
  LoadList.append(QString::number(transactions.size()));
  if (FLastSummaryRowsSkipped > 0) {
    SummaryRowsSkipped += FLastSummaryRowsSkipped;
    const QString source = aLabel.isEmpty() ? FileName : aLabel;
    Message(TMessageKind::Warning, source + QStringLiteral(": ") +
                                       CountText(FLastSummaryRowsSkipped, 10845,
                                                 "%1 balance, total or turnover line skipped.",
                                                 "%1 balance, total or turnover lines skipped."));
  }
  // Counts this source only; callers that load several sources set the text again with their own
  // total.
  SetLoadedHelpText(result);
  return result;
}

namespace {

// The sign convention a mapping reads amounts with, and why: the report names
// what was assumed, since a card export that shows charges as positive
// cannot say so itself.
// Returns whether the signs were merely taken as written, with nothing in the
// file to prove them.
bool DescribeSigns(TReadReport &r, const TCSVConfig &c, bool chargesPositive, int amountMarkers) {
  // Each text twice: English for the preview, the user's language for
  // messages.
  const auto set = [&r](int key, const char *convention, int whyKey, const char *why,
                        const QStringList &args = {}) {
    // Sets all four texts together, so that the English pair and the translated pair describe the
    // same case.
    r.SignConvention = QString::fromUtf8(convention);
    r.SignConventionShown = CoreText(key, convention);
    r.SignWhy = QString::fromUtf8(why);
    r.SignWhyShown = CoreText(whyKey, why);
    for (const QString &a : args) {
      r.SignWhy = r.SignWhy.arg(a);
      r.SignWhyShown = r.SignWhyShown.arg(a);
    }
  };
  const auto addFlip = [&r] {
    const char *flip = "Charges shown as positive need the charges-positive option "
                       "(--charges-positive).";
    r.SignWhy += QLatin1Char(' ') + QString::fromUtf8(flip);
    r.SignWhyShown += QLatin1Char(' ') + CoreText(11022, flip);
  };
  // The cases run from evidence in the mapping to assumption, and the first that fits wins. Two
  // fields that name the same column do not separate the directions, so that mapping goes on to
  // the later cases.
  if (!c.AmountInField.isEmpty() && !c.AmountOutField.isEmpty() &&
      c.AmountInField != c.AmountOutField) {
    set(11010, "money in and money out in separate columns", 11011,
        "\"%1\" is money in, \"%2\" money out");
    // Both names go in with one call, so a heading that itself contains a place mark such as %2 is
    // not filled in by mistake.
    r.SignWhy = r.SignWhy.arg(c.AmountInField, c.AmountOutField);
    r.SignWhyShown = r.SignWhyShown.arg(c.AmountInField, c.AmountOutField);
  } else if (!c.ColumnTypeField.isEmpty()) {
    set(11012, "the debit/credit column gives the sign", 11013, "\"%1\" marks each row",
        {c.ColumnTypeField});
  } else if (amountMarkers == 3) {
    set(11014, "the DR/CR marks on the amounts give the sign", 11015,
        "the amount column shows both marks: DR is money out, CR money in");
  } else if (amountMarkers == 2) {
    set(11016, "amounts marked CR are negative, the others as written", 11017,
        "assumed: CR marks the payments and refunds of a card statement that shows its charges "
        "as positive.");
    addFlip();
  } else if (chargesPositive) {
    set(11018, "positive amounts are money out", 11019, "the charges-positive option");
    // Returns before the remark about reversed signs, since this case already names the option as
    // its reason.
    return false;
  } else {
    set(11020, "negative amounts are money out", 11021, "assumed: amounts are signed as written.");
    addFlip();
    return true;
  }
  // Reached when the file's columns or marks give the signs: the option then turns them over, and
  // the reason says so.
  if (chargesPositive) {
    const char *reversed = "every sign reversed by the charges-positive option";
    r.SignWhy += QStringLiteral("; ") + QString::fromUtf8(reversed);
    r.SignWhyShown += QStringLiteral("; ") + CoreText(11023, reversed);
  }
  return false;
}

// A brokerage statement is an investment account: every account of the
// input whose rows state no type of their own becomes one (the user or a
// profile may still choose another in the account mapping). The report says
// why, and lists the actions that name no investment transaction: those
// rows stay cash moves.
void MarkInvestmentAccounts(TReadReport &r, const TCSVConfig &c,
                            const QList<TParsedTransaction *> &transactions, qsizetype first) {
  // Sets account types and adds notes for the rows of one source. The mapping decides whether the
  // layout counts as a brokerage statement; the row actions serve just to list the rows that name
  // no trade.
  QString why;
  if (first >= transactions.size() || !IsInvestmentLayout(c, &why))
    return;
  int marked = 0;
  QStringList unmatched;
  QList<QList<int>> unmatchedLines;
  int unmatchedRows = 0;
  for (qsizetype i = first; i < transactions.size(); ++i) {
    TParsedTransaction *t = transactions.at(i);
    TParsedAccount *a = t->Account();
    // Changing the type at once makes each account count a single time, however many rows it has.
    // An account that already has a type keeps it, and unless that type is investment its rows are
    // skipped below.
    if (a && a->AccountType() == atNone) {
      a->SetAccountType(atInvestment);
      ++marked;
    }
    if (!a || a->AccountType() != atInvestment)
      continue;
    const QString action = InvestmentActionText(*t).simplified();
    // Rows of amount 0 that are no trade are left out, not written.
    if (action.isEmpty() || t->Amount() == 0 || ClassifyInvestmentRow(*t).Matched)
      continue;
    ++unmatchedRows;
    // The action texts and their line lists run in parallel: the lines at a position belong to the
    // action at the same position, so both must grow together.
    const qsizetype at = unmatched.indexOf(action);
    if (at >= 0) {
      unmatchedLines[at].append(t->SourceLine());
    } else {
      unmatched.append(action);
      unmatchedLines.append(QList<int>{t->SourceLine()});
    }
  }
  // No note is added if the source turned no account into an investment one, even when unmatched
  // actions were collected.
  if (marked == 0)
    return;
  r.Notes.append(CoreText(10953, "read as a brokerage statement (%1): an investment account "
                                 "unless another account type is chosen.")
                     .arg(why));
  if (unmatched.isEmpty())
    return;
  QStringList shown;
  // Keeps the note short: with 7 different actions, 5 are quoted, each cut to 60 characters, and
  // "2 more" follows. The row count in the sentence still covers all of them.
  for (qsizetype k = 0; k < unmatched.size() && k < 5; ++k)
    shown << QStringLiteral("\"%1\" (%2 %3)")
                 .arg(unmatched.at(k).left(60),
                      unmatchedLines.at(k).size() == 1 ? CoreText(10956, "line")
                                                       : CoreText(10957, "lines"),
                      LineListText(unmatchedLines.at(k), 3));
  if (unmatched.size() > 5)
    shown << QStringLiteral("%1 more").arg(unmatched.size() - 5);
  const QString list = shown.join(QStringLiteral(", "));
  r.Notes.append(unmatchedRows == 1
                     ? CoreText(10954, "1 row has an action that names no investment "
                                       "transaction, written as a cash move: %2.")
                           .arg(list)
                     : CoreText(10955, "%1 rows have an action that names no investment "
                                       "transaction, written as a cash move: %2.")
                           .arg(QString::number(unmatchedRows), list));
}

} // namespace

// Builds the report from what the last ParseLines left behind, so it must run before another
// parse. It appends exactly one report and stamps its position on the new rows.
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
  FLastSignsAssumed =
      DescribeSigns(r, conf, options.CreditCardSwitch == 1, FLastStats.AmountMarkers);
  // The counts are moved out and then reset, so that they cannot turn up in the report of another
  // source.
  r.LeftOut = std::move(FLastStats.LeftOut);
  FLastStats = TParseStats();
  // This is the position the report gets when it is appended at the end. The writer's findings and
  // the balance doubts use the number stored in the rows to get back to the report's label.
  const int index = static_cast<int>(ParseReports.size());
  MarkInvestmentAccounts(r, conf, transactions, firstAdded);
  QList<int> undated, unreadDates, zero, pending;
  for (qsizetype i = firstAdded; i < transactions.size(); ++i) {
    TParsedTransaction *t = transactions.at(i);
    t->SetSource(index);
    // A date of 0 means none. A blank cell goes to the undated rows, and a cell with text to those
    // that could not be read. A pending row has a real date by now, so it is recognised by its raw
    // text.
    if (t->Date() == 0)
      (Trim(t->RawDate()).isEmpty() ? undated : unreadDates).append(t->SourceLine());
    else if (IsPendingText(t->RawDate()))
      pending.append(t->SourceLine());
    if (!TOFXParser::WritesRecord(t))
      zero.append(t->SourceLine());
  }
  for (const int line : std::as_const(zero))
    r.LeftOut.append({line, TLeftOutReason::ZeroAmount});
  // The rows that write no record were appended behind the parser's entries, so line order is
  // restored.
  std::stable_sort(r.LeftOut.begin(), r.LeftOut.end(),
                   [](const TLeftOutRow &a, const TLeftOutRow &b) { return a.Line < b.Line; });
  // Each sentence has a form for one row and one for several ("%1" is
  // their number).
  const auto plural = [](qsizetype n, int key, const char *one, const char *many) {
    // The form for several rows has the next text number, such as 10849 after 10848. The count
    // fills %1 here, and as arg takes the lowest place left, the same following call fills %2 in
    // either form.
    return n == 1 ? CoreText(key, one) : CoreText(key + 1, many).arg(n);
  };
  if (!unreadDates.isEmpty())
    r.AddDoubt(TDoubtKind::Date, unreadDates,
               plural(unreadDates.size(), 10848,
                      "the date cell could not be read as a date (\"%2\"); the row is written "
                      "with today's date. Choose the date order or correct the cell.",
                      "%1 date cells could not be read as a date (\"%2\"); those rows are "
                      "written with today's date. Choose the date order or correct the cell.")
                   .arg(FirstRawDate(firstAdded, unreadDates.first())));
  if (!undated.isEmpty())
    r.AddDoubt(TDoubtKind::Date, undated,
               plural(undated.size(), 10850,
                      "the row has no date; it is written with today's date.",
                      "%1 rows have no date; they are written with today's date."));
  // Pending rows are dated by a rule, not by a guess: said as a note.
  if (!pending.isEmpty())
    r.Notes.append(
        plural(pending.size(), 10852,
               "line %2: the date cell says \"%3\" instead of a date; the row is "
               "written with the statement's latest date.",
               "line %2: %1 date cells say \"%3\" instead of a date; those rows are "
               "written with the statement's latest date.")
            .arg(LineListText(pending), Trim(FirstRawDate(firstAdded, pending.first()))));
  // An order no date proves is said when it changes what a date means.
  if (FLastAmbiguousDateLine > 0) {
    // The order in force decides which option the note offers: it names the opposite one, so a
    // day-first reading suggests M/D/Y.
    const bool dayFirst = r.DateOrder == QLatin1String("D/M/Y");
    const QString text =
        !dayFirst ? CoreText(10952, "line %1: dates read month first (%2): no date in the file "
                                    "proves the order. --date-order %3 reads them day first.")
        : FLastOrderFromNotation
            ? CoreText(10951, "line %1: dates read day first (%2): no date in the file proves "
                              "the order; the amounts' decimal comma suggests day first. "
                              "--date-order %3 reads them month first.")
            : CoreText(10958, "line %1: dates read day first (%2): no date in the file proves "
                              "the order. --date-order %3 reads them month first.");
    r.Notes.append(text.arg(QString::number(FLastAmbiguousDateLine), r.DateOrder,
                            dayFirst ? QStringLiteral("M/D/Y") : QStringLiteral("D/M/Y")));
  }
  // The parser has already left these rows out, so they have no transaction and are found by their
  // reason in the list.
  QList<int> badAmounts;
  for (const TLeftOutRow &row : std::as_const(r.LeftOut))
    if (row.Reason == TLeftOutReason::BadAmount)
      badAmounts.append(row.Line);
  if (!badAmounts.isEmpty())
    r.AddDoubt(TDoubtKind::Amount, badAmounts,
               plural(badAmounts.size(), 10854,
                      "the amount cell is not an amount; the row is left out. Check the amount "
                      "column in Review Mapping or correct the cell.",
                      "%1 amount cells are not an amount; those rows are left out. Check the "
                      "amount column in Review Mapping or correct the cell."));
  ReportCurrency(r, firstAdded);
  ParseReports.append(std::move(r));
}

// Gives an unreadable input its own report, with one doubt and no rows. It takes a position among
// the reports, so later sources are numbered after it.
void TConversionWorkflow::AddUnreadInput(const QString &label, const QString &why) {
  const TConversionScope bound(FContext);
  TReadReport r;
  r.Label = label;
  r.Mapping = conf;
  r.AddDoubt(TDoubtKind::Input, {},
             CoreText(10856, "not read (%1); it was left out of the conversion.").arg(why));
  ParseReports.append(std::move(r));
}

// Fills in the currencies the rows state, or the one to be written when they state none, and where
// that came from. With Force on it also adds a doubt for each stated currency that differs from
// the one written.
void TConversionWorkflow::ReportCurrency(TReadReport &r, qsizetype firstAdded) const {
  // The currencies the rows state, in order of first appearance, with the
  // source lines of each.
  QStringList stated;
  QList<QList<int>> lines;
  for (qsizetype i = firstAdded; i < transactions.size(); ++i) {
    const TParsedTransaction *t = transactions.at(i);
    const TParsedAccount *a = t->Account();
    if (!a || a->Currency().isEmpty())
      continue;
    const QString code = AsciiUpper(a->Currency());
    // Codes are compared in capitals, so eur and EUR share one entry. A new code gets an empty
    // line list at the same position, which keeps the two lists in step.
    qsizetype k = stated.indexOf(code);
    if (k < 0) {
      k = stated.size();
      stated.append(code);
      lines.append(QList<int>());
    }
    if (t->SourceLine() > 0)
      lines[k].append(t->SourceLine());
  }
  // The currency written where the file states none (and for every account
  // while Force is on): the profile's, else the chosen one.
  const bool fromProfile =
      !conf.OutputCurrency.isEmpty() && TAmountHelper::Currencies().contains(conf.OutputCurrency);
  const QString chosen = AsciiUpper(fromProfile ? conf.OutputCurrency : options.Currency);
  if (stated.isEmpty()) {
    r.Currency = chosen;
    // An option equal to the built-in default is reported as the default, because the two cannot
    // be told apart by value.
    r.CurrencySource = fromProfile || options.Currency != TWorkflowOptions().Currency
                           ? QStringLiteral("option")
                           : QStringLiteral("default");
    return;
  }
  r.Currency = stated.join(QStringLiteral(", "));
  if (!conf.CurrencyField.isEmpty()) {
    r.CurrencySource = QStringLiteral("currency column");
  } else {
    // "Amount (EUR)": the money column's heading names the currency.
    const QString money = conf.AmountField.isEmpty() ? conf.AmountInField : conf.AmountField;
    const QString named = CurrencyInHeading(money);
    // The heading is named as the source only if the rows state a single currency and it is the
    // one in the heading. Rows in EUR and USD, or a heading without a code, are put down to
    // symbols on the amounts.
    r.CurrencySource = stated.size() == 1 && named == stated.first()
                           ? QStringLiteral("heading of the amount column")
                           : QStringLiteral("symbol on the amounts");
  }
  if (!options.ForceCurrency)
    return;
  for (qsizetype k = 0; k < stated.size(); ++k) {
    if (stated.at(k) == chosen)
      continue;
    QList<int> &where = lines[k];
    std::sort(where.begin(), where.end());
    r.AddDoubt(TDoubtKind::Currency, where,
               CoreText(10857, "the file states %1 but %2 is written (the Force box, "
                               "--force-currency); turn Force off (--no-force-currency) or "
                               "choose %1 (--currency %1).")
                   .arg(stated.at(k), chosen));
  }
}

// Searches this source's rows alone, since line numbers repeat between sources. Returns an empty
// text if no row has that line.
QString TConversionWorkflow::FirstRawDate(qsizetype firstAdded, int line) const {
  for (qsizetype i = firstAdded; i < transactions.size(); ++i)
    if (transactions.at(i)->SourceLine() == line)
      return transactions.at(i)->RawDate();
  return QString();
}

namespace {

// Two decimals and a point, whatever the regional settings: 1234.5 becomes 1234.50.
QString MoneyText(double v) {
  return QString::number(v, 'f', 2);
}

// The amounts and balances of the transactions from first on, one row each,
// grouped by account (accounts receives each group's account).
TBalanceTable BalanceRowsOf(const QList<TParsedTransaction *> &list, qsizetype first,
                            std::vector<TParsedAccount *> &accounts, int &balances) {
  // Column 0 holds the amounts and column 1 the balances. Row k of the table is transaction first
  // + k, which ReconcileBalances uses to get from a finding back to its row.
  TBalanceTable table(2);
  const qsizetype n = list.size() - first;
  table.Rows.reserve(static_cast<size_t>(std::max<qsizetype>(n, 0)));
  table.Values.reserve(2 * static_cast<size_t>(std::max<qsizetype>(n, 0)));
  accounts.clear();
  balances = 0;
  TParsedAccount *lastAccount = nullptr;
  int lastGroup = -1;
  for (qsizetype i = first; i < list.size(); ++i) {
    const TParsedTransaction *t = list.at(i);
    TParsedAccount *account = t->Account();
    // Neighbouring rows mostly share an account, so the last group is tried before the list is
    // searched. The test for -1 is needed because the first row's account may be null, which
    // equals the starting value.
    if (lastGroup < 0 || account != lastAccount) {
      const auto it = std::find(accounts.begin(), accounts.end(), account);
      // Computed before the account is appended, which may invalidate the iterator. For a new
      // account the distance to the end is just the position it is about to take.
      lastGroup = static_cast<int>(it - accounts.begin());
      if (it == accounts.end())
        accounts.push_back(account);
      lastAccount = account;
    }
    const TDateTime date = t->Date();
    // The fraction of a day is dropped, so 45000.75 becomes 45000, and 0 stands for no date.
    const TBalanceRow row{t->SourceLine(), lastGroup,
                          date > 0 ? static_cast<int>(std::floor(date)) : 0};
    // A missing balance gets a marker value of its own, so that it is not mistaken for a stated
    // balance of 0.
    const double values[2] = {t->Amount(), t->BalanceGiven() ? t->Balance() : kNoBalanceValue};
    balances += t->BalanceGiven() ? 1 : 0;
    table.AddRow(row, values);
  }
  return table;
}

// How a column is named in a sentence.
QString ColumnText(const QStringList &names, int column) {
  // Columns count from 0 in the code and from 1 in the text. A name like Field3 for the third
  // column is a made-up one and tells the reader nothing, so the number stands alone.
  const QString name = column < names.size() ? Trim(names.at(column)) : QString();
  const QString generated = QStringLiteral("Field%1").arg(column + 1);
  if (name.isEmpty() || name == generated)
    return QStringLiteral("column %1").arg(column + 1);
  return QStringLiteral("column %1 (\"%2\")").arg(QString::number(column + 1), name);
}

// A cell that reads as an amount of money.
bool MoneyCell(const QString &cell, double &v) {
  // At least one digit is required, so that a dash or a bare currency code does not pass as an
  // amount.
  bool digit = false;
  for (const QChar c : cell)
    if (c.isDigit()) {
      digit = true;
      break;
    }
  return digit && TAmountHelper::TryConvertAmount(cell, v, false);
}

} // namespace

// Tests whether a column read as money is really the running balance of another column. It works
// on the sampled cells, because the right amount column may not be mapped at all, and changes
// neither the mapping nor the rows. Only on success does it fill in the corrected mapping and the
// explanation; the caller must still prove it on all rows.
bool TConversionWorkflow::FindBalanceReading(qsizetype firstAdded, TCSVConfig &corrected,
                                             QString &why) const {
  const QStringList &names = FLastColumnNames;
  // Fewer than three rows are too few to judge by, and a mapping with splits is left as it is.
  if (FBalanceSample.size() < 3 || conf.SplitCount > 0)
    return false;
  QList<int> money; // the table columns read as money
  for (const QString *field : {&conf.AmountField, &conf.AmountInField, &conf.AmountOutField}) {
    const int column = FindColumnIndex(*field, names);
    if (column >= 0 && !money.contains(column))
      money.append(column);
  }
  if (money.isEmpty())
    return false;
  const int dateColumn = FindColumnIndex(conf.DateField, names);
  // The numeric columns of the sample: the money read first, then others.
  constexpr qsizetype kMostColumns = 12;
  // Holds the statement columns that go into the check. The check speaks in positions of this
  // list, so its answers must be turned back through it to get statement columns.
  std::vector<int> numeric;
  std::vector<int> balanceCandidates;
  const auto isNumeric = [this](int column) {
    int filled = 0, amounts = 0;
    for (const QStringList &cells : FBalanceSample) {
      if (column >= cells.size())
        continue;
      const QString cell = Trim(cells.at(column));
      if (cell.isEmpty())
        continue;
      ++filled;
      double v = 0;
      amounts += MoneyCell(cell, v) ? 1 : 0;
    }
    // At least three amounts, and amounts in nine of ten filled cells: 18 of 20 pass, as 180 is
    // not below 180, and 17 of 20 fail. Blank cells count neither way, so a sparse column can
    // still qualify.
    return amounts >= 3 && amounts * 10 >= filled * 9;
  };
  for (const int column : std::as_const(money))
    if (column != dateColumn && isNumeric(column)) {
      // The size before the append is the position this column is about to get.
      balanceCandidates.push_back(static_cast<int>(numeric.size()));
      numeric.push_back(column);
    }
  if (numeric.empty())
    return false;
  // The money columns were added first, so the limit of twelve cuts off other columns and not
  // those under suspicion.
  for (int column = 0; column < names.size() && std::ssize(numeric) < kMostColumns; ++column)
    if (column != dateColumn && !money.contains(column) && isNumeric(column))
      numeric.push_back(column);
  // An amount and a balance need two different columns.
  if (numeric.size() < 2)
    return false;
  TBalanceTable table(static_cast<int>(numeric.size()));
  std::vector<double> values(numeric.size());
  // The days of the sampled rows, from the dates the parse read from the
  // same cells (converting them again would touch the date-order state).
  QHash<QString, int> days;
  // Maps the raw date text to its day, so that cells can be looked up without converting them.
  // Equal texts share an entry, and the number of entries is bounded like the sample.
  for (qsizetype i = firstAdded; i < transactions.size() && days.size() < kBalanceSampleRows; ++i)
    if (transactions.at(i)->Date() > 0)
      days.insert(transactions.at(i)->RawDate(),
                  static_cast<int>(std::floor(transactions.at(i)->Date())));
  int line = 0;
  for (const QStringList &cells : FBalanceSample) {
    // This is the row's place in the sample, counted from 1, and not its line in the source.
    ++line;
    for (size_t k = 0; k < numeric.size(); ++k) {
      double v = 0;
      const int column = numeric[k];
      values[k] =
          column < cells.size() && MoneyCell(Trim(cells.at(column)), v) ? v : kNoBalanceValue;
    }
    // A missing cell or an unknown date text gives day 0, which stands for no date as in
    // BalanceRowsOf.
    const int day = dateColumn >= 0 && dateColumn < cells.size()
                        ? days.value(Trim(cells.at(dateColumn)), 0)
                        : 0;
    table.AddRow({line, 0, day}, values.data());
  }
  // Any numeric column may turn out to be the amount, but only a column already read as money is
  // tried as the balance.
  std::vector<int> amountCandidates(numeric.size());
  for (size_t k = 0; k < numeric.size(); ++k)
    amountCandidates[k] = static_cast<int>(k);
  TBalanceFit fit;
  if (!FindRunningBalance(table, amountCandidates, balanceCandidates, fit))
    return false;
  const int amountColumn = numeric[static_cast<size_t>(fit.Reading.AmountColumn)];
  const int balanceColumn = numeric[static_cast<size_t>(fit.Reading.BalanceColumn)];
  corrected = conf;
  const QString &amountName = names.at(amountColumn);
  const QString &balanceName = names.at(balanceColumn);
  // Both columns are taken out of whatever role they had before, so that neither keeps an old role
  // beside its new one. The loop writes through the reference to the field in the corrected
  // mapping.
  for (const TColumnRole role : AllColumnRoles()) {
    QString &field = ColumnOf(corrected, role);
    if (field.compare(amountName, Qt::CaseInsensitive) == 0 ||
        field.compare(balanceName, Qt::CaseInsensitive) == 0)
      field.clear();
  }
  // A single amount column with its own signs is used from here on, so separate columns for in and
  // out must not remain, even if they name other columns.
  corrected.AmountInField.clear();
  corrected.AmountOutField.clear();
  corrected.AmountField = amountName;
  corrected.BalanceField = balanceName;
  // Place %1 is the column that proved to be the balance and %2 the one with the amounts.
  why = (fit.Reading.BalanceBefore
             ? CoreText(10858, "%1, read as the amount, is a running balance: its differences are "
                               "the amounts of %2 (each balance is the one before its row). The "
                               "amounts were read from %2 and the balances from %1; check the "
                               "amount and balance columns in Review Mapping.")
             : CoreText(10859, "%1, read as the amount, is a running balance: its differences are "
                               "the amounts of %2. The amounts were read from %2 and the balances "
                               "from %1; check the amount and balance columns in Review Mapping."))
            .arg(ColumnText(names, balanceColumn), ColumnText(names, amountColumn));
  return true;
}

// Checks the new rows against their balances and acts on the verdict: it may parse again with
// other columns, turn all signs, raise a doubt or set the accounts' closing balances. The mapping
// and the rows can both differ afterwards, so callers must not keep pointers to the rows from
// before.
TConversionWorkflow::TBalanceFindings TConversionWorkflow::ReconcileBalances(QStringList &lines,
                                                                             const QString &label,
                                                                             qsizetype firstAdded) {
  TBalanceFindings found;
  std::vector<TParsedAccount *> accounts;
  int balances = 0;
  TBalanceCheck check;
  {
    TStageClock clock(timings.Convert);
    const TBalanceTable table = BalanceRowsOf(transactions, firstAdded, accounts, balances);
    // One balance alone has nothing to follow from, so the check needs at least two.
    if (balances >= 2)
      check = CheckBalances(table);
  }
  // Forgets the parse, and the date order it proved, so that the next parse
  // proves the order again as the first did.
  const auto dropParse = [this, firstAdded]() {
    for (qsizetype i = firstAdded; i < transactions.size(); ++i)
      delete transactions.at(i);
    // Removes the deleted pointers before the next parse appends. Rows of earlier sources stand in
    // front of this index and stay.
    transactions.resize(firstAdded);
    TDateHelper::SetPreferredDateFormat(FDateOrderAtLoad);
    TDateHelper::ConsiderDotAsSeparator(true);
    TDateHelper::DateDotSeparatorConfirmed(false);
  };
  if (check.Verdict == TBalanceVerdict::NoBalance || check.Verdict == TBalanceVerdict::Disagrees) {
    // The money read may itself be a running balance of another column.
    TCSVConfig corrected;
    QString why;
    if (FindBalanceReading(firstAdded, corrected, why)) {
      // Kept for the way back, as ParseLines reads the mapping from the member that is about to be
      // replaced.
      const TCSVConfig asDetected = conf;
      dropParse();
      conf = corrected;
      ParseLines(lines, label);
      TBalanceCheck again;
      {
        TStageClock clock(timings.Convert);
        const TBalanceTable table = BalanceRowsOf(transactions, firstAdded, accounts, balances);
        if (balances >= 2)
          again = CheckBalances(table);
      }
      // An opposite sign bears the columns out as well: the sizes fit, and the signs are turned
      // further down.
      if (again.Verdict == TBalanceVerdict::Agrees ||
          again.Verdict == TBalanceVerdict::OppositeSign) {
        check = std::move(again);
        found.Notes.append(why);
      } else {
        // The rows beyond the sample do not bear it out: the first reading stays.
        dropParse();
        // The first rows were deleted, so going back takes a third parse. The table is built again
        // with it, because the accounts and the balance count must match the rows now in the list.
        conf = asDetected;
        ParseLines(lines, label);
        TStageClock clock(timings.Convert);
        const TBalanceTable table = BalanceRowsOf(transactions, firstAdded, accounts, balances);
        if (balances >= 2)
          check = CheckBalances(table);
      }
    }
  }
  const TBalanceFit &fit = check.Fit;
  switch (check.Verdict) {
  case TBalanceVerdict::NoBalance:
    return found;
  case TBalanceVerdict::OppositeSign:
    // A balance that falls from 100 to 70 beside an amount of 30 shows money going out, so 30
    // becomes -30.
    for (qsizetype i = firstAdded; i < transactions.size(); ++i)
      Negate(transactions.at(i));
    found.SignConvention = QStringLiteral("money in positive");
    found.SignWhy = QStringLiteral("corrected by the balance column");
    found.SignConventionShown = CoreText(11024, "money in positive");
    found.SignWhyShown = CoreText(11025, "corrected by the balance column");
    found.Notes.append(CoreText(10860, "the balance column proves money in and out the other "
                                       "way round; the signs were corrected."));
    break;
  case TBalanceVerdict::Agrees:
    found.SignConvention = QStringLiteral("money in positive");
    found.SignWhy = QStringLiteral("proven by the balance column");
    found.SignConventionShown = CoreText(11024, "money in positive");
    found.SignWhyShown = CoreText(11026, "proven by the balance column");
    break;
  case TBalanceVerdict::Disagrees:
    break;
  }
  if (fit.FirstBreak >= 0 && check.Verdict == TBalanceVerdict::Disagrees) {
    // The check counts rows from the first one of this source, so the offset has to be added to
    // find the transaction.
    const TParsedTransaction *row = transactions.at(firstAdded + fit.FirstBreak);
    QString text;
    if (fit.BreakPrevious >= 0) {
      const TParsedTransaction *p = transactions.at(firstAdded + fit.BreakPrevious);
      // If the balances stand before their rows, the one to compare with must be worked out: 100
      // with sign 1 and amount -30 gives 70. Otherwise the previous row's balance is already the
      // one after it.
      const double closing =
          fit.Reading.BalanceBefore ? p->Balance() + fit.Reading.Sign * p->Amount() : p->Balance();
      text =
          CoreText(10861, "the balance %1 of line %2 does not follow from the previous balance "
                          "%3 (line %4) and the amount %5; check the amount and balance "
                          "columns.")
              .arg(MoneyText(row->Balance()), QString::number(row->SourceLine()),
                   MoneyText(closing), QString::number(p->SourceLine()), MoneyText(row->Amount()));
    } else {
      text = CoreText(10862, "the balance %1 of line %2 does not follow from the amount %3; check "
                             "the amount and balance columns.")
                 .arg(MoneyText(row->Balance()), QString::number(row->SourceLine()),
                      MoneyText(row->Amount()));
    }
    // A single break is fully told by the sentence above; the count is added from the second on.
    if (fit.Breaks() > 1)
      text +=
          QLatin1Char(' ') + CoreText(10863, "%1 of %2 balances do not follow.")
                                 .arg(QString::number(fit.Breaks()), QString::number(fit.Steps));
    found.Doubts.append({TDoubtKind::Balance, label, fit.BreakLines, text});
  }
  // A chain with breaks proves no closing balance, so the accounts keep what they had.
  if (check.Verdict == TBalanceVerdict::Disagrees)
    return found;
  // The closing balance of each account: that of the row the chain ends on
  // (the balance after it).
  for (const TBalanceClose &close : fit.Closing) {
    TParsedAccount *account = accounts.at(static_cast<size_t>(close.Group));
    const TParsedTransaction *row = transactions.at(firstAdded + static_cast<qsizetype>(close.Row));
    // A balance already known gives way only to one of the same or a later date, so an older
    // statement loaded afterwards does not replace a newer end. On equal dates the source loaded
    // later wins.
    if (account && (!account->BalanceKnown() || account->BalanceDate() <= row->Date()))
      account->SetStatementBalance(close.Balance, row->Date());
  }
  return found;
}

// Doubts from reading come first, in the order of the reports, followed by those of the writer
// options and the last write.
QList<TDoubt> TConversionWorkflow::Doubts() const {
  QList<TDoubt> all;
  for (const TReadReport &r : ParseReports)
    all += r.Doubts;
  all += WriteDoubts;
  return all;
}

// Words the help line by what was read and what the rows became. The count passed in must be that
// of the newest rows, as they are looked up from the end of the list.
void TConversionWorkflow::SetLoadedHelpText(int found) {
  // Pasted text is no file: the help line says what was read.
  const bool pasted = !Sources.isEmpty() && Sources.first().Pasted;
  // Rows of brokerage statements are investment transactions, not bank or
  // card ones: the line names them as what they became.
  qsizetype investment = 0;
  // With 50 rows in the list and 10 found, rows 40 to 49 are looked at. The lower bound of 0
  // protects the index if the count exceeds the list.
  for (qsizetype i = std::max<qsizetype>(0, transactions.size() - found); i < transactions.size();
       ++i)
    if (transactions.at(i)->FinalAccountType() == atInvestment)
      ++investment;
  // If all rows are investments they are named as such, and a mixture gives both counts: 10 found
  // with 4 investments reads as 6 bank or credit card and 4 investment.
  if (found > 0 && investment == found)
    HelpText = (pasted ? CoreText(11101, "The pasted text is read and %1 investment transactions "
                                         "are found.")
                       : CoreText(11100, "The file is loaded and %1 investment transactions are "
                                         "found."))
                   .arg(found);
  else if (investment > 0)
    HelpText = (pasted ? CoreText(11103, "The pasted text is read and %1 transactions are found: "
                                         "%2 bank or credit card, %3 investment.")
                       : CoreText(11102, "The file is loaded and %1 transactions are found: %2 "
                                         "bank or credit card, %3 investment."))
                   .arg(found)
                   .arg(found - investment)
                   .arg(investment);
  else if (pasted)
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

// Gives back the memory of the statement text once it is no longer needed. Files can be loaded
// again by a reload that reads them anew; pasted and streamed text is gone, and a reload finds no
// lines for it.
void TConversionWorkflow::ReleaseSourceLines() {
  for (TLoadedSource &source : Sources) {
    // An empty list is assigned because clearing may keep the reserved memory. Qt lists share
    // their data, so the copies in the other members have to go as well before it is freed.
    source.Lines = QStringList();
    source.PastedText = QString();
  }
  RawLines = QStringList();
  ParsedLines = QStringList();
  BodyLines = QList<int>();
}

// Deletes the transactions and resets what a conversion has built up. The sources, the options and
// the selected profile remain, which is what lets ReloadFile clear first and then parse the same
// sources again.
void TConversionWorkflow::ClearListView() {
  const TConversionScope bound(FContext);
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
  // The set holds pointers to rows that are now deleted. A new row could get the same address and
  // would then look as if its sign had been changed.
  FSignChanged.clear();
  ParsedLines.clear();
  BodyLines.clear();
  accountMapping.Clear();
  // A fresh load is a new conversion: its context starts afresh, and so do
  // the writer options (the clock is not an option) and the display date
  // formats, which their class still keeps.
  FContext = TConversionContext();
  // The clock is set aside because the next line replaces the whole object that holds it.
  const TOFXClock clock = writeOptions.Clock;
  writeOptions = TOFXWriteOptions();
  writeOptions.Clock = clock;
  TParsedTransactionView::ResetDateFormats();
  // The resets above also dropped the default year and the chosen display format, so both are set
  // again before the next parse needs them.
  ApplyProcessWideOptions();
}

// Parses all loaded sources again, on request after reading the files anew. Returns the number of
// transactions found, or the present count if the reading was cancelled and the work was left
// alone.
int TConversionWorkflow::ReloadFile(bool rereadFiles) {
  const TConversionScope bound(FContext);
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
      // These sources have no file to go back to, so their held lines are parsed again.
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
  // From here on the old rows are gone, so the steps that can still give up must come before this.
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
  // Added after the loaded text is set, which would otherwise overwrite it.
  if (discarded > 0)
    HelpText += QLatin1Char(' ') +
                FormatText(MainText(10547, QStringLiteral("%d manual check marks or sign changes "
                                                          "were undone by the new reading.")),
                           QString::number(discarded));
  return found;
}

// Turns the given rows and remembers which now differ from the file, so that a reload can say how
// many changes it undoes. Null entries are skipped and not counted; a row listed twice is turned
// twice and counts as two.
int TConversionWorkflow::ChangeSign(const QList<TParsedTransaction *> &list) {
  const TConversionScope bound(FContext);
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

// A free function has the same name, so the call inside needs its leading colons; without them the
// name would mean this method.
void TConversionWorkflow::ApplyPayeeMemoOptions(TParsedTransaction &t) const {
  const TConversionScope bound(FContext);
  ::ApplyPayeeMemoOptions(t, PayeeMemoOptions());
}

// Passes on just the active rules, as copies, so the tables the user edits stay complete. The
// first argument is negated on the way, because the rebuild asks whether payees are still to be
// settled.
void TConversionWorkflow::RebuildList(bool payeesSettled, bool checkAll) {
  TRenameTables active;
  active.Payee = ActiveMappingRules(renameTables.Payee);
  active.PayeeCategory = ActiveMappingRules(renameTables.PayeeCategory);
  active.Category = ActiveMappingRules(renameTables.Category);
  // Settling goes on when cancelled: the list stays consistent.
  RebuildTransactions(transactions, PayeeMemoOptions(), active, !payeesSettled, checkAll);
}

// Settles the payees anew with the present options and rules, and does not ask for all rows to be
// checked, unlike the rebuild after a load.
void TConversionWorkflow::RebuildTransactionList() {
  const TConversionScope bound(FContext);
  RebuildList(false, false);
}

void TConversionWorkflow::FillPayeeCategoryMapping() {
  const TConversionScope bound(FContext);
  ::FillPayeeCategoryMapping(transactions, PayeeMemoOptions(), renameTables);
}

void TConversionWorkflow::UpdateAccountMapping() {
  const TConversionScope bound(FContext);
  // Choices are remembered by file name for files only: pasted text and
  // standard input have none.
  QSet<QString> unnamed;
  for (const TLoadedSource &source : std::as_const(Sources))
    if (source.Pasted || source.Streamed)
      unnamed.insert(source.Label);
  // The names run parallel to the reports, so a row's source number also finds its input name. A
  // source without a file gets an empty entry, not a missing one, as the positions after it would
  // shift otherwise.
  QStringList &names = accountMapping.InputNames;
  names.clear();
  for (const TReadReport &r : std::as_const(ParseReports))
    names.append(unnamed.contains(r.Label) ? QString() : r.Label);
  accountMapping.UpdateAccountMapping(transactions, conf);
}

// --- Writing -----------------------------------------------------------------

QList<TParsedTransaction *> TConversionWorkflow::PrepareTransactionList() const {
  const TConversionScope bound(FContext);
  QList<TParsedTransaction *> list;
  list.reserve(transactions.size());
  for (TParsedTransaction *t : transactions) {
    if (t->Selected())
      list.append(t);
  }
  // Sorts a separate list of pointers, so the order on display does not change. The rows still
  // belong to the workflow, and the list is void once they are cleared.
  SortTransactionsForWriting(list);
  return list;
}

namespace {

// Reads a typed amount by the regional separators. An empty or unreadable text gives 0, which
// ApplyWriterOptions treats as no balance typed.
double ReadBalance(const QString &text) {
  QString s = Trim(text);
  if (s.isEmpty())
    return 0;
  // Thousand separators go first. With a point for thousands and a comma for decimals, 1.234,50
  // becomes 1234,50 and then 1234.50; the other way round the new decimal point would be removed
  // too.
  s.remove(Regional().ThousandSeparator);
  s.replace(Regional().DecimalSeparator, QLatin1Char('.'));
  bool ok = false;
  const double v = s.toDouble(&ok);
  return ok ? v : 0;
}

} // namespace

// Builds the writer's options from the current ones and must succeed before a document is written.
// Without an INTU.BID it returns false and leaves the earlier writer options and doubts unchanged.
bool TConversionWorkflow::ApplyWriterOptions() {
  const TConversionScope bound(FContext);
  if (Trim(options.INTUBID).isEmpty()) {
    Message(TMessageKind::Information,
            Windowless ? CoreText(10873, "no INTU.BID is set: give --intu-bid 3000 (United "
                                         "States) or 2 (Canada)")
                       : MainText(10510, QStringLiteral("Please select allowed INTU.BID or enter "
                                                        "default value 3000 for US and 2 for "
                                                        "Canada.")));
    return false;
  }
  // Every option is set anew; the clock is not an output option and stays.
  TOFXWriteOptions o;
  o.Clock = writeOptions.Clock;
  o.Encoding = options.OutputEncoding;
  const double typedBalance = ReadBalance(options.EndBalance);
  o.SetBalance(typedBalance);
  // A typed end balance wins over the statement's own; say so when they differ.
  WriteDoubts.removeIf([](const TDoubt &d) { return d.Kind == TDoubtKind::Balance; });
  // Amounts are compared within half a cent, so rounding does not raise a doubt: 100.004 against
  // 100.00 passes and 100.01 does not. Accounts without rows or without a known balance have
  // nothing to contradict.
  if (typedBalance != 0)
    for (const TParsedAccount *account : TParsedAccount::Accounts())
      if (account->BalanceKnown() && account->TransactionCount() > 0 &&
          std::fabs(account->Balance() - typedBalance) > 0.005) {
        // The account's own label is the fallback; the first row that leads to a report names the
        // input instead.
        QString input = account->AccountLabel();
        for (const TParsedTransaction *t : account->Transactions())
          if (t && t->Source() >= 0 && t->Source() < ParseReports.size()) {
            input = ParseReports.at(t->Source()).Label;
            break;
          }
        WriteDoubts.append(
            {TDoubtKind::Balance,
             input,
             {},
             CoreText(10864, "the End balance %1 was written, but the statement's balance "
                             "column ends at %2; check the End balance option.")
                 .arg(MoneyText(typedBalance), MoneyText(account->Balance()))});
      }
  o.DefaultCurrency = options.Currency;
  o.SetForceCurrency(options.ForceCurrency, options.Currency);
  // The bank and branch ids keep the last usable value given: a text that
  // is no whole number leaves the one before.
  o.DefaultBankID = writeOptions.DefaultBankID;
  o.SetDefaultBankID(options.BankID);
  o.BranchID = writeOptions.BranchID;
  o.SetBranchID(options.BranchID);
  o.NonNumericChecks = true;
  o.QFXVersion = options.QFXTarget;
  o.DeterministicReference = options.DeterministicReference;
  o.GenerateUniqueReference = options.GenerateUniqueReferences;
  o.BankingINTUBID = options.INTUBID;
  o.CreditCardINTUBID = options.INTUBID;
  o.SplitTransactionsSeparate = true;
  // Records without a date take their deterministic ids from their input.
  o.InputLabels.reserve(ParseReports.size());
  // The labels keep the order of the reports, so that a row's source number finds its label.
  for (const TReadReport &r : std::as_const(ParseReports))
    o.InputLabels.append(r.Label);
  // Put in place as a whole at the end, because the lines above still read the clock and the
  // earlier ids from the old object.
  writeOptions = std::move(o);
  return true;
}

// Writes the document into memory with the writer options as they stand, so ApplyWriterOptions has
// to come first. The doubts are collected as for a saved file.
void TConversionWorkflow::BuildDocument(const QList<TParsedTransaction *> &list, TOFXLines &lines) {
  const TConversionScope bound(FContext);
  TOFXWriteFindings found;
  TOFXParser::CreateOFX(writeOptions, options.QFXTarget, list, lines, options.BankID,
                        options.BranchID, options.INTUBID, options.DecimalComma,
                        options.OutputDecimals, options.OutputShareDecimals, {}, &found);
  CollectWriteDoubts(found);
}

// Turns the findings of one write into doubts and replaces those of the write before, so that
// repeated writes do not pile them up.
void TConversionWorkflow::CollectWriteDoubts(const TOFXWriteFindings &found) {
  // The end-balance doubt belongs to the writer options, set before the
  // write; the others are the write's own.
  WriteDoubts.removeIf([](const TDoubt &d) { return d.Kind != TDoubtKind::Balance; });
  const auto label = [this](int input) {
    // A finding with no valid input number gets an empty label.
    return input >= 0 && input < ParseReports.size() ? ParseReports.at(input).Label : QString();
  };
  for (const TOFXWriteFindings::TUnwritable &u : found.Unwritable) {
    TDoubt d;
    d.Kind = TDoubtKind::Encoding;
    d.Input = label(u.Input);
    if (u.FirstLine > 0)
      d.Lines = {u.FirstLine};
    d.Text = CoreText(10865, "%1 in %2 could not be written in the \"%3\" output encoding (\"%4\" "
                             "is written as \"%5\"); the \"Unicode\" output encoding "
                             "(--output-encoding unicode) keeps them.")
                 .arg(CountText(u.Characters, 10866, "%1 character", "%1 characters"),
                      CountText(u.Records, 10809, "%1 row", "%1 rows"), options.OutputEncoding,
                      u.Example, u.WrittenAs);
    WriteDoubts.append(d);
  }
  // One doubt per input, naming its first repeated reference.
  const QList<TOFXWriteFindings::TRepeatedReference> &repeats = found.RepeatedReferences;
  // Walks over runs of neighbouring entries with the same input. Inputs 0, 0, 1 give a first run
  // of two and a second of one, and so two doubts; this needs the entries of an input to stand
  // together.
  for (qsizetype b = 0; b < repeats.size();) {
    qsizetype e = b + 1;
    while (e < repeats.size() && repeats.at(e).Input == repeats.at(b).Input)
      ++e;
    TDoubt d;
    d.Kind = TDoubtKind::Reference;
    d.Input = label(repeats.at(b).Input);
    // The lines of all repeated values are gathered, though the sentence quotes only the first
    // value.
    for (qsizetype i = b; i < e; ++i)
      d.Lines += repeats.at(i).Lines;
    std::sort(d.Lines.begin(), d.Lines.end());
    const TOFXWriteFindings::TRepeatedReference &first = repeats.at(b);
    // The first value is named in the text, so a run of three leaves 2 others to count.
    const qsizetype others = e - b - 1;
    if (others > 0)
      d.Text = CountText(others, 10869,
                         "the reference column repeats \"%2\" (lines %3) and %1 other value; "
                         "they are not used as transaction ids, so that none of these rows is "
                         "dropped as a duplicate.",
                         "the reference column repeats \"%2\" (lines %3) and %1 other values; "
                         "they are not used as transaction ids, so that none of these rows is "
                         "dropped as a duplicate.")
                   .arg(first.Reference, LineListText(first.Lines));
    else
      d.Text = CoreText(10872, "the reference column repeats \"%1\" (lines %2); it is not used "
                               "as the transaction id, so that none of these rows is dropped as "
                               "a duplicate.")
                   .arg(first.Reference, LineListText(first.Lines));
    WriteDoubts.append(d);
    b = e;
  }
}

// Writes the given rows to a file with the options set by ApplyWriterOptions. Returns false for a
// failure and for a cancel alike, so callers that need to tell them apart must look at the cancel
// flag.
bool TConversionWorkflow::SaveOFXFile(const QString &aFileName,
                                      const QList<TParsedTransaction *> &list) {
  const TConversionScope bound(FContext);
  bool ok;
  FWriteCanceled = false;
  QString why;
  TOFXWriteFindings found;
  {
    TStageClock clock(timings.Write);
    ok = TOFXParser::CreateOFXFile(
        writeOptions, aFileName, options.OutputEncoding, options.QFXTarget, list, options.BankID,
        options.BranchID, options.INTUBID, options.DecimalComma, options.OutputDecimals,
        options.OutputShareDecimals,
        [](qint64 done, qint64 total) { return TProgress::Tick(done, total); }, &why, &found);
  }
  // Collected whatever the outcome, so the doubts belong to this attempt and not to an earlier
  // one.
  CollectWriteDoubts(found);
  // A cancel that came too late to stop the write does not count, since the file was written. A
  // real cancel shows no error message.
  FWriteCanceled = !ok && TProgress::Canceled();
  if (!ok && !FWriteCanceled)
    Message(TMessageKind::Error,
            QStringLiteral("%1: %2 (%3)")
                .arg(MainText(10063, QStringLiteral("Cannot save to this file")), aFileName, why));
  return ok;
}

// Selects and sorts the checked rows, sets the writer options and then saves. If the options are
// refused, nothing is written and the account choices are not memorized.
bool TConversionWorkflow::ConvertToFile(const QString &aFileName) {
  const TConversionScope bound(FContext);
  TParsedTransactionView::SetOutputDateFormat(options.OutputDateFormat);
  const QList<TParsedTransaction *> list = PrepareTransactionList();
  if (!ApplyWriterOptions())
    return false;
  const bool ok = SaveOFXFile(aFileName, list);
  // Runs whether or not the save succeeded, so the account choices are kept after a cancelled or
  // failed write too.
  accountMapping.MemorizeAccountMapping();
  return ok;
}
