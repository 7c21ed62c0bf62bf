/*
 * Writes three accounts and four transactions to one QFX file under /tmp and checks only that
 * CreateOFXFile reports success; the ENC environment variable chooses the encoding, with "Western"
 * used when it is not set.
 */
#include "QfxTestUtil.h"
TEST(Smoke, Dump) {
  TQfxFixture f;
  auto *chk = f.Account("Checking", "12-345", "eur");
  auto *cc = f.Account("Visa", "4111");
  auto *inv = f.Account("Investment", "77");
  f.Tx(chk, QDate(2024, 1, 15), -12.5, "Caf\u00e9 & <b>Bar</b>", "memo")->SetCheckNum("1042");
  f.Tx(chk, QDate(2024, 1, 16), 100, "Salary");
  f.Tx(cc, QDate(2024, 1, 17), -3.99, "Coffee");
  f.Tx(inv, QDate(2024, 1, 18), 50, "Dividend");
  TOFXParser::SetEncoding(qEnvironmentVariable("ENC", "Western"));
  ASSERT_TRUE(TOFXParser::CreateOFXFile("/tmp/qfxsmoke.qfx", qEnvironmentVariable("ENC", "Western"),
                                        -1, f.List(), "", "", "3000", false, 2, 4));
}
