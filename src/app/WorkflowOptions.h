// Every option that the main window keeps in its controls, as one record, with
// the rules for reading it from the saved settings.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TStorage;
class TIniFile;

// Read access to the saved settings (section "main", lists in "main_" + key).
class TSettingsSource {
public:
  virtual ~TSettingsSource() = default;
  virtual QString ReadString(const QString &key, const QString &value) const = 0;
  virtual int ReadInteger(const QString &key, int value) const = 0;
  virtual bool ReadBoolean(const QString &key, bool value) const = 0;
  // Replaces value by the stored items; leaves it as it is when nothing is stored.
  virtual void ReadStringList(const QString &key, QStringList &value) const = 0;
};

// Reads through an open settings store.
class TStorageSettingsSource : public TSettingsSource {
public:
  explicit TStorageSettingsSource(const TStorage &storage) : FStorage(storage) {}
  QString ReadString(const QString &key, const QString &value) const override;
  int ReadInteger(const QString &key, int value) const override;
  bool ReadBoolean(const QString &key, bool value) const override;
  void ReadStringList(const QString &key, QStringList &value) const override;

private:
  const TStorage &FStorage;
};

// Reads an INI file without ever writing it (the headless run writes no
// settings). A missing or unreadable file gives the defaults.
class TReadOnlySettingsSource : public TSettingsSource {
public:
  TReadOnlySettingsSource();
  ~TReadOnlySettingsSource() override;
  // Loads the file; false when it does not exist or cannot be read.
  bool LoadFile(const QString &fileName);
  void LoadText(const QString &text);
  QString ReadString(const QString &key, const QString &value) const override;
  int ReadInteger(const QString &key, int value) const override;
  bool ReadBoolean(const QString &key, bool value) const override;
  void ReadStringList(const QString &key, QStringList &value) const override;

private:
  TIniFile *FIni;
  bool FLoaded = false;
};

struct TWorkflowOptions {
  // --- Input ---
  QString Language;       // "language"
  QString LoadPath;       // "loadpath"
  QString SavePath;       // "savepath"
  bool ParseAsIs = false; // "nobodydetection"
  // The field-separator box (not stored): 0 "Auto Detect", 1 comma,
  // 2 semicolon, 3 tab. Other than 0 it overrides detection and a profile's
  // separator for file sources.
  int FieldSeparator = 0;
  int CreditCardSwitch = 0;                          // "creditcardswitch": 0 Negative, 1 Positive
  QString InputDateFormat = QStringLiteral("M/D/Y"); // "inputdateformat"
  QString InputEncoding = QStringLiteral("[auto]");  // "inputencoding"
  int Year = 0;                                      // the year box (current year)
  // The year was given (--year): it wins over a year the statement states.
  bool YearGiven = false;
  // The date order was chosen (--date-order, or the Input Dates box changed
  // by hand): no rule of the file's own replaces it.
  bool DateOrderGiven = false;
  QString CurrentProfile; // "CurrentProfile"
  // --- Output ---
  int OutputDecimals = 2;                             // "outputdecimals", 0..6
  int OutputShareDecimals = 6;                        // "outputsharedecimals", 0..10
  bool DecimalComma = false;                          // "outputdecimalseparator"
  QString OutputEncoding = QStringLiteral("Western"); // "ofxoutputencoding"
  QString BankID;                                     // "DefaultBankID"
  QStringList BankIDList;                             // "BankIDList"
  QString BranchID;                                   // "BranchNumber"
  QStringList BranchIDList;                           // "BranchNumberList"
  QString Currency = QStringLiteral("USD");           // "DefaultCurrency"
  // Off unless chosen: a currency the file states is written as it is.
  bool ForceCurrency = false;               // "ForceCurrency"
  bool DeterministicReference = false;      // "deterministicreference"
  bool GenerateUniqueReferences = false;    // "generateuniquereferences"
  QString INTUBID = QStringLiteral("3000"); // "INTUBID"
  QString INTUBIDSupports = QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT");
  int QFXTarget = 0;                                // "qfxversion" (index in the target list)
  QString ShowDates = QStringLiteral("MM/DD/YYYY"); // "showdates"
  QString OutputDateFormat = QStringLiteral("YYYY-MM-DD"); // the output-date box
  bool OpenAfterSave = false;                              // "OpenAfterSave"
  QString EndBalance;                                      // "End balance" box
  // --- Payee, memo, rename tables ---
  bool SwitchPayeeAndMemo = false;  // not remembered
  bool MemoFromName = true;         // "memopayeeduplicate"
  bool AllowEmptyName = false;      // "allowemptyname"
  QStringList PayeeMapping;         // "payeemapping"
  QStringList PayeeCategoryMapping; // "payeecategorymapping"
  QStringList CategoryMapping;      // "categorymapping"
  int PayeeMappingHeight = 135;     // "PayeeMapping.height", pixels
  int CategoryMappingHeight = 107;  // "CategoryMapping.height", pixels
  // --- Interactive only ---
  QStringList MemorizedAccountIDs; // "memorizedaccountids"
  QStringList AccountMapping;      // "AccountMapping"
  // Input files that name no account are kept apart, one account each.
  bool OneAccountPerFile = false; // "oneaccountperfile"
  // Window position and size ("formtop", "formleft", "formwidth",
  // "formheight"); a width or height of 0 means the designed size.
  int FormTop = 0;
  int FormLeft = 0;
  int FormWidth = 0;
  int FormHeight = 0;
};

// Choice lists of the option boxes.
QStringList InputDateFormatChoices(); // "M/D/Y", "D/M/Y", "Y/M/D"
QStringList OutputEncodingChoices();  // "Western", "Unicode", "Hebrew", "Japanese"
QStringList ShowDatesChoices();       // "MM/DD/YYYY", "DD/MM/YYYY", "YYYY-MM-DD", "DD.MM.YYYY"
QStringList InputEncodingChoices();   // "[auto]", "Western (ANSI)", ... (the source reader's)

// The defaults of a fresh start for the country of the user-interface
// language ("ca" gives the Canadian defaults).
TWorkflowOptions DefaultWorkflowOptions(const QString &country);

// Reads the settings in their documented order on top of the country's
// defaults. The memorised accounts and the account mapping are read only
// when interactive is true.
TWorkflowOptions ReadWorkflowOptions(const TSettingsSource &settings, const QString &country,
                                     bool interactive);

// Writes what closing the interactive window saves, in the documented
// order. "loadpath" and "savepath" are written only when not empty;
// "CurrentProfile" is removed when no profile is selected. The rename tables
// are written as given (the caller cleans them first). False when the
// settings file could not be written.
bool WriteWorkflowOptions(TStorage &storage, const TWorkflowOptions &o);

// The lower-case country of a language code ("en-CA" gives "ca"); empty when
// the code names none.
QString CountryOfLanguage(const QString &language);
