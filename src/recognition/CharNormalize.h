// Replacement of the few typographic characters and HTML entities that bank
// exports carry and that neither the keyword lists nor the QFX file expect.
#pragma once

#include <QString>

// Returns the text with, in this order and ignoring letter case: every middle
// dot (U+00B7) replaced by "-", every " &amp; " by " and ", every "&amp;" by
// "and", every bullet (U+2022) by "-" and every left single quotation mark
// (U+2018) by "'". A text without any of these is returned unchanged (the
// same shared string, no copy).
QString NormalizeCharacters(const QString &text);
