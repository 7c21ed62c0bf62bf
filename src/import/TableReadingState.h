// What table reading builds up and depends on for one conversion: the order
// in which separator detection tries the candidates (the preferred separator
// of the last detection comes first) and the parse-as-is flag. The
// conversion context owns one (see infra/ConversionParts.h); the table
// reading routines read the one bound to the calling thread.
#pragma once

#include <QString>
#include <QStringList>

struct TTableReadingState {
  QStringList SeparatorCandidates = {QStringLiteral(","), QStringLiteral("\t"), QStringLiteral(";"),
                                     QStringLiteral("|")};
  // Detection reads the whole table as data.
  bool NoBodyDetection = false;
};

// The table-reading state of the conversion bound to the calling thread (of
// the thread itself when none is bound).
TTableReadingState &BoundTableReadingState();
