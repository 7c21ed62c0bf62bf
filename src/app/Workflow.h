// The conversion workflow: from the lines of a statement source to checked
// transactions and a QFX file. This object is everything the main window
// works on, without any widget; the window shows and edits it, and the
// command line drives it directly.
#pragma once

#include "app/AccountMapping.h"
#include "app/ConversionContext.h"
#include "app/WorkflowOptions.h"
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ReadReport.h"
#include "qfx/OFXParser.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TOFXLines;
class TParsedTransaction;

// Information and Error are shown in a message box; a Warning goes to the
// help line (standard error in a headless run).
enum class TMessageKind { Information, Error, Warning };

// Seconds spent in each stage since the workflow was made.
struct TStageTimings {
  double Read = 0;    // reading and decoding sources, preparing tables
  double Detect = 0;  // automatic column detection and profile loading
  double Convert = 0; // the row loop
  double Payees = 0;  // payee and memo settling, rename rules, account mapping
  double Write = 0;   // writing the QFX file
};

// One loaded statement source.
struct TLoadedSource {
  QString Path;  // the file; empty for pasted text and standard input
  QString Label; // the file's name, "Clipboard" or "stdin"
  bool Pasted = false;
  // Text read from a stream (standard input): there is no file to read again.
  bool Streamed = false;
  QString PastedText;  // the pasted text as it came
  QString Encoding;    // the encoding a text source was read in; empty otherwise
  QString EncodingHow; // how that encoding was decided
  QStringList Lines;   // decoded and prepared lines
  // The 1-based source line of each prepared line (the sheet row of a
  // workbook); empty: line i is source line i + 1.
  QList<int> LineNumbers;
  // The source lines of rows a workbook hides (left out, and reported).
  QList<int> HiddenLines;
  // The source lines of a fixed-width text statement that stand between its
  // rows but off its columns: a page's balance block (left out, and
  // reported as summary lines).
  QList<int> OffLayoutLines;
};

// What Review Mapping starts from: the mapping of the last parse and the
// profile name it is proposed to be saved under.
struct TMappingDraft {
  TCSVConfig Config;
  QString ProfileName;    // the selected profile, else the first free "Mapping" + n
  QString CurrentProfile; // the selected profile; empty for "[auto]"
  QStringList Lines;      // the table of the last parse
  QList<int> BodyLines;   // its body rows
};

class TConversionWorkflow {
public:
  TConversionWorkflow();
  // Destroys the loaded transactions and empties the account registry.
  ~TConversionWorkflow();
  TConversionWorkflow(const TConversionWorkflow &) = delete;
  TConversionWorkflow &operator=(const TConversionWorkflow &) = delete;

  // --- State ---------------------------------------------------------------
  // The state of the conversion under way (since the last fresh load). Code
  // outside the workflow's own calls that reads or changes it binds it first
  // (TConversionScope).
  TConversionContext &Context();
  TWorkflowOptions options;
  // Every transaction parsed since the last clearing, in parse order (owned).
  QList<TParsedTransaction *> transactions;
  // The column mapping of the last parse.
  TCSVConfig conf;
  // Folder of the ".csvmap" profiles, ending in a separator.
  QString ProfilesFolder;
  // One entry per parse since the last clearing.
  QStringList LoadList;
  TAccountMapping accountMapping;
  // The three rename tables.
  TRenameTables renameTables;
  // The profile box: empty for "[auto]".
  QString SelectedProfile;
  // The raw view: the lines of the last source parsed.
  QStringList RawLines;
  // Every source loaded since the last fresh load, in load order, with its
  // decoded and prepared lines: a reload parses them all again without
  // reading the disk.
  QList<TLoadedSource> Sources;
  // The file-name box.
  QString FileName;
  // The help text shown after a load.
  QString HelpText;
  // How many times the loaded work was cleared (ClearListView): a job after
  // which it is unchanged read nothing new, and its parse is still shown.
  quint64 Clearings = 0;
  // The table of the last parse (as split into lines) and the indices of its
  // body rows: the mapping dialog previews them without walking the lines.
  QStringList ParsedLines;
  QList<int> BodyLines;
  // Sources since the last clearing that the selected profile did not fit,
  // so that their columns were detected automatically.
  QStringList FallenBackSources;
  // Balance, total and turnover lines left out since the last clearing.
  int SummaryRowsSkipped = 0;
  // One report per parse since the last clearing, in parse order: how each
  // input was read, the rows left out and the doubts.
  QList<TReadReport> ParseReports;
  // Doubts of the last write that concern the output as a whole.
  QList<TDoubt> WriteDoubts;
  // Every doubt of the reports and the last write, in report order.
  QList<TDoubt> Doubts() const;
  TStageTimings timings;
  // The writer options of the run: ApplyWriterOptions sets them from the
  // output options; the clock stays as given (the system clock unless a
  // test fixes it).
  TOFXWriteOptions writeOptions;

  // Messages name command-line options instead of the window's controls.
  bool Windowless = false;
  // Messages the window would show in a box.
  std::function<void(TMessageKind, const QString &)> OnMessage;
  // Table view hooks (may be empty): the column names, then each body row.
  std::function<void(const QStringList &names)> OnTableHeader;
  std::function<void(int rowIndex, const QStringList &cells)> OnTableRow;

  // Takes the options: the rename tables, the remembered account mapping.
  void ApplyOptions(const TWorkflowOptions &o);
  // Copies the rename tables and the remembered account mapping back into
  // options (what closing the window saves).
  void CollectOptions();

  // --- Loading -------------------------------------------------------------
  // Text of the profile box when a profile is selected, else empty.
  QString SelectedProfileName() const { return SelectedProfile; }
  // Selects a profile (empty for "[auto]") and reloads what is loaded.
  void SelectProfile(const QString &name);

  // --- Mapping review --------------------------------------------------------
  TMappingDraft MappingDraft() const;
  // Saves config as the profile name (trimmed), makes it the current and
  // selected profile and parses what is loaded again with it, so that the
  // list and what Convert writes both follow the saved mapping. When the
  // mapping fits no source the help text says so (their columns were
  // detected). A failed save changes nothing: an Error message says why,
  // and the answer is false.
  bool ApplyMapping(const QString &name, const TCSVConfig &config);

  // Reads one file by its extension and adds it to what is loaded (several
  // inputs of one run add up), then fills the rename tables, rebuilds the
  // list and updates the account mapping. False when nothing was read: the
  // reason (the system's, or why the file is no statement) goes to error
  // when given, else into an Error message naming the file.
  bool LoadSourceFile(const QString &fileName, QString *error = nullptr);
  // Browse and Enter: reads every file first; when at least one was read,
  // they replace the loaded work and are parsed in order. One message names
  // each file that was not read, and why. False when none was read (what
  // was loaded stays).
  bool LoadSourceFiles(const QStringList &fileNames);
  // Pasted text replaces the loaded work (tab as the list separator). Text
  // that is no statement (OverlongLineReason) is refused at once: nothing
  // changes, and the reason goes to error when given, else into an Error
  // message.
  bool LoadClipboardText(const QString &text, QString *error = nullptr);
  // Adds delimited text read from a stream (standard input) to what is
  // loaded, as LoadSourceFile adds a file: decoded by the input-encoding
  // rules of a file, without TXT alignment, never as a workbook. Bytes that
  // are no statement (NotAStatementReason) are refused: nothing is added, and
  // the reason goes to error when given, else into an Error message.
  bool LoadStreamText(const QByteArray &data, const QString &label, QString *error = nullptr);

  // Records an input that could not be read and was left out: a read report
  // of its own, without transactions, with an Input doubt giving the reason.
  void AddUnreadInput(const QString &label, const QString &why);

  // Parses lines into transactions; returns how many were found.
  int LoadTransactions(const QString &aLabel, QStringList &Lines, const QString &ProfileName,
                       bool RemapOnEmpty);
  // Forgets everything parsed and starts a new conversion context (the
  // writer's options and the display date formats back to their start too),
  // then re-applies the options that live there (default year, display date
  // format).
  void ClearListView();
  // Drops the decoded lines of every source, the raw view's and the parsed
  // table's, keeping the transactions: for a run that neither reparses nor
  // shows its sources.
  void ReleaseSourceLines();
  // Parses every loaded source again in load order; with rereadFiles (an
  // input-encoding change) file sources are read from disk first, and one
  // that cannot be read keeps its lines. The help text says how many manual
  // check marks and sign changes the new parse undid. Returns how many
  // transactions were found.
  int ReloadFile(bool rereadFiles = false);
  // "Change + / -": negates each transaction and its split parts; a second
  // change of the same transaction restores it. Returns how many changed.
  int ChangeSign(const QList<TParsedTransaction *> &list);
  // True when the user changed the sign of t (an odd number of times).
  bool SignChanged(const TParsedTransaction *t) const { return FSignChanged.contains(t); }

  // --- Listing -------------------------------------------------------------
  TPayeeMemoOptions PayeeMemoOptions() const;
  // Settles payee and memo of one transaction under the current options.
  void ApplyPayeeMemoOptions(TParsedTransaction &t) const;
  // Settles payee and memo and applies the rename rules again (an option or
  // rename table changed); check marks and sign changes stay.
  void RebuildTransactionList();
  void FillPayeeCategoryMapping();
  void UpdateAccountMapping();

  // --- Writing -------------------------------------------------------------
  // The checked transactions in writing order (not owned).
  QList<TParsedTransaction *> PrepareTransactionList() const;
  // Sets writeOptions from the output options, as Convert does.
  bool ApplyWriterOptions();
  // Builds the document SaveOFXFile would write for the list into lines
  // (the writer options set first); its doubts replace WriteDoubts.
  void BuildDocument(const QList<TParsedTransaction *> &list, TOFXLines &lines);
  // Writes the list; "Cannot save to this file" when that fails. The
  // write's doubts replace WriteDoubts. The write
  // ticks the installed TProgress, whose cancel stops it without a message:
  // any earlier file at aFileName stays as it was (WriteCanceled tells).
  bool SaveOFXFile(const QString &aFileName, const QList<TParsedTransaction *> &list);
  // The whole conversion of the loaded transactions into aFileName: output
  // date format, checked transactions, writer options, writing, remembering
  // the account mapping. True when the file was written.
  bool ConvertToFile(const QString &aFileName);
  // True when the last write was cancelled through the progress hook.
  bool WriteCanceled() const { return FWriteCanceled; }

private:
  // Made afresh at each fresh load. Mutable: const calls convert too (a date
  // test records the order it proves).
  mutable TConversionContext FContext;
  void ApplyProcessWideOptions() const;
  // WriteDoubts from what the writer found in the document it built.
  void CollectWriteDoubts(const TOFXWriteFindings &found);
  void Message(TMessageKind kind, const QString &text) const;
  int ParseLines(QStringList &lines, const QString &label);
  // After a parse whose dates proved no order: reads the rows day first when
  // the amounts proved a decimal comma (and no order was chosen), and finds
  // whether the order changes any date.
  void SettleUnprovenDateOrder(qsizetype firstAdded, bool decimalComma);
  void RebuildList(bool payeesSettled, bool checkAll);
  bool ReadSourceFile(const QString &fileName, TLoadedSource &source, QString &why);
  void ParseSource(TLoadedSource &source, bool remapOnEmpty);
  void FinishLoad();
  void SetLoadedHelpText(int found);
  // Reports the parse that appended the transactions from firstAdded on.
  void AddParseReport(const QString &label, const QString &profile, const QString &fallenBackFrom,
                      int found, qsizetype firstAdded);
  // The currency of the input's amounts and where it came from, and a doubt
  // for each stated currency that Force writes as another.
  void ReportCurrency(TReadReport &r, qsizetype firstAdded) const;
  QString FirstRawDate(qsizetype firstAdded, int line) const;
  // What the balance column proved about the parse that appended the
  // transactions from firstAdded on: the doubts to report and the sign.
  struct TBalanceFindings {
    QList<TDoubt> Doubts;
    QStringList Notes;      // corrections the balances prove
    QString SignConvention; // English, as the preview writes it
    QString SignWhy;
    QString SignConventionShown; // the same in the user's language
    QString SignWhyShown;
  };
  // Checks the amounts of that parse against its balance column; corrects
  // a sign the balances prove turned and a reading that took a running
  // balance for the amount (parsing the lines again with the columns the
  // balances prove), and sets each account's closing balance.
  TBalanceFindings ReconcileBalances(QStringList &lines, const QString &label,
                                     qsizetype firstAdded);
  // A mapping under which a column read as money is the running balance of
  // another column of the sampled rows; false when the rows prove none.
  bool FindBalanceReading(qsizetype firstAdded, TCSVConfig &corrected, QString &why) const;
  // The first body rows of the last parse, as cells: the balance check
  // looks at columns the mapping does not read.
  QList<QStringList> FBalanceSample;
  // The preferred date order when the input being parsed was loaded.
  QString FDateOrderAtLoad;
  bool FDeferListRebuild = false;
  bool FWriteCanceled = false;
  // The column names of the last parse.
  QStringList FLastColumnNames;
  int FLastSummaryRowsSkipped = 0;
  // What the last body walk counted and left out.
  TParseStats FLastStats;
  // How the last parse settled a date order that no date proved: the order
  // came from the amounts' decimal comma, and the first source line whose
  // date reads otherwise in the other order (0: none does).
  bool FLastOrderFromNotation = false;
  // The last parse took its signs as written, with nothing to prove them.
  bool FLastSignsAssumed = false;
  int FLastAmbiguousDateLine = 0;
  // The source lines of the lines being parsed (null: line i is line i + 1).
  const QList<int> *FLineNumbers = nullptr;
  // The separator the field-separator box forces on the source being parsed.
  QChar FForcedSeparator;
  // Transactions whose sign the user changed (an odd number of times).
  QSet<const TParsedTransaction *> FSignChanged;
};
