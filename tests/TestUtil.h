// Shared helpers for the unit tests.
#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Shows QString values readably in assertion messages.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}

// Names parameterised cases after the `name` member of their parameter, so a
// table of cases reads as one test per named row.
struct CaseName {
  template <class T> std::string operator()(const ::testing::TestParamInfo<T> &p) const {
    return p.param.name;
  }
};
