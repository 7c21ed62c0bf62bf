// Language-file numbers of the main window's texts (section "TfmMain") that
// are not captions of a single control, and of the texts added for this
// window. Numbers below 10500 are the window's long-standing entries.
#pragma once

enum TMainTextKey : int {
  kTextDeposit = 10500,
  kTextWithdrawal = 10501,
  kTextMapAccounts = 10502,
  kTextSelected = 10503,
  kTextCheck = 10504,
  kTextUncheck = 10505,
  kTextShowDates = 10506,
  kTextUS = 10507,
  kTextCanada = 10508,
  kTextNoTransactionsMessage = 10509,
  kTextSelectINTUBIDMessage = 10510,
  kTextCannotOpenExcelMessage = 10511,
  kTextLoadedRow = 10512,
  kTextInputEncoding = 10513,
  kTextSwitchPayeeMemo = 10514,
  kTextINTUBIDGroup = 10515,
  kTextForce = 10516,
  kTextMemoFromName = 10517,
  kTextAllowEmptyName = 10518,
  kTextRegenerateReferences = 10519,
  kTextBankIDHint = 10520,
  kTextBranchIDHint = 10521,
  kTextConvertHint1 = 10522,
  kTextConvertHint2 = 10523,
  kTextAmountSignHint = 10524,
  kTextSettingsNotSaved = 10525,
  kTextAboutVersion = 10526,
  kTextAboutQt = 10527,
  kTextOpenGuide = 10528,
  kTextOk = 10529,
  kNoticeFirstLine = 10530, // the thirteen notice lines: 10530 to 10542
  kTextBankIDTooLong = 10543,
  kTextShowTranslationFile = 10700,
  kTextTranslationFolderFailed = 10701,
};
