// The QFX writer: an Open Financial Exchange 1.0.2 document in SGML form, the
// flavour that Quicken imports through Web Connect. The writer receives the
// transactions to save (each knows its account), writes one statement per run
// of an account inside the message set of the account's kind, one STMTTRN
// record per transaction, and saves the lines in the chosen encoding.
//
// TOFXParser has no instances: its options are process-wide and are set by the
// Set... operations before a document is written; they keep the values of the
// last save.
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

// Where the lines of a document go. The document is a sequence of lines; a
// sink may keep them (TOFXStringLines) or stream them to a file.
class TOFXLines {
public:
  virtual ~TOFXLines() = default;
  virtual void Add(const QString &line) = 0;
  // Several whole lines at once, each ending in CR LF (a transaction record).
  // The default hands each line to Add without its line break.
  virtual void AddText(const QString &text);
};

// Appends the lines to a string list.
class TOFXStringLines : public TOFXLines {
public:
  explicit TOFXStringLines(QStringList &lines) : FLines(lines) {}
  void Add(const QString &line) override { FLines.append(line); }

private:
  QStringList &FLines;
};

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
  // left.
  static bool CreateOFXFile(const QString &aFileName, const QString &encoding, int OFXTarget,
                            const QList<TParsedTransaction *> &Transactionlist,
                            const QString &bankid, const QString &branchid, const QString &intubid,
                            bool DecimalComma, int AmountDecimals, int SharesDecimals,
                            const TWriteTick &tick = {});
  // Appends the whole document to `lines`; false when tick cancelled it
  // (the lines then end anywhere).
  static bool CreateOFX(int OFXTarget, const QList<TParsedTransaction *> &Transactionlist,
                        QStringList &lines, const QString &bankid, const QString &branchid,
                        const QString &intubid, bool DecimalComma, int AmountDecimals,
                        int SharesDecimals, const TWriteTick &tick = {});
  static bool CreateOFX(int OFXTarget, const QList<TParsedTransaction *> &Transactionlist,
                        TOFXLines &lines, const QString &bankid, const QString &branchid,
                        const QString &intubid, bool DecimalComma, int AmountDecimals,
                        int SharesDecimals, const TWriteTick &tick = {});

  // Building blocks of the document. AmountFormat and SharesFormat are the
  // number patterns of PrepareAmountFormat ("0.00;-0.00").
  static void AddOFXHeader(TOFXLines &OFXLines, const QString &INTUBID);
  static void AddOFXFooter(TOFXLines &OFXLines);
  static void AddAccountTypeHeader(TOFXLines &OFXLines, const TParsedAccount *A);
  static void AddAccountTypeFooter(TOFXLines &OFXLines, const TParsedAccount *A);
  static void AddAccountHeader(TOFXLines &OFXLines, const TParsedAccount *A,
                               const QString &AmountFormat, const QString &SharesFormat);
  static void AddAccountFooter(TOFXLines &OFXLines, const TParsedAccount *A,
                               const QString &AmountFormat, const QString &SharesFormat);
  // One leaf element: the trimmed value after the tag ("<CODE>0"); nothing
  // when the value is empty after trimming.
  static void AddOFXTag(TOFXLines &OFXLines, const QString &OFXTag, const QString &value,
                        bool CloseThisTag = false);
  // The STMTTRN record of T, or the records of its parts when T is split.
  static void AddTransaction(TOFXLines &OFXLines, TParsedTransaction *T,
                             const QString &AmountFormat, const QString &SharesFormat);
  // One leaf of a transaction record, without markup characters.
  static void TransactionItemToOFX(TOFXLines &OFXLines, const QString &OFXType,
                                   const QString &OFXValue);

  // --- Texts and values ----------------------------------------------------

  // "yyyymmddhhnnss.000[offset]" with the local offset from UTC in whole
  // hours; date 0 means now. A non-empty ADateFormat is a Qt date-time pattern
  // used instead of the standard one.
  static QString OFXDateToStr(TDateTime d, const QString &ADateFormat = QString());
  // Folds text to ASCII when the output encoding is "Western", else returns it.
  static QString NormalizeASCII(const QString &s);
  // Only the digits of s, in order.
  static QString CleanAccountID(const QString &s);
  // The account id written for an account: target id, else account id, else
  // the default; digits only, at least six of them.
  // The longest account number OFX admits (ACCTID is A-22).
  static constexpr int kMaxAccountNumberLength = 22;
  // An account number as the user gave it, spaces and hyphens removed, when
  // it is 1 to 22 letters or digits; empty otherwise.
  static QString GivenAccountNumber(const QString &text);
  static QString OFXAccountID(const TParsedAccount *A);
  // The number text of a pattern "0.00;-0.00" (TAmountHelper's
  // PrepareAmountFormat) with the decimal separator of the regional settings,
  // without thousands separators.
  static QString FormatAmount(double value, const QString &AmountFormat);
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

  // --- Options ---------------------------------------------------------------

  static void SetEncoding(const QString &encoding);
  static void SetBalance(double value);
  static void SetDefaultCurrency(const QString &s);
  static void SetForceCurrency(bool Force, const QString &Currency);
  static void SetDefaultBankID(const QString &s);
  static void SetBranchID(const QString &s);
  static void SetQFXVersion(int QFXVersion);
  static void SetDeterministicReference(bool value);
  static void SetGenerateUniqueReference(bool value);
  static void SetLimitMemo(bool value, int limit);
  static void SetNonNumericChecks(bool value);
  static void MakeSplitTransactionsSeparate(bool value);
  static void SetDefaultBankingINTUBID(const QString &s);
  static void SetDefaultCreditCardINTUBID(const QString &s);
  static void SetOFXVersion(int OFXVersion);

  static QString GetEncoding();
  static QString GetDefaultCurrency();
  static QString GetDefaultBankID();
  static QString GetBranchID();
  static QString GetDefaultAccountID();
  static QString GetDefaultAccountType();
  static int GetQFXVersion();
  static int GetLimitMemo();
  static QString GetDefaultBankingINTUBID();
  static QString GetDefaultCreditCardINTUBID();
  // Time-based references made so far in this run.
  static quint64 GetReferenceCounter();
  // Longest NAME for the selected QFX target.
  static int PayeeLengthLimit();

  // Puts every option back to its start-up value (the reference counter is
  // not reset: it never is while the process runs).
  static void ResetOptions();

  // --- Clock -------------------------------------------------------------------

  // The clock of the writer: the current local date and time (its date and
  // time fields are used as they are), and the local offset from UTC in
  // seconds. Empty functions select the system clock and time zone; tests
  // install a fixed clock.
  static void SetClock(std::function<QDateTime()> now, std::function<int()> utcOffsetSeconds);
  static QDateTime Now();
  // The local offset from UTC in whole hours, fraction dropped, at most 12.
  static int UtcOffsetHours();
};
