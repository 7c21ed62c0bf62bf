/*
 * Keeps one table that ties a column role to its TCSVConfig member, profile key, dialog caption
 * and header keywords, and answers lookups by role from it. The role's enumeration value is the
 * table index, which compile-time checks hold in place. On first use the raw UTF-8 word lists are
 * merged with the additional-language lists into one set of texts per search pass, kept in
 * function statics and handed out by reference. Separate helpers supply the words that tell
 * booking dates from value dates and sort amount and currency column names into account and
 * operation kinds.
 */
#include "import/ColumnRoles.h"

#include <QtGlobal>

namespace {

// What belongs to one role. Keyword lists are comma-separated quoted words
// in the form TMatchHelper reads, written as UTF-8.
struct TRoleEntry {
  // Must equal the row's position in kRoles, because Entry() indexes by it and does not search.
  TColumnRole Role;
  // Pointer to the TCSVConfig member of the role. It lets code walk the roles and reach a mapping
  // as config.*Field instead of naming the members one by one.
  TColumnField Field;
  // Cannot be derived from the enumerator: AmountIn has "IN" and Tag has "TAGS".
  // ColumnRoleProfileKey() converts it as Latin-1, so keep it plain ASCII, unlike the captions and
  // keywords.
  const char *ProfileKey;
  // The mapping dialog's row: built-in caption and language-file key.
  const char *Caption;
  // Zero does not mean that the row has no caption: Credit, Debit, Category and Currency have a
  // caption and the key 0. Test the caption text to learn whether a role has one.
  int CaptionKey;
  // Header keywords of the exact, starts-with and contains passes; a pass
  // without a list of its own uses the first list, a role without any is
  // not looked for by name.
  std::array<const char *, 3> Keywords;
  // Words that keep a column name from the role.
  const char *Negative;
  // A column whose name holds a money word (debit, credit, amount without
  // its currency codes, balance) is no column of this role, so that "Date"
  // in "Amount Date Converted" does not make a date column.
  bool RejectsMoneyWords;
};

// Date column names, exact pass.
constexpr char kDateWordsExact[] =
    R"kw("DATE","DATUM","POST","TRANS","DIA","Data Mov","Data do","DATE OF TRANSACTION","POST DATE","EFF DATE","DATE OF","OKFDATUM","COMPLETIONTIME","MMDD","MMJJ","TRANSACTION DATE","POSTING DATE","ENTRY DATE","VALUEDATE","Dt balancete","Dt. movimento","DATA","DATE DE L'OPÉRATION","DATE D'INSCRIPTION","POSTED","DATEDE","EFFECTIVE","TRANS DATE","Дата","日付","TXN DATE","BOKFDATUM","FECHA","DATE PAID","TRANSMMDD","RECEIVED BY US","DUE DATE","Dt. Contábil","DATE POSTED","Buchungsdatum","Valutadatum","VALUATIONDATE","FECHAPROC","FECHAVALOR","FECHATRANS","FECHAENTRADA","CHKDATE","TRANSA_DATE")kw";
// Date column names, starts-with pass.
constexpr char kDateWordsStart[] =
    R"kw("DATE","DATUM","DIA","Data Mov","Data do","data","DATE DE","BOKFDATUM","OKFDATUM","EFF","TRANS","FECHA","MMDD","EFFECT","Txn","DtContábil","COMPLETIONTIME","MMJJ")kw";
// Date column names, contains pass.
constexpr char kDateWordsContained[] =
    R"kw("DATE","DATUM","DIA","Data Mov","Data do","DATE DE","BOKFDATUM","OKFDATUM","TRANSACTION DATE","Data Valuta","FECHA","MMDD","TANGGAL","Buchungsdatum","Valutadatum","COMPLETIONTIME")kw";
// This single list serves the three passes, so the plain "TRANSACTION" also matches the beginning
// of "Transaction Date" and "Transaction ID". Those names stand in full in the lists of their own
// roles, which is why the exact pass has to come before the looser ones.
constexpr char kMemoWords[] =
    R"kw("DETAILS","DESCRIPTION","MEMO","NARRATIVE","Merchant Name","SOURCE","LOCATION","TRANSACTION","beskrywing","eskrivning","HISTÓRICO","PARTICULARS","ACTIVITY DESCRIPTION","Payment type and details","Nome do","Favorecido","Libell","Merchant Name or Transaction Description","TEXT","DESCRIZIONE","Descripción","DESCRIPCION","ACTIVITY","DESCRIÇÃO","Transaktion","Lançamento","Payments Credits","Purchases Cash Advances","DESCRIPCI","Omschrijving","Destination","Popis transakce","PAYMENT PURPOSE","TRANSACTION DESCRIPTION","DETAIL","ADDITIONAL","KETERANGAN","DESC","Buchungstext","Opération")kw";
// "NUMBER" is broad in the contains pass: it is found in "Account Number" too, and the word
// "account" in the negative list below is what keeps that column from this role.
constexpr char kCheckWords[] =
    R"kw("CHECK","CHEQUE","SERIAL NO","SERIAL","Nr. Doc.","NUMBER","CHECK NO.","CHECK NUMBER","chkref","docnum","Schecknummer","Numéro de mouvement","Nœmero de Referencia","Nmero de Referencia","N_mero de Referencia","Dcto","Instrument No","DRAFTNUMBER","CK NUM","CHECKNBR")kw";
// Account-number columns are no check-number columns.
constexpr char kCheckNegative[] =
    R"kw("VENDOR","account","account number","acc","accnumber","acctnumber","accountnumber","acount")kw";
// Signed amount columns; currency codes name an amount column in that currency.
constexpr char kAmountWords[] =
    R"kw("AMOUNT","transaksiebedrag","Valor","Bedrag","MONTANT","TRANSACTION AMOUNT","BELOPP","Připsáno","Cantidad","TRANS AMOUNT","IMPORTE","menge","wert","net","MUTASI","量","Betrag","USD","Movimento","MERCHANT CURRENCY","EUR","GBP","CAD","AUD","NZD","BRL","AED")kw";
// "PAYMENTS" means credit here while "PAYMENT" is a debit word below. The exact pass separates the
// two, but a longer name beginning with "Payments" begins with both, so moving or shortening
// either word changes which role can claim it. Words added here also become money words that bar a
// column from the date role.
constexpr char kCreditWords[] =
    R"kw("PAYMENTS","CREDIT","DEPOSIT","MONEY IN","ADDED","ADDITION","TO YOUR","RECEIPT","Dépôt","PAID IN","CRÉDITO","DepositsCredits","DEPOSIT CREDIT","entrada","créditos","Crédit","ABONOS","CREDIT AMOUNT","ENTRATE","CREDITS","MONTO DEL DEPOSITO","DEPOSIT/CREDIT","entradas","Kredit","CRŽDITO","CR_DITO","CRDITO","Amount credit","Приход","amount added","AMOUNTADDED")kw";
// "PAYMENT" would also claim a column named "Payment Method"; the negative word "METHOD" in this
// role's row of kRoles prevents that. As with the credit words, an addition here also narrows the
// date role through MoneyWords().
constexpr char kDebitWords[] =
    R"kw("CHARGES","DEBIT","WITHDRAWAL","WTHDRAWAL","WITHDRAWN","MONEY OUT","SUBTRACT","FROM YOUR","PAYMENT","Retrait","PAID OUT","Subtractions","DÉBIT","ChequesDebits","CHEQUE DEBIT","saídas","débitos","CARGOS","DEBIT AMOUNT","USCITE","DEBITS","MONTO DEL RETIRO","RETIRO","CHEQUE/DEBIT","DŽBITO","D_BITO","DBITO","AMOUNT DEBIT","Zahlung","zurücktreten","Расход","soll","Ausgabe","支払総額","DÉBITO","EXPENSE","DISBURSEMENT","AMOUNTSUBTRACTED")kw";
// In the two looser passes the short "Ref" already covers "Reference", "Referenz" and
// "REFERENCIA"; the longer forms are needed for the exact pass, which compares whole names.
constexpr char kReferenceWords[] =
    R"kw("FITID","Reference ID","Transaction ID","Reference","Ref","Референс","Referenz","REFERENCIA")kw";
// Debit/credit indicator columns.
constexpr char kIndicatorWords[] =
    R"kw("TRANSACTIONTYPE","CRDR","DRCR","CrŽditoDŽbito","CrditoDbito","Cr_ditoD_bito","DEBITCREDIT","DEBITCREDITFLAG","TYPE","BAICODE")kw";
// These words are part of MoneyWords() as well, so a new balance word also stops date columns
// whose names hold it. The balance words of kMoreWords have no such effect.
constexpr char kBalanceWords[] =
    R"kw("BALANCE","SOLDE","saldo","RESULTING BALANCE","STATEMENT BALANCE","ANCIEN SOLDE","BOOKED BALANCE","NEWBALANCE","ACCOUNTBALANCE")kw";
// Overlaps with the memo words: "Transaktion" stands in both lists, and "merchant" and "name" are
// both found in "Merchant Name", which the memo list has in full. Check both lists when changing
// either.
constexpr char kPayeeWords[] =
    R"kw("payee","name","VENDOR NAME","vendor","Naam","Empfaenger","Beguenstigter","Zahlungspflichtiger","merchant","Transaktion","Beneficiario")kw";

// Header words of bank exports in more languages, for the exact and the
// starts-with passes. The contains pass keeps the lists above alone, so that
// a column those lists already found is found the same; the first list of
// each pair is also tried as a beginning, the second only as a whole name.
struct TMoreWords {
  // Use one row per role. MoreWordsOf() stops at the first match, so the words of a second row for
  // the same role would be missing from the header search although AddedHeaderWords() would still
  // report them.
  TColumnRole Role;
  const char *ExactAndStart;
  const char *ExactOnly;
};

// Short words belong in the second list. "Af" as a beginning would claim "Af Bij", which is a
// debit/credit indicator name, and "Inn" or "Ut" would match the start of many unrelated names. A
// null second list means that the role has no such words.
constexpr TMoreWords kMoreWords[] = {
    {TColumnRole::Date,
     R"kw("Buchungstag","Boekdatum","Boekingsdatum","Transactiedatum","Data operazione","Data contabile","Fecha operación","Fecha de operación","Fecha contable","Data księgowania","Data operacji","Data transakcji","Datum zaúčtování","Datum provedení","Datum transakce","Dátum","Könyvelés dátuma","Tranzakció dátuma","Bokföringsdag","Bokföringsdatum","Transaktionsdatum","Bogføringsdato","Bokføringsdato","Kirjauspäivä","Maksupäivä","Tapahtumapäivä","Data do movimento","Data movimento","Data de lançamento","Дата операции","Дата проводки","Дата транзакции","Дата операції","Дата транзакції","Дата проведення","交易日期","记账日期","交易时间","取引日","利用日","Operacijos data","Datums")kw",
     R"kw("Dato")kw"},
    {TColumnRole::Amount,
     R"kw("Importo","Kwota","Částka","Összeg","Beløb","Beløp","Määrä","Montante","Сумма","Сума","金额","交易金额","金額","取引金額","Suma operacji","Kwota operacji")kw",
     R"kw("Summa","Suma")kw"},
    {TColumnRole::AmountIn,
     R"kw("Haben","Gutschrift","Avere","Accrediti","Abono","Ingreso","Ingresos","Wpływy","Uznania","Uznanie","Příjem","Příjmy","Jóváírás","Insättning","Insättningar","Indbetaling","Innskudd","Innbetaling","Зачисление","Поступление","Надходження","Зарахування","收入","收入金额","入金","Pajamos")kw",
     R"kw("Bij","Inn")kw"},
    {TColumnRole::AmountOut,
     R"kw("Dare","Addebiti","Cargo","Gasto","Gastos","Wydatki","Obciążenia","Obciążenie","Výdaj","Výdaje","Terhelés","Uttag","Udbetaling","Hævet","Utbetaling","Списание","Списання","Витрати","支出","支出金额","出金","Išlaidos")kw",
     R"kw("Af","Ut")kw"},
    {TColumnRole::Name,
     R"kw("Empfänger","Auftraggeber","Begünstigter","Zahlungsempfänger","Kontrahent","Odbiorca","Nadawca","Protistrana","Název protiúčtu","Partner neve","Modtager","Mottaker","Saaja","Maksaja","Beneficiário","Tegenrekeninghouder","Tegenpartij","Naam tegenpartij","Получатель","Контрагент","Плательщик","Отримувач","Платник","交易对方","对方户名","对方名称","取引先","Gavėjas","Mokėtojas","Saņēmējs","Counterparty","Beneficiary","Recipient")kw",
     R"kw("Partner")kw"},
    {TColumnRole::Memo,
     R"kw("Verwendungszweck","Beschreibung","Causale","Concepto","Opis","Tytuł","Közlemény","Leírás","Beskrivning","Meddelande","Tekst","Beskrivelse","Selite","Viesti","Descritivo","Назначение платежа","Описание","Призначення платежу","Опис","摘要","备注","交易摘要","Paaiškinimai","Mededelingen")kw",
     nullptr},
    {TColumnRole::Balance,
     R"kw("Kontostand","Zůstatek","Egyenleg","Остаток","Залишок","余额","残高","Likutis","Atlikums")kw",
     nullptr},
    {TColumnRole::Currency,
     R"kw("Währung","Waehrung","Divisa","Waluta","Měna","Pénznem","Moeda","Valiuta","Valutacode","Valuutta","币种","通貨")kw",
     nullptr},
    {TColumnRole::ColumnType,
     R"kw("CreditDebet","DebetCredit","Credit/Debet","Debet/Credit","Credit/Debit","Af Bij","Af/Bij","D/K","K/D","S/H","Soll/Haben","Cr/Dr","Dr/Cr","收/支","收支","借贷","借贷标志")kw",
     nullptr},
};

// Value-date column names: the date role takes such a column only when no
// other column names a date (a booking date beats a value date).
constexpr char kValueDateWords[] =
    R"kw("Valutadatum","VALUEDATE","VALUE DATE","VALUATIONDATE","FECHAVALOR","Fecha valor","Data Valuta","Valuta","Wertstellung","Date de valeur","Data waluty","Datum valuty","Valutadag","Valuteringsdato","Arvopäivä","Дата валютирования")kw";

// One entry per role, in enumeration order.
// clang-format off
constexpr TRoleEntry kRoles[] = {
    {TColumnRole::Date, &TCSVConfig::DateField, "DATE", "Date", 10019, {kDateWordsExact, kDateWordsStart, kDateWordsContained}, nullptr, true},
    {TColumnRole::Memo, &TCSVConfig::MemoField, "MEMO", "Memo", 10073, {kMemoWords}, nullptr, false},
    {TColumnRole::Check, &TCSVConfig::CheckField, "CHECK", "Doc/Check #", 10062, {kCheckWords}, kCheckNegative, false},
    {TColumnRole::Amount, &TCSVConfig::AmountField, "AMOUNT", "Amount", 10022, {kAmountWords}, nullptr, false},
    {TColumnRole::AmountIn, &TCSVConfig::AmountInField, "IN", "Credit", 0, {kCreditWords}, nullptr, false},
    {TColumnRole::AmountOut, &TCSVConfig::AmountOutField, "OUT", "Debit", 0, {kDebitWords}, R"kw("METHOD")kw", false},
    {TColumnRole::Reference, &TCSVConfig::ReferenceField, "REFERENCE", "Unique Trans. ID", 10053, {kReferenceWords}, nullptr, false},
    {TColumnRole::Reference2, &TCSVConfig::Reference2Field, "REFERENCE2", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Account, &TCSVConfig::AccountField, "ACCOUNT", nullptr, 0, {}, nullptr, false},
    {TColumnRole::AccountID, &TCSVConfig::AccountIDField, "ACCOUNTID", "Account #", 10067, {}, nullptr, false},
    {TColumnRole::AccountType, &TCSVConfig::AccountTypeField, "ACCOUNTTYPE", "Account Type", 10070, {R"kw("ACCOUNT TYPE","Тип счета")kw"}, nullptr, false},
    {TColumnRole::Address, &TCSVConfig::AddressField, "ADDRESS", nullptr, 0, {R"kw("ADDRESS")kw"}, nullptr, false},
    {TColumnRole::Category, &TCSVConfig::CategoryField, "CATEGORY", "Category", 0, {}, nullptr, false},
    {TColumnRole::Tag, &TCSVConfig::TagField, "TAGS", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Class, &TCSVConfig::ClassField, "CLASS", nullptr, 0, {}, nullptr, false},
    {TColumnRole::IIFType, &TCSVConfig::IIFTypeField, "IIFTYPE", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Memo2, &TCSVConfig::Memo2Field, "MEMO2", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Cleared, &TCSVConfig::ClearedField, "CLEAR", nullptr, 0, {R"kw("CLEARED","RECONCILED")kw"}, nullptr, false},
    {TColumnRole::Reimbursed, &TCSVConfig::ReimbursedField, "REIMBURSE", nullptr, 0, {R"kw("reimbursed")kw"}, nullptr, false},
    {TColumnRole::InvestmentAction, &TCSVConfig::InvestmentActionField, "INVESTMENTACTION", nullptr, 0, {R"kw("investmentaction","action")kw"}, nullptr, false},
    {TColumnRole::SecurityName, &TCSVConfig::SecurityNameField, "SECURITYNAME", nullptr, 0, {R"kw("security name","symbol","fund","investment option","security")kw"}, nullptr, false},
    {TColumnRole::Price, &TCSVConfig::PriceField, "PRICE", nullptr, 0, {R"kw("price","COURS","unit value")kw"}, nullptr, false},
    {TColumnRole::Quantity, &TCSVConfig::QuantityField, "QUANTITY", nullptr, 0, {R"kw("quantity","qty","shares","QUANTITE","UNITS")kw"}, nullptr, false},
    {TColumnRole::Commission, &TCSVConfig::CommissionField, "COMMISSION", nullptr, 0, {R"kw("commission","fees")kw"}, nullptr, false},
    {TColumnRole::AmountTransferred, &TCSVConfig::AmountTransferredField, "AMOUNTTRANSFERRED", nullptr, 0, {R"kw("transferred")kw"}, nullptr, false},
    {TColumnRole::Currency, &TCSVConfig::CurrencyField, "CURRENCY", "Currency", 0, {R"kw("CCY","Currency","MONEDA","DEVISE","Валюта")kw"}, nullptr, false},
    {TColumnRole::BankID, &TCSVConfig::BankIDField, "BANKID", nullptr, 0, {R"kw("BANKID")kw"}, nullptr, false},
    {TColumnRole::ColumnType, &TCSVConfig::ColumnTypeField, "COLUMNTYPE", "DEBIT/CREDIT", 10064, {kIndicatorWords}, R"kw("TAX")kw", false},
    {TColumnRole::Balance, &TCSVConfig::BalanceField, "BALANCE", "Balance", 10068, {kBalanceWords}, nullptr, false},
    {TColumnRole::Name, &TCSVConfig::NameField, "NAME", "Name (Payee/r)", 10426, {kPayeeWords}, nullptr, false},
    {TColumnRole::NameType, &TCSVConfig::NameTypeField, "NAMETYPE", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Entry, &TCSVConfig::EntryField, "ENTRY", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Adjustment, &TCSVConfig::AdjustmentField, "ADJUSTMENT", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Notes, &TCSVConfig::NotesField, "NOTES", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Description, &TCSVConfig::DescriptionField, "DESCRIPTION", nullptr, 0, {}, nullptr, false},
    {TColumnRole::Billable, &TCSVConfig::BillableField, "BILLABLE", nullptr, 0, {}, nullptr, false},
    {TColumnRole::ParentAccountName, &TCSVConfig::ParentAccountNameField, "PARENTACCOUNTNAME", nullptr, 0, {}, nullptr, false},
    {TColumnRole::ParentAccountType, &TCSVConfig::ParentAccountTypeField, "PARENTACCOUNTTYPE", nullptr, 0, {}, nullptr, false},
    {TColumnRole::ParentAccountID, &TCSVConfig::ParentAccountIDField, "PARENTACCOUNTID", nullptr, 0, {}, nullptr, false},
    {TColumnRole::ParentClass, &TCSVConfig::ParentClassField, "PARENTCLASS", nullptr, 0, {}, nullptr, false},
    {TColumnRole::InvItem, &TCSVConfig::InvItemFIeld, "INVITEM", nullptr, 0, {R"kw("ITEM")kw"}, nullptr, false},
    {TColumnRole::Ticker, &TCSVConfig::TickerField, "TICKER", nullptr, 0, {R"kw("TICKER","SYMBOL")kw"}, nullptr, false},
};
// clang-format on

static_assert(std::size(kRoles) == kColumnRoleCount);

// Checks at compile time that row i carries the role with value i. A role inserted into the
// enumeration but put at another place in the table then stops the build instead of shifting
// captions, members and keywords to the wrong roles.
constexpr bool InEnumerationOrder() {
  for (std::size_t i = 0; i < std::size(kRoles); ++i)
    if (static_cast<std::size_t>(kRoles[i].Role) != i)
      return false;
  return true;
}
// Together with the size check above this makes the direct indexing in Entry() valid: there are as
// many rows as roles, and they stand in the same order.
static_assert(InEnumerationOrder());

// There is no range check, so the argument must be a real enumerator and not a number cast from
// outside data.
const TRoleEntry &Entry(TColumnRole role) {
  return kRoles[static_cast<std::size_t>(role)];
}

// A null pointer, used in the table for a missing text, becomes a null QString, so callers can
// test isEmpty() without looking at the table.
QString FromUtf8(const char *text) {
  return text ? QString::fromUtf8(text) : QString();
}

// The keyword lists as texts, made once.
struct TRoleKeywords {
  std::array<QString, 3> Keywords;
  QString Negative;
};

// Returns null for a role without additional words, such as Check; Keywords() then leaves its
// lists as they are.
const TMoreWords *MoreWordsOf(TColumnRole role) {
  for (const TMoreWords &m : kMoreWords)
    if (m.Role == role)
      return &m;
  return nullptr;
}

// Joins two keyword lists into one that is still comma-separated. The comma is added only when the
// list already has content, so starting from an empty text gives no leading comma, and null words
// leave the list untouched.
void Append(QString &list, const char *words) {
  if (!words)
    return;
  if (!list.isEmpty())
    list += QLatin1Char(',');
  list += QString::fromUtf8(words);
}

// Debit, credit, amount and balance words; the currency codes of the amount
// list are left out (but "USD" stays), so a date column may name its
// currency.
QString MoneyWords() {
  // Reads the table through Entry() and not through Keywords(), because this function runs while
  // the static of Keywords() is being initialised and calling back into it would re-enter that
  // initialisation. It follows that the additional-language words are no money words: "Kwota" in a
  // name does not keep it from the date role.
  QString amountWords = FromUtf8(Entry(TColumnRole::Amount).Keywords[0]);
  // The leading comma is removed with the code so that the list stays well formed: "MERCHANT
  // CURRENCY","EUR","GBP" becomes "MERCHANT CURRENCY","GBP" after the first round. This needs the
  // exact spelling of the amount list: a code standing first, or one after a comma and a space,
  // would not be found and would stay a money word.
  for (const char *code : {"EUR", "GBP", "CAD", "AUD", "NZD", "BRL", "AED"})
    amountWords.remove(QStringLiteral(",\"") + QLatin1String(code) + QStringLiteral("\""));
  return FromUtf8(Entry(TColumnRole::AmountOut).Keywords[0]) + QLatin1Char(',') +
         FromUtf8(Entry(TColumnRole::AmountIn).Keywords[0]) + QLatin1Char(',') + amountWords +
         QLatin1Char(',') + FromUtf8(Entry(TColumnRole::Balance).Keywords[0]);
}

// The lists are built by the first call and live until the program ends, so the references that
// the public functions return stay valid. Initialisation of a function static is thread-safe in
// C++.
const std::array<TRoleKeywords, kColumnRoleCount> &Keywords() {
  static const std::array<TRoleKeywords, kColumnRoleCount> all = [] {
    std::array<TRoleKeywords, kColumnRoleCount> k;
    for (std::size_t i = 0; i < kColumnRoleCount; ++i) {
      const TRoleEntry &e = kRoles[i];
      // Memo names one list, so its second and third pointers are null and the passes share that
      // list; Date has three of its own. For Category the first pointer is null too, and its three
      // texts stay null.
      for (std::size_t pass = 0; pass < 3; ++pass)
        k[i].Keywords[pass] = FromUtf8(e.Keywords[pass] ? e.Keywords[pass] : e.Keywords[0]);
      // For Amount, the exact text ends with "Summa","Suma", the starts-with text ends with "Kwota
      // operacji", and the contains text remains kAmountWords alone. Index 2 is left out on
      // purpose, as the comment on TMoreWords explains.
      if (const TMoreWords *more = MoreWordsOf(e.Role)) {
        Append(k[i].Keywords[0], more->ExactAndStart);
        Append(k[i].Keywords[0], more->ExactOnly);
        Append(k[i].Keywords[1], more->ExactAndStart);
      }
      // The flag replaces the row's own negative list and does not add to it: a Negative text in a
      // row with RejectsMoneyWords set would be ignored.
      k[i].Negative = e.RejectsMoneyWords ? MoneyWords() : FromUtf8(e.Negative);
    }
    return k;
  }();
  return all;
}

} // namespace

// Taken from the table, so the order is that of the enumeration and a new row appears here without
// further work.
const std::array<TColumnRole, kColumnRoleCount> &AllColumnRoles() {
  static const std::array<TColumnRole, kColumnRoleCount> roles = [] {
    std::array<TColumnRole, kColumnRoleCount> r{};
    for (std::size_t i = 0; i < kColumnRoleCount; ++i)
      r[i] = kRoles[i].Role;
    return r;
  }();
  return roles;
}

TColumnField ColumnRoleField(TColumnRole role) {
  return Entry(role).Field;
}

QString ColumnRoleProfileKey(TColumnRole role) {
  return QString::fromLatin1(Entry(role).ProfileKey);
}

// Gives a null text for roles without a caption, such as Reference2. The text is the built-in one;
// looking up the translation by ColumnRoleCaptionKey() is left to the caller.
QString ColumnRoleCaption(TColumnRole role) {
  return FromUtf8(Entry(role).Caption);
}

int ColumnRoleCaptionKey(TColumnRole role) {
  return Entry(role).CaptionKey;
}

// The pass value is used as an array index, so THeaderPass has to count exact, starts-with and
// contains as 0, 1 and 2. A role without keywords gives an empty text, which the caller must take
// as "do not search" and not as a match.
const QString &HeaderKeywords(TColumnRole role, THeaderPass pass) {
  return Keywords()[static_cast<std::size_t>(role)].Keywords[static_cast<std::size_t>(pass)];
}

// For the date role this is the combined money word list; for a role with no excluded words it is
// a null text.
const QString &HeaderNegativeKeywords(TColumnRole role) {
  return Keywords()[static_cast<std::size_t>(role)].Negative;
}

const QString &ValueDateKeywords() {
  static const QString k = QString::fromUtf8(kValueDateWords);
  return k;
}

// Parts of words that mark a date name as a booking date: "BUCHUNG" covers both "Buchungstag" and
// "Buchungsdatum". Unlike the keyword lists this is a plain list of strings without quotes or
// commas. A new stem must be written in upper case, accents included.
const QStringList &BookingDateStems() {
  // Upper case, as the header search compares names.
  static const QStringList k = [] {
    QStringList stems;
    for (const char *stem :
         {"BOEKING", "BOEKDATUM", "BUCHUNG", "BOOKING", "BOKFÖRING", "BOKFØRING", "BOGFØRING",
          "KSIĘGOWANIA", "ZAÚČTOVÁNÍ", "KÖNYVELÉS", "CONTABILE", "CONTABLE", "ПРОВОДКИ", "记账"})
      stems.append(QString::fromUtf8(stem));
    return stems;
  }();
  return k;
}

// Joins the words of the kMoreWords rows, in table order, into one list in the keyword format. The
// roles are lost in it and repeated words are not removed, so it can tell that a name is among the
// added words but not which role it belongs to.
const QString &AddedHeaderWords() {
  static const QString k = [] {
    QString all;
    for (const TMoreWords &m : kMoreWords) {
      Append(all, m.ExactAndStart);
      Append(all, m.ExactOnly);
    }
    return all;
  }();
  return k;
}

namespace {

// Word stems of the names of amount, currency, account and operation, in
// the languages of the header words above (case-folded).
constexpr const char16_t *kAmountStems[] = {
    u"amount", u"betrag", u"montant", u"importe", u"importo", u"kwota",
    u"částka", u"valor",  u"bedrag",  u"summa",   u"сумм",    u"сума",
    u"belopp", u"beløb",  u"beløp",   u"összeg",  u"金额"};
// Stems are searched as written, so they must be lower case. They are cut where inflected forms
// part: "walu" fits both "waluta" and "waluty".
constexpr const char16_t *kCurrencyStems[] = {
    u"currency", u"währung", u"waehrung", u"devise", u"divisa",  u"walu", u"měn",
    u"moeda",    u"valuta",  u"valiut",   u"валют",  u"pénznem", u"币种", u"通貨"};
constexpr const char16_t *kAccountStems[] = {
    u"account", u"konto",    u"compte",  u"cuenta", u"conto", u"rachun", u"účt",
    u"conta",   u"rekening", u"sąskait", u"счет",   u"счёт",  u"рахун",  u"账户"};
constexpr const char16_t *kOperationStems[] = {
    u"operation",   u"opération", u"operación", u"operazione", u"operacji",
    u"transaction", u"transakc",  u"original",  u"ursprung",   u"původní",
    u"операци",     u"операці",   u"交易"};

// A stem counts anywhere in the name, also inside a longer word: "conta" is found in "contabile".
// Keep new stems long enough not to turn up in unrelated words. The name must already be
// case-folded, because the comparison itself is case-sensitive.
template <std::size_t N> bool HoldsStem(const QString &folded, const char16_t *const (&stems)[N]) {
  for (const char16_t *stem : stems)
    if (folded.contains(QStringView(stem)))
      return true;
  return false;
}

} // namespace

// Sorts a column name by two questions: does it name an amount or a currency, and does that belong
// to the account or to the operation? "Kwota operacji" holds "kwota" and "operacji" and gives
// OperationAmount; "Waluta rachunku" holds "walu" and "rachun" and gives AccountCurrency.
TCurrencyNameKind CurrencyNameKind(const QString &name) {
  const QString folded = name.toCaseFolded();
  const bool account = HoldsStem(folded, kAccountStems);
  const bool operation = HoldsStem(folded, kOperationStems);
  // Amount is tested before currency because a name can hold both: "Betrag in Kontowährung" has
  // "betrag", "konto" and "währung" and is an account amount, not a currency column. An amount
  // name with neither an account nor an operation stem, such as "Amount", ends here as None and is
  // not tried as a currency.
  if (HoldsStem(folded, kAmountStems)) {
    if (account)
      return TCurrencyNameKind::AccountAmount;
    return operation ? TCurrencyNameKind::OperationAmount : TCurrencyNameKind::None;
  }
  if (HoldsStem(folded, kCurrencyStems)) {
    // As with amounts, account wins when a name holds both an account and an operation stem.
    if (account)
      return TCurrencyNameKind::AccountCurrency;
    if (operation)
      return TCurrencyNameKind::OperationCurrency;
  }
  // Reached by names without an amount or currency stem, and by a bare "Currency", which says
  // nothing about whose currency it is.
  return TCurrencyNameKind::None;
}
