// The preview of a conversion: the records the QFX file would hold, read
// back from the document the writer builds (so that dates, amounts, payees
// and FITIDs are exactly what would be written), and the mapping each input
// was read with. Printed as text, CSV or JSON.
#pragma once

#include "app/RunOptions.h"
#include "app/Workflow.h"
#include "qfx/OFXParser.h"

#include <QList>
#include <QString>
#include <QStringList>

class TParsedTransaction;

// One STMTTRN record of the document.
struct TPreviewRecord {
  QString Account;     // the account's label
  QString AccountID;   // ACCTID of its statement
  QString AccountType; // CHECKING, SAVINGS, CREDITLINE, CREDITCARD or INVESTMENT
  QString Date;        // DTPOSTED as YYYY-MM-DD
  QString Amount;      // TRNAMT as written
  QString Payee;       // NAME
  QString Memo;        // MEMO
  QString CheckNumber; // CHECKNUM
  QString FITID;
  bool operator==(const TPreviewRecord &) const = default;
};

// Reads the records of a document, line by line as the writer gives them,
// without keeping the document. list is what the document is built from
// (the transactions to write, as PrepareTransactionList gives them): it
// names the account of each statement.
class TPreviewRecordReader : public TOFXLines {
public:
  explicit TPreviewRecordReader(const QList<TParsedTransaction *> &list);
  void Add(const QString &line) override;
  const QList<TPreviewRecord> &Records() const { return FRecords; }

private:
  struct TStatementAccount {
    QString Label;
    QString Type;
  };
  QList<TStatementAccount> FAccounts; // of the statements, in document order
  QList<TPreviewRecord> FRecords;
  qsizetype FStatement = -1;
  QString FAccountID;
  QString FAccountType;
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

QString FormatPreview(const QList<TParseReport> &sources, const QList<TPreviewRecord> &records,
                      TPreviewFormat format);
