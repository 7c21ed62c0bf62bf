// Small helpers shared by the libFuzzer targets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// Stops the run with a message when a property every input must keep is
// broken; libFuzzer saves the input as a crash.
#define FUZZ_CHECK(cond)                                                                           \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);            \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

// A text of at most maxLength bytes taken from the input, decoded as UTF-8
// (invalid sequences become U+FFFD, as a decoder would give them).
inline QString ConsumeText(FuzzedDataProvider &fdp, size_t maxLength) {
  const std::string s = fdp.ConsumeRandomLengthString(maxLength);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The rest of the input as text.
inline QString RemainingText(FuzzedDataProvider &fdp) {
  const std::string s = fdp.ConsumeRemainingBytesAsString();
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Writes bytes to a file private to this process and returns its path; the
// same path is reused for every input.
inline QString WriteFuzzFile(const uint8_t *data, size_t size, const char *suffix) {
  static const std::string base = [] {
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/ledgrix-fuzz-" + std::to_string(getpid());
  }();
  const std::string path = base + suffix;
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size > 0)
      std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return QString::fromStdString(path);
}
