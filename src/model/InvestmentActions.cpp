#include "model/InvestmentActions.h"

#include "model/ParsedTransaction.h"

#include <QVarLengthArray>

#include <cmath>
#include <vector>

namespace {

// One entry of the action table: a phrase of upper-case ASCII words (letters
// with accents are read without them, "Ü" as "U"), and what it names. A
// phrase matches where its words follow each other in the action text; with
// `prefix` its last word may be the start of a longer word ("DIVIDEND" in
// "DIVIDENDEN", "ZINS" in "ZINSGUTSCHRIFT").
struct TActionEntry {
  const char *Phrase;
  TActionWord Word;
  bool Prefix;
};

// In order of precedence: the first entry that matches decides. A reinvested
// dividend names both a dividend and a purchase, so it comes first; sales
// come before purchases ("VERKAUF" holds "KAUF" but is a word of its own,
// "SOLD ... EXCHANGE FROM" is a sale), income before transfers ("DIVIDEND
// RECEIVED"), and the plain cash words last.
const TActionEntry kActions[] = {
    // Reinvestment
    {"REINVEST", TActionWord::Reinvest, true},          // en: reinvest, reinvestment, reinvested
    {"REINVERSION", TActionWord::Reinvest, true},       // es
    {"REINVESTISSEMENT", TActionWord::Reinvest, false}, // fr
    {"REINVESTIMENTO", TActionWord::Reinvest, false},   // it, pt
    {"WIEDERANLAGE", TActionWord::Reinvest, true},      // de
    {"HERBELEGGING", TActionWord::Reinvest, true},      // nl
    // Capital gain distributions
    {"LONG TERM CAP GAIN", TActionWord::CapGainLong, true},
    {"LONG TERM CAPITAL GAIN", TActionWord::CapGainLong, true},
    {"LT CAP GAIN", TActionWord::CapGainLong, true},
    {"CAP GAIN LT", TActionWord::CapGainLong, false},
    {"SHORT TERM CAP GAIN", TActionWord::CapGainShort, true},
    {"SHORT TERM CAPITAL GAIN", TActionWord::CapGainShort, true},
    {"ST CAP GAIN", TActionWord::CapGainShort, true},
    {"CAP GAIN ST", TActionWord::CapGainShort, false},
    {"CAP GAIN", TActionWord::CapGainLong, true},
    {"CAPITAL GAIN", TActionWord::CapGainLong, true},
    // Sales
    {"SELL", TActionWord::Sell, false},
    {"SOLD", TActionWord::Sell, false},
    {"SALE", TActionWord::Sell, false},
    {"REDEMPTION", TActionWord::Sell, false},
    {"REDEEMED", TActionWord::Sell, false},
    {"VERKAUF", TActionWord::Sell, false},   // de
    {"VERKAUFT", TActionWord::Sell, false},  // de
    {"RUCKNAHME", TActionWord::Sell, false}, // de: Rücknahme
    {"VENTE", TActionWord::Sell, false},     // fr
    {"VENTA", TActionWord::Sell, false},     // es
    {"VENDITA", TActionWord::Sell, false},   // it
    {"VENDA", TActionWord::Sell, false},     // pt
    {"VERKOOP", TActionWord::Sell, false},   // nl
    {"SALJ", TActionWord::Sell, false},      // sv: sälj
    {"SALG", TActionWord::Sell, false},      // da, no
    {"SPRZEDAZ", TActionWord::Sell, false},  // pl: sprzedaż
    // Purchases
    {"BUY", TActionWord::Buy, false},
    {"BOUGHT", TActionWord::Buy, false},
    {"PURCHASE", TActionWord::Buy, true},
    {"SUBSCRIPTION", TActionWord::Buy, false},
    {"KAUF", TActionWord::Buy, false},      // de
    {"GEKAUFT", TActionWord::Buy, false},   // de
    {"ZEICHNUNG", TActionWord::Buy, false}, // de
    {"ACHAT", TActionWord::Buy, false},     // fr
    {"COMPRA", TActionWord::Buy, false},    // es, it, pt
    {"ACQUISTO", TActionWord::Buy, false},  // it
    {"AANKOOP", TActionWord::Buy, false},   // nl
    {"KOOP", TActionWord::Buy, false},      // nl
    {"KOP", TActionWord::Buy, false},       // sv: köp
    {"KJOP", TActionWord::Buy, false},      // no: kjøp
    {"KOB", TActionWord::Buy, false},       // da: køb
    {"ZAKUP", TActionWord::Buy, false},     // pl
    // Dividends and distributions
    {"DIVIDEND", TActionWord::Dividend, true}, // dividend(s), Dividende(n), dividendo(s), dividendi
    {"DIV", TActionWord::Dividend, false},
    {"DISTRIBUTION", TActionWord::Dividend, false},
    {"AUSSCHUTTUNG", TActionWord::Dividend, true},  // de: Ausschüttung
    {"AUSSCHUETTUNG", TActionWord::Dividend, true}, // de
    {"ERTRAG", TActionWord::Dividend, true},        // de: Ertrag, Erträgnisgutschrift
    // Interest
    {"INTEREST", TActionWord::Interest, true},
    {"INT", TActionWord::Interest, false},
    {"ZINS", TActionWord::Interest, true},       // de: Zinsen, Zinsgutschrift
    {"INTERET", TActionWord::Interest, true},    // fr: intérêt(s)
    {"INTERES", TActionWord::Interest, true},    // es: interés, intereses
    {"INTERESSI", TActionWord::Interest, false}, // it
    {"JUROS", TActionWord::Interest, false},     // pt
    {"RENTE", TActionWord::Interest, false},     // nl
    {"COUPON", TActionWord::Interest, false},
    {"KUPON", TActionWord::Interest, false},
    // Transfers
    {"TRANSFER OUT", TActionWord::TransferOut, false},
    {"TRANSFERRED TO", TActionWord::TransferOut, false},
    {"TRANSFER TO", TActionWord::TransferOut, false},
    {"SHARES OUT", TActionWord::TransferOut, false},
    {"DELIVERED", TActionWord::TransferOut, false},
    {"AUSLIEFERUNG", TActionWord::TransferOut, false}, // de
    {"AUSBUCHUNG", TActionWord::TransferOut, false},   // de
    {"TRANSFER", TActionWord::TransferIn, true},       // transfer(s), transferred (from)
    {"SHARES IN", TActionWord::TransferIn, false},
    {"JOURNAL", TActionWord::TransferIn, true},
    {"EINLIEFERUNG", TActionWord::TransferIn, false},  // de
    {"EINBUCHUNG", TActionWord::TransferIn, false},    // de
    {"UBERTRAG", TActionWord::TransferIn, true},       // de: Übertrag
    {"UMBUCHUNG", TActionWord::TransferIn, false},     // de
    {"TRANSFERT", TActionWord::TransferIn, false},     // fr
    {"TRASPASO", TActionWord::TransferIn, false},      // es
    {"TRASFERIMENTO", TActionWord::TransferIn, false}, // it
    {"OVERBOEKING", TActionWord::TransferIn, false},   // nl
    // Cash movements
    {"DEPOSIT", TActionWord::Cash, true},
    {"WITHDRAWAL", TActionWord::Cash, true},
    {"MONEYLINK", TActionWord::Cash, false},
    {"FEE", TActionWord::Cash, true},
    {"TAX", TActionWord::Cash, true},
    {"CHECK", TActionWord::Cash, false},
    {"CHEQUE", TActionWord::Cash, false},
    {"WIRE", TActionWord::Cash, false},
    {"CONTRIBUTION", TActionWord::Cash, true},
    {"EINZAHLUNG", TActionWord::Cash, false}, // de
    {"AUSZAHLUNG", TActionWord::Cash, false}, // de
    {"GEBUHR", TActionWord::Cash, true},      // de: Gebühr(en)
    {"STEUER", TActionWord::Cash, true},      // de
    {"VERSEMENT", TActionWord::Cash, false},  // fr
    {"RETRAIT", TActionWord::Cash, false},    // fr
    {"FRAIS", TActionWord::Cash, false},      // fr
    {"IMPOT", TActionWord::Cash, true},       // fr: impôt(s)
    {"INGRESO", TActionWord::Cash, false},    // es
    {"RETIRO", TActionWord::Cash, false},     // es
    {"COMISION", TActionWord::Cash, true},    // es: comisión
    {"IMPUESTO", TActionWord::Cash, true},    // es
    {"STORTING", TActionWord::Cash, false},   // nl
    {"OPNAME", TActionWord::Cash, false},     // nl
    {"KOSTEN", TActionWord::Cash, false},     // de, nl
};

// The words of the text: runs of letters and digits, upper-case ASCII where
// the letter has an ASCII base ("É" is "E", "ß" is "SS").
using TWords = QVarLengthArray<QString, 16>;

void SplitWords(QStringView text, TWords &words) {
  QString word;
  const auto flush = [&] {
    if (!word.isEmpty()) {
      words.append(word);
      word.clear();
    }
  };
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      const char16_t u = c.unicode();
      if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        word.append(c);
      else if (u >= 'a' && u <= 'z')
        word.append(QChar(u - 32));
      else
        flush();
      continue;
    }
    if (!c.isLetterOrNumber()) {
      if (!c.isMark())
        flush();
      continue;
    }
    if (c.unicode() == 0x00DF) { // ß
      word.append(QLatin1String("SS"));
      continue;
    }
    const QString base = c.decomposition();
    word.append((base.isEmpty() ? c : base.at(0)).toUpper());
  }
  flush();
}

struct TCompiledEntry {
  std::vector<QString> Words;
  TActionWord Word;
  bool Prefix;
};

const std::vector<TCompiledEntry> &CompiledActions() {
  static const std::vector<TCompiledEntry> compiled = [] {
    std::vector<TCompiledEntry> list;
    for (const TActionEntry &e : kActions) {
      TCompiledEntry c;
      for (const QString &w : QString::fromLatin1(e.Phrase).split(QLatin1Char(' ')))
        c.Words.push_back(w);
      c.Word = e.Word;
      c.Prefix = e.Prefix;
      list.push_back(std::move(c));
    }
    return list;
  }();
  return compiled;
}

bool Matches(const TCompiledEntry &e, const TWords &words) {
  const qsizetype n = static_cast<qsizetype>(e.Words.size());
  for (qsizetype at = 0; at + n <= words.size(); ++at) {
    bool all = true;
    for (qsizetype k = 0; k < n && all; ++k) {
      const QString &want = e.Words[static_cast<size_t>(k)];
      const QString &have = words.at(at + k);
      all = (e.Prefix && k == n - 1) ? have.startsWith(want) : have == want;
    }
    if (all)
      return true;
  }
  return false;
}

TIncomeKind IncomeOf(TActionWord word) {
  switch (word) {
  case TActionWord::Dividend:
  case TActionWord::Reinvest:
    return TIncomeKind::Dividend;
  case TActionWord::Interest:
    return TIncomeKind::Interest;
  case TActionWord::CapGainLong:
    return TIncomeKind::CapGainLong;
  case TActionWord::CapGainShort:
    return TIncomeKind::CapGainShort;
  default:
    return TIncomeKind::Misc;
  }
}

} // namespace

TActionWord ClassifyActionText(QStringView action) {
  TWords words;
  SplitWords(action, words);
  if (words.isEmpty())
    return TActionWord::None;
  for (const TCompiledEntry &e : CompiledActions())
    if (Matches(e, words))
      return e.Word;
  return TActionWord::None;
}

const QString &InvestmentActionText(const TParsedTransaction &t) {
  const QString &action = t.InvestmentAction();
  return action.trimmed().isEmpty() ? t.RawMemo() : action;
}

bool HasSecurity(const TParsedTransaction &t) {
  return !t.SecurityName().trimmed().isEmpty() || !t.Ticker().trimmed().isEmpty();
}

TInvestmentRow ClassifyInvestmentRow(const TParsedTransaction &t) {
  TInvestmentRow r;
  r.Word = ClassifyActionText(InvestmentActionText(t));
  r.Matched = r.Word != TActionWord::None;
  const bool security = HasSecurity(t);
  const bool units = t.Quantity() != 0;
  const double amount = t.Amount();
  switch (r.Word) {
  case TActionWord::Reinvest:
    // Two rows (the dividend, then the purchase with its units) are two
    // transactions: the row with units is the purchase, the one without
    // the income.
    if (!security)
      break;
    if (units) {
      r.Kind = TInvestmentKind::Buy;
    } else if (amount > 0) {
      r.Kind = TInvestmentKind::Income;
      r.Income = TIncomeKind::Dividend;
    }
    break;
  case TActionWord::Buy:
  case TActionWord::Sell:
    if (security && (units || amount != 0))
      r.Kind = r.Word == TActionWord::Buy ? TInvestmentKind::Buy : TInvestmentKind::Sell;
    break;
  case TActionWord::Dividend:
  case TActionWord::Interest:
  case TActionWord::CapGainLong:
  case TActionWord::CapGainShort:
    // Income is money in; a reversal stays a cash move. Income that also
    // carries the units it bought is one reinvestment.
    if (security && amount > 0) {
      r.Kind = units ? TInvestmentKind::Reinvest : TInvestmentKind::Income;
      r.Income = IncomeOf(r.Word);
    }
    break;
  case TActionWord::TransferIn:
  case TActionWord::TransferOut:
    if (security && units && amount == 0) {
      r.Kind = TInvestmentKind::Transfer;
      r.In = r.Word == TActionWord::TransferIn;
    }
    break;
  default:
    break;
  }
  // Units that move without money, under an action that says nothing else
  // (a stock dividend paid in shares, an exchange), are a transfer of those
  // units: in or out by the sign of the quantity.
  if (r.Kind == TInvestmentKind::Cash && security && units && amount == 0) {
    r.Kind = TInvestmentKind::Transfer;
    r.In = t.Quantity() > 0;
  }
  return r;
}

double WrittenUnits(const TInvestmentRow &row, double quantity) {
  const double units = std::fabs(quantity);
  switch (row.Kind) {
  case TInvestmentKind::Buy:
  case TInvestmentKind::Reinvest:
    return units;
  case TInvestmentKind::Sell:
    return -units;
  case TInvestmentKind::Transfer:
    return row.In ? units : -units;
  default:
    return quantity;
  }
}

double WrittenUnits(const TParsedTransaction &t) {
  const double quantity = t.Quantity();
  if (quantity == 0 || t.FinalAccountType() != atInvestment)
    return quantity;
  return WrittenUnits(ClassifyInvestmentRow(t), quantity);
}
