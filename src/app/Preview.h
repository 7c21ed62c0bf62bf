// The preview of a conversion: the records the QFX file would hold, read
// back from the document the writer builds (so that dates, amounts, payees
// and FITIDs are exactly what would be written), each with the input and
// source line of its transaction, and the read report of each input (the
// mapping, the rows left out, the doubts). Printed as text or JSON (both),
// CSV (the records as one table) or the report alone as one CSV table.
#pragma once

#include "app/RunOptions.h"
#include "app/Workflow.h"
#include "qfx/OFXParser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TParsedAccount;
class TParsedTransaction;

// One STMTTRN record of the document, with the input and source line of
// the transaction it was written for.
struct TPreviewRecord {
  QString Input;       // the label of the transaction's input
  int Source = -1;     // the input's index in the read reports; -1 when unknown
  int SourceLine = 0;  // 1-based source line of the transaction; 0 when unknown
  QString Account;     // the account's label
  QString AccountID;   // ACCTID of its statement
  QString AccountType; // CHECKING, SAVINGS, CREDITLINE, CREDITCARD or INVESTMENT
  QString Date;        // DTPOSTED as YYYY-MM-DD
  QString Amount;      // TRNAMT as written
  QString Payee;       // NAME, its markup characters read back
  QString Memo;        // MEMO, the same
  QString CheckNumber; // CHECKNUM
  QString FITID;
  bool operator==(const TPreviewRecord &) const = default;
};

// Reads the records of a document, line by line as the writer gives them,
// without keeping the document. The writer names the transaction of each
// record (BeginTransaction), which gives the record its account label, input
// and source line. With a sink each record is handed on as it is complete
// and none is kept; without one they are kept in Records().
class TPreviewRecordReader : public TOFXLines {
public:
  using TSink = std::function<void(const TPreviewRecord &)>;
  explicit TPreviewRecordReader(const QList<TReadReport> &reports, TSink sink = {});
  void Add(const QString &line) override;
  void AddText(const QString &text) override;
  void BeginTransaction(const TParsedTransaction *t) override;
  const QList<TPreviewRecord> &Records() const { return FRecords; }
  // The records written for each input, by its index in the reports.
  const QList<int> &RecordsPerSource() const { return FPerSource; }

private:
  void Line(QStringView line);
  void StartRecord();

  const QList<TReadReport> &FReports;
  TSink FSink;
  QList<TPreviewRecord> FRecords;
  QList<int> FPerSource;
  const TParsedTransaction *FTransaction = nullptr;
  // The account of the last record and what it was written as.
  const TParsedAccount *FAccount = nullptr;
  bool FAccountKnown = false;
  QString FAccountLabel;
  QString FWrittenType;
  QString FAccountID;
  QString FAccountType; // ACCTTYPE of the statement; empty in card statements
  TPreviewRecord FRecord;
  bool FInRecord = false;
};

// The columns of a parse and the roles mapped to each ("DATE", "NAME", ...,
// the profile keys); a role whose column the table lacks comes last with
// index 0.
struct TPreviewColumn {
  int Index = 0; // 1-based; 0 for a column the table lacks
  QString Name;
  QStringList Roles;
};
QList<TPreviewColumn> PreviewColumns(const TParseReport &report);

// "comma", "semicolon", "tab", "space" or the character itself.
QString SeparatorName(QChar separator);

// The version of the JSON preview's layout, its "format_version".
inline constexpr int kPreviewFormatVersion = 2;

// Prints a preview in one format as the records come. CSV and JSON are
// written as they come, in pieces of some kilobytes, so that a preview of a
// million rows holds no more than the conversion does; text aligns its
// columns and so keeps the records until Finish. The report format prints
// only the read reports, as one CSV table.
class TPreviewPrinter {
public:
  using TWrite = std::function<void(const QByteArray &bytes)>;
  TPreviewPrinter(TPreviewFormat format, TWrite write);
  void Record(const TPreviewRecord &record);
  // The read reports (recordsPerSource: the records written for each) and
  // the doubts of the write; then everything left is written.
  void Finish(const QList<TReadReport> &reports, const QList<int> &recordsPerSource,
              const QList<TDoubt> &writeDoubts);

private:
  // Appends text to what is pending (a record is appended in place, then
  // Put({})), writing it out once some kilobytes are pending.
  void Put(QStringView text);
  void Flush();

  TPreviewFormat FFormat;
  TWrite FWrite;
  QString FPending;
  QList<TPreviewRecord> FKept;
  qsizetype FCount = 0;
};
