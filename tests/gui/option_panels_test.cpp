// The option panels on their own: each shows the workflow options it owns
// and reads them back unchanged, says when the user edits one, and hands its
// captions to the window that translates them.
#include "gui/InputOptionsPanel.h"
#include "gui/OutputOptionsPanel.h"

#include "app/AccountMapping.h"
#include "app/WorkflowOptions.h"
#include "infra/Translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Collects the captions as the window does and applies them on request.
struct TCaptionCollector {
  // Keyed by caption number, so a number registered twice keeps its last text here, while Apply
  // keeps both callbacks.
  QMap<int, QString> English;
  // The callbacks set text on the panels' controls, so they may be called only while those panels
  // exist.
  std::vector<std::function<void(const QString &)>> Apply;
  // The sink holds a pointer to this collector, which is why the tests declare the collector
  // before the panels. The first function registers a caption and the second hands the English
  // text back untranslated.
  TCaptionSink Sink() {
    return {
        [this](int key, const QString &english, int, std::function<void(const QString &)> apply) {
          English.insert(key, english);
          Apply.push_back(std::move(apply));
        },
        [](int, const QString &english) { return english; }};
  }
};

// A round trip proves something only for a value that differs from the default, because the
// options read back start from the defaults. Keep that in mind when an option is added here or a
// default changes.
TWorkflowOptions Changed() {
  TWorkflowOptions o = DefaultWorkflowOptions(QStringLiteral("us"));
  o.InputDateFormat = QStringLiteral("D/M/Y");
  o.Year = 2021;
  // With fewer than three choices value(2) would give an empty string instead of failing.
  o.InputEncoding = InputEncodingChoices().value(2);
  o.CreditCardSwitch = 1;
  o.ParseAsIs = true;
  o.SwitchPayeeAndMemo = true;
  o.QFXTarget = 1;
  o.DecimalComma = true;
  o.OutputDecimals = 3;
  o.OutputShareDecimals = 4;
  o.INTUBID = QStringLiteral("2");
  o.INTUBIDSupports = QStringLiteral("CHECKING");
  o.Currency = QStringLiteral("CAD");
  o.ForceCurrency = true;
  o.EndBalance = QStringLiteral("12.50");
  o.BankID = QStringLiteral("123456789");
  o.BankIDList = {QStringLiteral("123456789"), QStringLiteral("1")};
  o.BranchID = QStringLiteral("77");
  o.BranchIDList = {QStringLiteral("77")};
  o.OutputEncoding = QStringLiteral("Unicode");
  o.DeterministicReference = true;
  o.GenerateUniqueReferences = true;
  o.MemoFromName = false;
  o.AllowEmptyName = true;
  o.OpenAfterSave = true;
  return o;
}

TEST(OptionPanelsTest, ShowAndReadBackTheirOptions) {
  Translator().SetLanguage(QStringLiteral("default"));
  TCaptionCollector captions;
  // The output panel is given this mapping, so it is declared first and outlives the panel.
  TAccountMapping mapping;
  TInputOptionsPanel input(captions.Sink());
  TOutputOptionsPanel output(captions.Sink(), mapping);
  const TWorkflowOptions shown = Changed();
  input.ShowOptions(shown);
  output.ShowOptions(shown);
  // Reading starts from defaults and not from a copy of shown, so a changed value can have come
  // only from a panel. Both panels write into the same structure, and the second must leave alone
  // what the first has filled in.
  TWorkflowOptions read = DefaultWorkflowOptions(QStringLiteral("us"));
  input.ReadOptions(read);
  output.ReadOptions(read);
  EXPECT_EQ(read.InputDateFormat, shown.InputDateFormat);
  EXPECT_EQ(read.Year, shown.Year);
  EXPECT_EQ(read.InputEncoding, shown.InputEncoding);
  EXPECT_EQ(read.CreditCardSwitch, shown.CreditCardSwitch);
  EXPECT_EQ(read.ParseAsIs, shown.ParseAsIs);
  EXPECT_EQ(read.SwitchPayeeAndMemo, shown.SwitchPayeeAndMemo);
  EXPECT_EQ(read.QFXTarget, shown.QFXTarget);
  EXPECT_EQ(read.DecimalComma, shown.DecimalComma);
  EXPECT_EQ(read.OutputDecimals, shown.OutputDecimals);
  EXPECT_EQ(read.OutputShareDecimals, shown.OutputShareDecimals);
  EXPECT_EQ(read.INTUBID, shown.INTUBID);
  EXPECT_EQ(read.INTUBIDSupports, shown.INTUBIDSupports);
  EXPECT_EQ(read.Currency, shown.Currency);
  EXPECT_EQ(read.ForceCurrency, shown.ForceCurrency);
  EXPECT_EQ(read.EndBalance, shown.EndBalance);
  EXPECT_EQ(read.BankID, shown.BankID);
  EXPECT_EQ(read.BankIDList, shown.BankIDList);
  EXPECT_EQ(read.BranchID, shown.BranchID);
  EXPECT_EQ(read.BranchIDList, shown.BranchIDList);
  EXPECT_EQ(read.OutputEncoding, shown.OutputEncoding);
  EXPECT_EQ(read.DeterministicReference, shown.DeterministicReference);
  EXPECT_EQ(read.GenerateUniqueReferences, shown.GenerateUniqueReferences);
  EXPECT_EQ(read.MemoFromName, shown.MemoFromName);
  EXPECT_EQ(read.AllowEmptyName, shown.AllowEmptyName);
  EXPECT_EQ(read.OpenAfterSave, shown.OpenAfterSave);
  // The options of the window's other parts are left alone.
  EXPECT_EQ(read.ShowDates, DefaultWorkflowOptions(QStringLiteral("us")).ShowDates);
}

TEST(OptionPanelsTest, EditsAreNamedAndPresetsSetTheirControls) {
  TCaptionCollector captions;
  TAccountMapping mapping;
  TInputOptionsPanel input(captions.Sink());
  TOutputOptionsPanel output(captions.Sink(), mapping);
  // The spies are attached after construction, so signals sent while the panels were being built
  // are not counted.
  QSignalSpy inputEdited(&input, &TInputOptionsPanel::Edited);
  QSignalSpy payee(&input, &TInputOptionsPanel::PayeeOptionEdited);
  // An ordinary input option reports Edited alone. The payee switch has its own signal, which must
  // stay silent here and come once for the next click.
  input.NoBodyDetection()->click();
  EXPECT_EQ(inputEdited.count(), 1);
  EXPECT_EQ(payee.count(), 0);
  input.SwitchPayeeMemo()->click();
  EXPECT_EQ(payee.count(), 1);

  QSignalSpy outputEdited(&output, &TOutputOptionsPanel::Edited);
  QSignalSpy lookUp(&output, &TOutputOptionsPanel::LookUpRequested);
  output.findChild<QPushButton *>(QStringLiteral("btCanadaINTUBID"))->click();
  // The button sets more than one option, at least the INTUBID and the currency, so the number of
  // Edited signals is left open.
  EXPECT_GE(outputEdited.count(), 1);
  // Nothing was shown to the output panel before, so the "2" and "CAD" read below come from the
  // button.
  TWorkflowOptions read;
  output.ReadOptions(read);
  EXPECT_EQ(read.INTUBID, QStringLiteral("2"));
  EXPECT_EQ(read.Currency, QStringLiteral("CAD"));
  output.findChild<QPushButton *>(QStringLiteral("btLookUpINTUBID"))->click();
  EXPECT_EQ(lookUp.count(), 1);
}

TEST(OptionPanelsTest, CaptionsReachTheirControls) {
  TCaptionCollector captions;
  TAccountMapping mapping;
  TInputOptionsPanel input(captions.Sink());
  TOutputOptionsPanel output(captions.Sink(), mapping);
  // The value of an absent number is an empty string, so a caption that was not registered fails
  // the comparison.
  EXPECT_EQ(captions.English.value(10419), QStringLiteral("Parse as is"));
  EXPECT_EQ(captions.English.value(10084), QStringLiteral("Open After Save"));
  // Runs the callbacks of both panels with one text, then looks at one control in each to see that
  // the callback reached it.
  for (const auto &apply : captions.Apply)
    apply(QStringLiteral("X"));
  EXPECT_EQ(input.NoBodyDetection()->text(), QStringLiteral("X"));
  EXPECT_EQ(output.findChild<QCheckBox *>(QStringLiteral("ckOpenAfterSave"))->text(),
            QStringLiteral("X"));
}

} // namespace
