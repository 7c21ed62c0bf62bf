// The QFX writer: an Open Financial Exchange 1.0.2 document in SGML form, the
// flavour that Quicken imports through Web Connect. The writer receives the
// transactions to save (each knows its account), writes one statement per run
// of an account inside the message set of the account's kind, one STMTTRN
// record per transaction, and saves the lines in the chosen encoding.
//
// TOFXParser has no instances and keeps no state between writes: each write
// is given its options as a value (TOFXWriteOptions) and hands back what it
// found, so that two writes may run at once on two threads.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "infra/Types.h"

class TParsedTransaction;
class TParsedAccount;

// The clock of a write: the current local date and time (its date and time
// fields are used as they are), and the local offset from UTC in seconds.
// Empty functions select the system clock and time zone; tests give a fixed
// clock.
struct TOFXClock {
  std::function<QDateTime()> Now;
  std::function<int()> UtcOffsetSeconds;
};

// The options of one write, at their start-up values until set.
struct TOFXWriteOptions {
  // "Western", "Unicode", "Hebrew" or "Japanese": what the header announces
  // and how payees and memos are folded.
  QString Encoding = QStringLiteral("Western");
  // The closing balance typed for the run (SetBalance): used instead of each
  // statement's own when BalanceGiven.
  double Balance = 0;
  bool BalanceGiven = false;
  // CURDEF of an account without a currency, or of every account when
  // ForceCurrency.
  QString DefaultCurrency = QStringLiteral("USD");
  bool ForceCurrency = false;
  // BANKID and BRANCHID of bank statements (see SetDefaultBankID and
  // SetBranchID).
  QString DefaultBankID = DefaultBankIDValue();
  QString BranchID;
  // The QFX target, as a position of FillQFXVersions; -1 for none chosen.
  int QFXVersion = -1;
  // FITIDs made from date, amount and payee instead of the clock.
  bool DeterministicReference = false;
  // Every FITID made by the writer, the transactions' own references unused.
  bool GenerateUniqueReference = false;
  // The longest MEMO.
  int MemoLimit = 63;
  bool NonNumericChecks = false;
  bool SplitTransactionsSeparate = true;
  QString BankingINTUBID;
  QString CreditCardINTUBID;
  int OFXVersion = 0;
  // The labels of the inputs of the run (file names), indexed by a
  // transaction's Source(): with deterministic references, a record without
  // a date takes its id from its input and source line.
  QStringList InputLabels;
  // Where the write reads the time of day.
  TOFXClock Clock;

  // The typed balance; 0 means none was typed.
  void SetBalance(double value);
  // Sets ForceCurrency and DefaultCurrency.
  void SetForceCurrency(bool force, const QString &currency);
  // Empty (after trimming) restores the default bank id; a text that is not
  // a whole number above 0 keeps the present one.
  void SetDefaultBankID(const QString &s);
  // Empty (after trimming) clears the branch id; a text that is not a whole
  // number above 0 keeps the present one.
  void SetBranchID(const QString &s);
  // Longest NAME for the selected QFX target.
  int PayeeLengthLimit() const;

  // The bank id written when none is set.
  static QString DefaultBankIDValue() { return QStringLiteral("122000661"); }
};

// Where the lines of a document go. The document is a sequence of lines; a
// sink may keep them (TOFXStringLines) or stream them to a file.
class TOFXLines {
public:
  virtual ~TOFXLines() = default;
  virtual void Add(const QString &line) = 0;
  // Several whole lines at once, each ending in CR LF (a transaction record).
  // The default hands each line to Add without its line break.
  virtual void AddText(const QString &text);
  // Names the transaction whose records follow, up to the next call (a
  // split transaction gives one record per part), so that a sink can tell
  // where each record came from. The default ignores it.
  virtual void BeginTransaction(const TParsedTransaction * /*T*/) {}
};

// Appends the lines to a string list.
class TOFXStringLines : public TOFXLines {
public:
  explicit TOFXStringLines(QStringList &lines) : FLines(lines) {}
  void Add(const QString &line) override { FLines.append(line); }

private:
  QStringList &FLines;
};

// What a write found that a user should be told: text the
// output encoding cannot hold, and references that cannot serve as
// transaction ids. Inputs are the transactions' Source() indices (-1 when
// unknown), lines their SourceLine().
struct TOFXWriteFindings {
  // Characters of one input's records that do not come back from the file
  // as they were (see the count in RecordFields).
  struct TUnwritable {
    int Input = -1;
    qint64 Characters = 0;
    qint64 Records = 0; // records that lost any
    int FirstLine = 0;  // the source line of the first record that lost any
    QString Example;    // that record's text as it should read
    QString WrittenAs;  // the same as a reader of the file gets it
  };
  // A reference text that more than one transaction of one account and
  // input carry, so it was not used as their FITID.
  struct TRepeatedReference {
    int Input = -1;
    QString Reference;
    QList<int> Lines; // ascending
  };
  QList<TUnwritable> Unwritable;                // in order of first appearance
  QList<TRepeatedReference> RepeatedReferences; // by input, then first line
};

// Whether s is a CUSIP: nine letters and digits (with "*", "@", "#"),
// digits among the first eight, and the check digit right.
bool IsCusip(const QString &s);
// Whether s is an ISIN: two letters, nine letters or digits, and a check
// digit that the Luhn sum proves.
bool IsIsin(const QString &s);
// The fixed id of a security known by name only: the 64-bit FNV-1a hash of
// the name's UTF-8 bytes as 16 upper-case hexadecimal digits.
QString SecurityNameHash(const QString &upperName);

class TOFXParser {
public:
  TOFXParser() = delete;

  // --- Writing -------------------------------------------------------------

  // Progress and cancel hook of a write: called in the transaction loop
  // with the records written so far and the transactions given; false
  // cancels the write.
  using TWriteTick = std::function<bool(qint64 done, qint64 total)>;

  // Builds the document and saves it to aFileName in `encoding` ("Western",
  // "Unicode", "Hebrew" or "Japanese"), replacing the file only once the whole
  // document is written: the bytes go to a temporary file in the same folder
  // that is renamed over aFileName at the end. OFXTarget, bankid and branchid
  // are accepted and not used: the target, bank id and branch id come from
  // the options. Returns false when the file could not be written or tick
  // cancelled the write; the previous file is kept and no temporary file is
  // left. error, when given, receives the system's reason of a failed write.
  // A FIFO, a device or another special file at aFileName (links followed)
  // is written directly instead, as it cannot be replaced.
  // findings, when given, receives what the write found that a user should
  // be told.
  static bool CreateOFXFile(const TOFXWriteOptions &options, const QString &aFileName,
                            const QString &encoding, int OFXTarget,
                            const QList<TParsedTransaction *> &Transactionlist,
                            const QString &bankid, const QString &branchid, const QString &intubid,
                            bool DecimalComma, int AmountDecimals, int SharesDecimals,
                            const TWriteTick &tick = {}, QString *error = nullptr,
                            TOFXWriteFindings *findings = nullptr);
  // Appends the whole document to `lines`; false when tick cancelled it
  // (the lines then end anywhere).
  static bool CreateOFX(const TOFXWriteOptions &options, int OFXTarget,
                        const QList<TParsedTransaction *> &Transactionlist, QStringList &lines,
                        const QString &bankid, const QString &branchid, const QString &intubid,
                        bool DecimalComma, int AmountDecimals, int SharesDecimals,
                        const TWriteTick &tick = {}, TOFXWriteFindings *findings = nullptr);
  static bool CreateOFX(const TOFXWriteOptions &options, int OFXTarget,
                        const QList<TParsedTransaction *> &Transactionlist, TOFXLines &lines,
                        const QString &bankid, const QString &branchid, const QString &intubid,
                        bool DecimalComma, int AmountDecimals, int SharesDecimals,
                        const TWriteTick &tick = {}, TOFXWriteFindings *findings = nullptr);

  // Building blocks of the document. AmountFormat and SharesFormat are the
  // number patterns of PrepareAmountFormat ("0.00;-0.00"); amounts take the
  // decimal separator of the regional settings.
  static void AddOFXHeader(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                           const QString &INTUBID);
  static void AddOFXFooter(TOFXLines &OFXLines);
  static void AddAccountTypeHeader(TOFXLines &OFXLines, const TParsedAccount *A);
  static void AddAccountTypeFooter(TOFXLines &OFXLines, const TParsedAccount *A);
  static void AddAccountHeader(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                               const TParsedAccount *A, const QString &AmountFormat,
                               const QString &SharesFormat);
  static void AddAccountFooter(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                               const TParsedAccount *A, const QString &AmountFormat,
                               const QString &SharesFormat);
  // One leaf element: the trimmed value after the tag ("<CODE>0"), with "&",
  // "<" and ">" written as "&amp;", "&lt;" and "&gt;"; nothing when the value
  // is empty after trimming.
  static void AddOFXTag(TOFXLines &OFXLines, const QString &OFXTag, const QString &value,
                        bool CloseThisTag = false);
  // The STMTTRN record of T, or the records of its parts when T is split,
  // as the only record of a document.
  static void AddTransaction(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                             TParsedTransaction *T, const QString &AmountFormat,
                             const QString &SharesFormat);
  // One leaf of a transaction record: AddOFXTag of the trimmed value.
  static void TransactionItemToOFX(TOFXLines &OFXLines, const QString &OFXType,
                                   const QString &OFXValue);

  // --- Texts and values ----------------------------------------------------

  // "yyyymmddhhnnss.000[offset]" with the local offset from UTC in whole
  // hours of the clock; date 0 means the clock's now. A non-empty ADateFormat
  // is a Qt date-time pattern used instead of the standard one.
  static QString OFXDateToStr(TDateTime d, const TOFXClock &clock,
                              const QString &ADateFormat = QString());
  // Folds text to ASCII when the output encoding is "Western", else returns it.
  static QString NormalizeASCII(const TOFXWriteOptions &options, const QString &s);
  // Only the digits of s, in order.
  static QString CleanAccountID(const QString &s);
  // The longest account number OFX admits (ACCTID is A-22).
  static constexpr int kMaxAccountNumberLength = 22;
  // An account number as the user gave it, spaces and hyphens removed, when
  // it is 1 to 22 letters or digits; empty otherwise.
  static QString GivenAccountNumber(const QString &text);
  // The account id written for an account: StatementAccountID, with "-" and
  // the currency code for one currency of an account in several.
  static QString OFXAccountID(const TParsedAccount *A);
  // The number as given (GivenAccountNumber of the target id), else the
  // target id, account id or default in digits, at least six of them.
  static QString StatementAccountID(const TParsedAccount *A);
  // The number text of a pattern "0.00;-0.00" (TAmountHelper's
  // PrepareAmountFormat) with the decimal separator of the regional settings,
  // without thousands separators.
  static QString FormatAmount(double value, const QString &AmountFormat);
  // The same with the given decimal separator.
  static QString FormatAmount(double value, const QString &AmountFormat, QChar decimalSeparator);
  // Whether the document gets a record for T: transactions of amount zero
  // are left out.
  static bool WritesRecord(const TParsedTransaction *T);

  // --- Lists for the user interface ----------------------------------------

  static void FillQFXVersions(QStringList &list);
  static void FillAccountTypes(QStringList &items);
  static QString OFXAccountType(const QString &RawAccountType);
  // The same for an account-type code: "CREDITCARD", "INVESTMENT",
  // "CREDITLINE", "SAVINGS", else "CHECKING".
  static QString OFXAccountTypeOfKind(quint8 kind);

  // --- Fixed values ------------------------------------------------------------

  static QString GetDefaultAccountID();
  static QString GetDefaultAccountType();
  // Time-based references made so far in this process.
  static quint64 GetReferenceCounter();

  // --- Clock -------------------------------------------------------------------

  // The clock's current local date and time.
  static QDateTime Now(const TOFXClock &clock);
  // The clock's local offset from UTC in whole hours, fraction dropped, at
  // most 12.
  static int UtcOffsetHours(const TOFXClock &clock);
};
