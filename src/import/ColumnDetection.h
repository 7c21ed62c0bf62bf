// Automatic column detection: guesses the whole mapping of a prepared text
// table (separator, start line, header, and the column of every role) when a
// statement is opened without a saved profile.
//
// Header detection assigns roles from multilingual keyword lists in three
// passes of decreasing strictness (exact name, name starts with a keyword,
// name contains one); content detection then looks at the body cells and
// fills the roles the header left open, and is the only stage for tables
// without a header.
#pragma once

#include <QString>
#include <QStringList>

struct TCSVConfig;

// The whole automatic mapping of a prepared table into config (reset first):
// separator, start line, header, roles and ReadyWithoutReview. A forced
// separator (not null) replaces the detected one.
void AutoDetectCSVConfig(const QStringList &lines, const QString &dateFormat, TCSVConfig &config,
                         QChar forcedSeparator = QChar());
// Header stage: resets the roles (keeping the table layout) and maps columns
// by their names.
void DetectColumnsByHeader(const QStringList &lines, TCSVConfig &config);
// Content stage on top of what config already maps. True only when every
// column ended up mapped.
bool DetectColumnsByContent(const QStringList &lines, TCSVConfig &config);
// Appends every non-empty column name that config maps.
void CollectUsedFields(const TCSVConfig &config, QStringList &list);
