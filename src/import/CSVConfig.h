// The column mapping of one statement layout and its saved profiles.
//
// A TCSVConfig says which column of the text table supplies which
// transaction field, where the table starts, whether it has a header line,
// which character separates the fields, and a few values the user sets for
// the output account. Columns are always named (header text, or "Field" and
// the 1-based column number), never addressed by position.
//
// A mapping profile is a small text file of KEY=value lines with the
// extension ".csvmap" in the profile folder "CSV Mappings". Profiles are
// written as UTF-8 with a byte-order mark and CR LF line ends, so that column
// names in any script survive; on reading a byte-order mark is honoured, a
// file without one is read as UTF-8 when it is valid UTF-8 and as
// Windows-1252 otherwise (older profiles).
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TCSVConfig {
  // Date format passed to the date parser ("m/d/y", "d/m/y", "y/m/d"). Not
  // stored in profiles.
  QString CDateFormat;
  QString DateField;              // DATE
  QString MemoField;              // MEMO
  QString CheckField;             // CHECK
  QString AmountField;            // AMOUNT: one signed amount column
  QString AmountInField;          // IN: money in
  QString AmountOutField;         // OUT: money out
  QString ReferenceField;         // REFERENCE
  QString Reference2Field;        // REFERENCE2
  QString AccountField;           // ACCOUNT: account name
  QString AccountIDField;         // ACCOUNTID: account number
  QString AccountTypeField;       // ACCOUNTTYPE
  QString AddressField;           // ADDRESS
  QString CategoryField;          // CATEGORY
  QString TagField;               // TAGS
  QString ClassField;             // CLASS
  QString IIFTypeField;           // IIFTYPE
  QString Memo2Field;             // MEMO2 (stored only)
  QString ClearedField;           // CLEAR
  QString ReimbursedField;        // REIMBURSE
  QString InvestmentActionField;  // INVESTMENTACTION
  QString SecurityNameField;      // SECURITYNAME
  QString PriceField;             // PRICE
  QString QuantityField;          // QUANTITY
  QString CommissionField;        // COMMISSION
  QString AmountTransferredField; // AMOUNTTRANSFERRED
  QString CurrencyField;          // CURRENCY
  QString BankIDField;            // BANKID
  QString ColumnTypeField;        // COLUMNTYPE: debit/credit indicator
  // The line at StartLine holds the column names.
  bool CHasHeader = true;                   // HASHEADER
  QChar CFieldSeparator = QLatin1Char(','); // FIELDSEPARATOR
  // 1-based line where the table starts (the header line when CHasHeader);
  // 0 reads the whole table as data.
  qint32 StartLine = 1; // STARTLINE
  // Set by automatic detection: the mapping can be used without review. Not
  // stored in profiles.
  bool ReadyWithoutReview = false;
  qint32 SplitCount = 0;           // SPLITCOUNT, never negative
  QStringList SplitFields;         // SPLIT1, SPLIT2, ... (SplitCount entries)
  QStringList SplitCategoryFields; // SPLITCATEGORY1, ... (SplitCount entries)
  QString SplitAmountPattern;      // SPLITAMOUNTPATTERN (stored only)
  QString SplitCategoryPattern;    // SPLITCATEGORYPATTERN (stored only)
  QString BalanceField;            // BALANCE
  QString NameField;               // NAME (read also: PAYEE)
  QString NameTypeField;           // NAMETYPE (stored only)
  QString EntryField;              // ENTRY (stored only)
  QString AdjustmentField;         // ADJUSTMENT (stored only)
  QString BillableField;           // BILLABLE (stored only)
  QString DescriptionField;        // DESCRIPTION (stored only)
  QString NotesField;              // NOTES (stored only)
  QString OutputAccountQIFType;    // OUTPUTACCOUNTQIFTYPE (stored only)
  // Never stored and never reset.
  QString OutputAccountIIFType;
  QString OutputAccountOFXType;   // OUTPUTACCOUNTOFXTYPE
  QString OutputAccountName;      // OUTPUTACCOUNTNAME (stored only)
  QString OutputAccountID;        // OUTPUTACCOUNTID
  QString OutputBankID;           // OUTPUTBANKID
  QString OutputBranchID;         // OUTPUTBRANCHID
  QString OutputCurrency;         // OUTPUTCURRENCY
  QString ParentAccountNameField; // PARENTACCOUNTNAME (stored only)
  QString ParentAccountIDField;   // PARENTACCOUNTID (stored only)
  QString ParentAccountTypeField; // PARENTACCOUNTTYPE (stored only)
  QString ParentClassField;       // PARENTCLASS
  QString InvItemFIeld;           // INVITEM
  QString TickerField;            // TICKER

  bool operator==(const TCSVConfig &) const = default;
};

// The defaults of a fresh mapping: no column mapped, no splits, header on
// line 1, the regional list separator, the current date format, the split
// patterns "Split" and "SplitCategory". OutputAccountIIFType is left as is.
void ResetCSVConfig(TCSVConfig &config);
// The same defaults, keeping source's StartLine, CFieldSeparator, CHasHeader
// and CDateFormat (the table geometry already found).
void ResetCSVConfigKeepLayout(const TCSVConfig &source, TCSVConfig &config);

// Reads KEY=value lines into config (reset first). Keys are found without
// regard to case, the first line of a key wins, values are taken literally.
// Missing or malformed values fall back to the defaults; never fails.
void LoadCSVConfig(const QStringList &lines, TCSVConfig &config);
// Clears lines and writes config as KEY=value lines in the fixed key order;
// empty values leave no line, SPLITCOUNT, HASHEADER, STARTLINE and
// FIELDSEPARATOR are always written.
void SaveCSVConfig(const TCSVConfig &config, QStringList &lines);

// The bytes of a profile file: UTF-8 with a byte-order mark, every line
// ended by CR LF.
QByteArray EncodeCSVProfileText(const QStringList &lines);
// The lines of a profile file's bytes (see the file comment for the
// encodings accepted). Lines end at CR LF, LF or CR.
QStringList DecodeCSVProfileText(const QByteArray &bytes);

// Profile folder, names and files.

// File name extension of profiles.
inline constexpr char kCSVProfileExtension[] = ".csvmap";
// The entry of the profile list that means "detect the mapping".
inline constexpr char kCSVProfileAuto[] = "[auto]";

// The profile folder under the given base folder (the folder of the
// settings file): base + "CSV Mappings" + separator.
QString CSVProfileFolder(const QString &baseFolder);
// Creates the profile folder with all missing parents; true when it exists
// afterwards.
bool CreateCSVProfileFolder(const QString &profileFolder);
// True for a name that can be a profile file name inside the folder: not
// empty after trimming, no path separators or characters that file systems
// refuse, not "." or "..".
bool IsValidCSVProfileName(const QString &name);
// folder + name + ".csvmap".
QString CSVProfileFileName(const QString &profileFolder, const QString &name);
// The profile name of a profile file: the file name without its extension.
QString CSVProfileName(const QString &fileName);
// Names of the profiles in the folder (no "[auto]" entry), sorted by name.
QStringList ListCSVProfiles(const QString &profileFolder);
// The profile box list: "[auto]" first, then ListCSVProfiles. autoEntry
// replaces the "[auto]" text (the translated caption) when given.
QStringList CSVProfileChoices(const QString &profileFolder, const QString &autoEntry = QString());
// "Mapping" + the smallest n >= 1 whose profile file does not exist yet.
QString ProposeCSVProfileName(const QString &profileFolder);
// True when folder + name + ".csvmap" exists.
bool CSVProfileExists(const QString &profileFolder, const QString &name);
// The file of the profile: name + ".csvmap" in the folder, else a file whose
// name equals that ignoring letter case; empty when there is none.
QString FindCSVProfileFile(const QString &profileFolder, const QString &name);

// Writes config to the file, replacing it. False with a message in error on
// any input/output problem.
bool WriteCSVProfileFile(const QString &fileName, const TCSVConfig &config,
                         QString *error = nullptr);
// Reads the file into config (LoadCSVConfig) and sets CDateFormat to the
// current date format. A missing or unreadable file answers false and leaves
// config as it was.
bool ReadCSVProfileFile(const QString &fileName, TCSVConfig &config, QString *error = nullptr);
// The same by profile name in the profile folder; the name is trimmed, and
// an empty or invalid name answers false.
bool SaveCSVProfile(const QString &profileFolder, const QString &name, const TCSVConfig &config,
                    QString *error = nullptr);
bool LoadCSVProfile(const QString &profileFolder, const QString &name, TCSVConfig &config,
                    QString *error = nullptr);
