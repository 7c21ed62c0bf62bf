// Shared fixtures of the QFX writer tests: a fixed clock and time zone,
// writer options at their start-up values, and small builders of accounts
// and transactions.
#pragma once

#include "infra/Regional.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The fixed moment of the tests: 1 March 2024, 10:20:30.456 local time (held
// without a zone: the writer reads its date and time fields).
inline QDateTime FixedNow() {
  return QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 456), Qt::UTC);
}

// The fixed clock with the given offset from UTC in seconds.
inline TOFXClock FixedClock(int utcOffsetSeconds = -5 * 3600) {
  return {[] { return FixedNow(); }, [utcOffsetSeconds] { return utcOffsetSeconds; }};
}

// Holds the transactions of one test, in a conversion context of its own (its
// accounts and securities go with it), and the writer options of its
// documents (the fixed clock, the rest at their start-up values).
class TQfxFixture : protected TOwnConversion {
public:
  TQfxFixture() { Options.Clock = FixedClock(); }
  ~TQfxFixture() { FTransactions.clear(); }
  TQfxFixture(const TQfxFixture &) = delete;
  TQfxFixture &operator=(const TQfxFixture &) = delete;

  // A new account with the given raw type text and account number.
  TParsedAccount *Account(const QString &rawType, const QString &id = QStringLiteral("12345678"),
                          const QString &currency = QString()) {
    TParsedAccount *a = TParsedAccount::Create();
    a->SetAccountRawType(rawType);
    a->SetAccountID(id);
    a->SetCurrency(currency);
    return a;
  }

  // A transaction of the account on a calendar day (time 13:00 is not used:
  // dates are whole days here) with a signed amount and payee.
  TParsedTransaction *Tx(TParsedAccount *a, const QDate &day, double amount,
                         const QString &payee = QString(), const QString &memo = QString()) {
    auto t = std::make_unique<TParsedTransaction>();
    t->SwitchAccount(a);
    t->SetDate(EncodeDate(day));
    t->SetAmount(amount);
    t->SetPayee(payee);
    t->SetMemo(memo);
    t->SetRawMemo(memo);
    FTransactions.push_back(std::move(t));
    return FTransactions.back().get();
  }

  // A split part (not in the list; owned by its parent).
  static TParsedTransaction *Part(TParsedTransaction *parent, double amount,
                                  const QString &category, const QString &rawMemo = QString()) {
    auto *p = new TParsedTransaction();
    p->SetAmount(amount);
    p->SetRawCategory(category);
    p->SetRawMemo(rawMemo);
    parent->AddSplitTransaction(p);
    return p;
  }

  QList<TParsedTransaction *> List() const {
    QList<TParsedTransaction *> list;
    for (const auto &t : FTransactions)
      list.append(t.get());
    return list;
  }

  // Puts the fixed clock in place with the given offset from UTC in seconds.
  void UseFixedClock(int utcOffsetSeconds) { Options.Clock = FixedClock(utcOffsetSeconds); }

  // The document as lines (the main window's usual arguments); what the
  // write found goes to Findings.
  QStringList Lines(bool decimalComma = false, int decimals = 2) {
    QStringList lines;
    TOFXParser::CreateOFX(Options, -1, List(), lines, QString(), QString(), QStringLiteral("3000"),
                          decimalComma, decimals, 4, {}, &Findings);
    return lines;
  }

  // The options of the fixture's documents.
  TOFXWriteOptions Options;
  // What the last document built by Lines found.
  TOFXWriteFindings Findings;

private:
  std::vector<std::unique_ptr<TParsedTransaction>> FTransactions;
};

// The values of every line that starts with the tag, in document order.
inline QStringList Values(const QStringList &lines, const QString &tag) {
  QStringList out;
  for (const QString &l : lines)
    if (l.startsWith(tag))
      out.append(l.mid(tag.size()));
  return out;
}

// Lines that consist of a start or end tag only (the aggregates), in order.
inline QStringList Aggregates(const QStringList &lines) {
  QStringList out;
  for (const QString &l : lines)
    if (l.startsWith(QLatin1Char('<')) && l.endsWith(QLatin1Char('>')))
      out.append(l);
  return out;
}

inline QByteArray ReadAll(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}
