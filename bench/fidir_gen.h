// The generated institution directory of the directory benchmarks.
#pragma once

#include <QByteArray>

// A directory file of `count` institutions in the layout of a real one,
// Windows-1252, CR LF line breaks.
inline QByteArray GenerateDirectory(int count) {
  static const char *const kWords[] = {"First",  "National", "Credit", "Union",   "Savings",
                                       "Trust",  "Bank",     "Valley", "Federal", "Community",
                                       "Harbor", "Prairie",  "Mutual", "Coast",   "Capital"};
  static const char *const kServices[] = {"&WEB-CONNECT BANKING CREDIT", "&EXPRESS BANKING",
                                          "&WEB-CONNECT BANKING", "&WEB-CONNECT INVESTMENT",
                                          "&DIRECT-CONNECT BANKING &WEB-CONNECT CREDIT"};
  QByteArray out = "Generated institution directory\r\nID\tV\tR\tName\tCountry\tStatus\tSrv\r\n";
  // The fixed seed makes the file repeatable: the same count gives the same bytes, so timings of
  // different builds compare like with like.
  quint32 seed = 12345;
  auto next = [&seed]() {
    // The unsigned product wraps at 32 bits, which the generator relies on. The result drops the
    // weak low bits and lies in 0 to 32767.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < count; ++i) {
    QByteArray name;
    // Two to four words a name, as the remainder is 0, 1 or 2.
    const int words = 2 + static_cast<int>(next() % 3);
    for (int w = 0; w < words; ++w) {
      if (w)
        name += ' ';
      name += kWords[next() % (sizeof kWords / sizeof *kWords)];
    }
    // Rows 0, 50, 100 and so on get a quoted name with doubled quotes inside and the single byte
    // E9, which is not valid UTF-8 here, so the decoding and unquoting paths have work to do.
    if (i % 50 == 0)
      name = "\"" + name + " \"\"Caf\xE9\"\"\"";
    out += QByteArray::number(10000 + i) + '\t' + QByteArray::number(next() % 9) + '\t' +
           QByteArray::number(next() % 99) + '\t' + name + "\tUS\t" +
           (i % 7 == 0 ? "INACTIVE" : "ACTIVE") + '\t' +
           kServices[next() % (sizeof kServices / sizeof *kServices)] + "\r\n";
  }
  return out;
}
