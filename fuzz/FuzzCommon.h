// Small helpers shared by the libFuzzer targets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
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

// A folder private to this process, created on first use.
inline const std::string &FuzzFolder() {
  static const std::string folder = [] {
    const char *tmp = std::getenv("TMPDIR");
    std::string f =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/ledgrix-fuzz-" + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    return f;
  }();
  return folder;
}

// Writes bytes to the file `name` in the private folder and returns its path.
inline QString WriteFuzzFile(const uint8_t *data, size_t size, const char *name) {
  const std::string path = FuzzFolder() + "/" + name;
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size > 0)
      std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return QString::fromStdString(path);
}
