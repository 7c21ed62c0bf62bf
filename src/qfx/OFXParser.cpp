#include "qfx/OFXParser.h"

#include "infra/Parallel.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "model/InvestmentActions.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXEncoding.h"
#include "recognition/AmountHelper.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Fixed values of the writer (functions, so that they are usable from any
// static initialiser).
QString DefaultAccountIDValue() {
  return QStringLiteral("10000001");
}
QString DefaultAccountTypeValue() {
  return QStringLiteral("CHECKING");
}

// Positions at which FillQFXVersions adds the targets.
enum : int {
  kQuicken2018 = 0,
  kQuicken2017 = 1,
  kQuicken2016 = 2,
  kYNAB = 3,
  kRegularQFX = 4,
};

// Time-based references count up for the whole process and are never reset:
// process-wide so that two writes, even at once, never give the same id.
std::atomic<quint64> gReferenceCounter{0};

// Deterministic references already given in the document being built, so that
// a second transaction with the same key gets an id of its own.
// One table holds both what was given and how often each key hash was met:
// open addressing over 64-bit slots (hash, occurrences, given, taken), so
// that a look-up in a document of a million records reads one cache line.
class TReferenceBook {
public:
  // Occurrences of the key whose hash this is (the last number used).
  quint32 Seen(quint32 hash) const { return Fields(Find(hash), kSeenShift, kSeenMask); }
  void SetSeen(quint32 hash, quint32 seen) {
    quint64 &slot = Take(hash);
    slot = (slot & ~(quint64(kSeenMask) << kSeenShift)) | (quint64(seen) << kSeenShift);
  }
  // Whether this hash was given as a reference.
  bool Used(quint32 hash) const { return Fields(Find(hash), kUsedBit, 1) != 0; }
  void SetUsed(quint32 hash) { Take(hash) |= quint64(1) << kUsedBit; }
  // Makes room for about `count` hashes.
  void Reserve(qsizetype count) {
    size_t size = 16;
    while (size < static_cast<size_t>(count) * 2)
      size *= 2;
    if (size > FSlots.size())
      Rehash(size);
  }
  // Starts loading the slot where the look-up of this hash begins, so that
  // the look-up a few records later does not wait for memory.
  void Prefetch(quint32 hash) const {
    if (!FSlots.empty())
      __builtin_prefetch(&FSlots[Home(hash)]);
  }

private:
  static constexpr int kUsedBit = 1;
  static constexpr int kSeenShift = 2;
  static constexpr quint32 kSeenMask = 0x3FFFFFFF;
  static constexpr quint64 kTaken = 1;

  static quint32 Fields(const quint64 *slot, int shift, quint32 mask) {
    return slot ? static_cast<quint32>(*slot >> shift) & mask : 0;
  }
  size_t Home(quint32 hash) const {
    return static_cast<size_t>((quint64(hash) * 0x9E3779B97F4A7C15ull) >> 32) & (FSlots.size() - 1);
  }
  const quint64 *Find(quint32 hash) const {
    if (FSlots.empty())
      return nullptr;
    for (size_t i = Home(hash);; i = (i + 1) & (FSlots.size() - 1)) {
      const quint64 slot = FSlots[i];
      if (!(slot & kTaken))
        return nullptr;
      if (static_cast<quint32>(slot >> 32) == hash)
        return &FSlots[i];
    }
  }
  quint64 &Take(quint32 hash) {
    if ((FCount + 1) * 2 > FSlots.size())
      Rehash(FSlots.empty() ? 16 : FSlots.size() * 2);
    for (size_t i = Home(hash);; i = (i + 1) & (FSlots.size() - 1)) {
      quint64 &slot = FSlots[i];
      if (!(slot & kTaken)) {
        slot = (quint64(hash) << 32) | kTaken;
        ++FCount;
        return slot;
      }
      if (static_cast<quint32>(slot >> 32) == hash)
        return slot;
    }
  }
  void Rehash(size_t size) {
    std::vector<quint64> old(size, 0);
    old.swap(FSlots);
    for (const quint64 slot : old) {
      if (!(slot & kTaken))
        continue;
      for (size_t i = Home(static_cast<quint32>(slot >> 32));; i = (i + 1) & (FSlots.size() - 1)) {
        if (!(FSlots[i] & kTaken)) {
          FSlots[i] = slot;
          break;
        }
      }
    }
  }

  std::vector<quint64> FSlots;
  size_t FCount = 0;
};

enum class TSecurityClass : quint8 { Stock, Fund, Other };

// One security as the document names it: SECID, SECNAME, TICKER and the
// kind of its info aggregate.
struct TWrittenSecurity {
  QString UniqueID;
  QString IDType;
  QString Name;
  QString Ticker;
  TSecurityClass Class = TSecurityClass::Stock;
};

// The securities the transactions of the document name, in order of first
// appearance, keyed by the upper-cased name (or ticker).
struct TSecurityBook {
  QHash<QString, int> Index;
  QList<TWrittenSecurity> List;
};

// One write: the options it was given and what it builds up while the
// document is written. The threads that prepare records read only Options
// and Decimal; the rest belongs to the writing thread.
struct TWriteRun {
  TWriteRun(const TOFXWriteOptions &options, QChar decimal) : Options(options), Decimal(decimal) {}
  const TOFXWriteOptions &Options;
  // The decimal separator of amounts.
  const QChar Decimal;
  // Deterministic references given so far.
  TReferenceBook References;
  TSecurityBook Securities;
  TOFXWriteFindings Findings;
};

// The three kinds of message set, in the order the OFX DTD requires them.
enum class TMessageSet : quint8 { Bank, CreditCard, Investment };

struct TElementNames {
  QString MessageSet;
  QString Response;
  QString Statement;
  QString AccountBlock;
  QString TransactionList;
};

quint8 AccountKind(const TParsedAccount *A) {
  const quint8 kind = A ? A->FinalAccountType() : quint8(atNone);
  if (kind != atNone)
    return kind;
  static const quint8 defaultKind = TParsedAccount::GetAccountType(DefaultAccountTypeValue());
  return defaultKind;
}

TMessageSet MessageSetOf(quint8 kind) {
  if (kind == atCreditCard)
    return TMessageSet::CreditCard;
  if (kind == atInvestment)
    return TMessageSet::Investment;
  return TMessageSet::Bank;
}

const TElementNames &ElementNames(TMessageSet set) {
  static const TElementNames bank{QStringLiteral("BANKMSGSRSV1"), QStringLiteral("STMTTRNRS"),
                                  QStringLiteral("STMTRS"), QStringLiteral("BANKACCTFROM"),
                                  QStringLiteral("BANKTRANLIST")};
  static const TElementNames card{QStringLiteral("CREDITCARDMSGSRSV1"),
                                  QStringLiteral("CCSTMTTRNRS"), QStringLiteral("CCSTMTRS"),
                                  QStringLiteral("CCACCTFROM"), QStringLiteral("BANKTRANLIST")};
  static const TElementNames invest{QStringLiteral("INVSTMTMSGSRSV1"),
                                    QStringLiteral("INVSTMTTRNRS"), QStringLiteral("INVSTMTRS"),
                                    QStringLiteral("INVACCTFROM"), QStringLiteral("INVTRANLIST")};
  switch (set) {
  case TMessageSet::CreditCard:
    return card;
  case TMessageSet::Investment:
    return invest;
  default:
    return bank;
  }
}

const TElementNames &ElementNames(const TParsedAccount *A) {
  return ElementNames(MessageSetOf(AccountKind(A)));
}

QString StartTag(const QString &name) {
  return QLatin1Char('<') + name + QLatin1Char('>');
}

QString EndTag(const QString &name) {
  return QStringLiteral("</") + name + QLatin1Char('>');
}

// The first n UTF-16 units of s, without cutting a surrogate pair in half.
QString Cut(const QString &s, qsizetype n) {
  if (n <= 0)
    return QString();
  if (s.size() <= n)
    return s;
  if (s.at(n - 1).isHighSurrogate())
    --n;
  return s.left(n);
}

// Whether s holds "<" or ">".
bool HasBracket(QStringView s) {
  const char16_t *p = s.utf16();
  const qsizetype n = s.size();
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16(u'<');
  const __m128i gt = _mm_set1_epi16(u'>');
  for (; i + 8 <= n; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(c, lt), _mm_cmpeq_epi16(c, gt))) != 0)
      return true;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == u'<' || p[i] == u'>')
      return true;
  return false;
}

// Removes "<br>" in any letter case: an HTML line break of a web export, not
// text of the statement.
QString RemoveLineBreaks(QString s) {
  if (!HasBracket(s))
    return s;
  static const QString br = QStringLiteral("<br>");
  s.remove(br, Qt::CaseInsensitive);
  return s;
}

// Removes "<br>" in any letter case, then every ">" and every "<": the payee
// as the key of a deterministic reference sees it, so that ids made before
// markup characters were written as entity references stay as they were.
QString RemoveMarkup(QString s) {
  // Without either bracket there is nothing to remove.
  if (!HasBracket(s))
    return s;
  static const QString br = QStringLiteral("<br>");
  s.remove(br, Qt::CaseInsensitive);
  s.remove(QLatin1Char('>'));
  s.remove(QLatin1Char('<'));
  return s;
}

quint32 Fnv1a(QByteArrayView bytes) {
  quint32 h = 2166136261u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// Deterministic id of a transaction key: the FNV-1a hash of the key for its
// first occurrence in the document, and the hash of the key with "#" and the
// occurrence number for every later one (and whenever a hash is already
// taken), so that identical transactions are not merged by the importer.
// base is the hash of the key; keyBytes() gives the key's UTF-8 bytes, only
// needed for a later occurrence.
template <typename KeyBytes>
quint32 DeterministicReference(TReferenceBook &book, quint32 base, const KeyBytes &keyBytes) {
  const quint32 seen = book.Seen(base) + 1;
  book.SetSeen(base, seen);
  if (seen == 1 && !book.Used(base)) {
    book.SetUsed(base);
    return base;
  }
  const QByteArray utf8 = keyBytes();
  quint32 n = seen < 2 ? 2 : seen;
  for (;; ++n) {
    const quint32 h = Fnv1a(utf8 + '#' + QByteArray::number(n));
    if (!book.Used(h)) {
      book.SetUsed(h);
      book.SetSeen(base, n);
      return h;
    }
  }
}

// The current local date and milliseconds of the day, from the clock hook when
// one is installed (its date and time fields are read as they are), else from
// the C library, which does not look at the zone files again on every call as
// Qt's local-time conversions do.
void LocalNow(const TOFXClock &clock, QDate *date, int *msecs) {
  if (clock.Now) {
    const QDateTime now = clock.Now();
    *date = now.date();
    *msecs = now.time().msecsSinceStartOfDay();
    return;
  }
  // Reads the zone once (immutable after start-up).
  static const bool zoneRead = [] {
    tzset();
    return true;
  }();
  (void)zoneRead;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The broken-down local time of the last second asked for: every record
  // written within one second reads the same. A cache keyed by the second
  // (the zone is read once per process), one per thread so that writes on
  // two threads share nothing.
  struct TLocalTime {
    time_t Second = 0;
    bool Valid = false;
    struct tm Local {};
  };
  thread_local TLocalTime cached;
  if (!cached.Valid || cached.Second != ts.tv_sec) {
    cached.Valid = localtime_r(&ts.tv_sec, &cached.Local) != nullptr;
    cached.Second = ts.tv_sec;
  }
  const struct tm local = cached.Local;
  if (!cached.Valid) {
    const QDateTime now = QDateTime::currentDateTime();
    *date = now.date();
    *msecs = now.time().msecsSinceStartOfDay();
    return;
  }
  *date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  *msecs = ((local.tm_hour * 60 + local.tm_min) * 60 + qMin(local.tm_sec, 59)) * 1000 +
           static_cast<int>(ts.tv_nsec / 1000000);
}

// A date value as calendar date and milliseconds of the day; false when the
// value is no date between the years 1 and 9999.
bool SplitDateTime(TDateTime d, QDate *date, int *msecs) {
  if (!std::isfinite(d) || std::fabs(d) > 3000000.0)
    return false;
  const double days = std::trunc(d);
  qint64 ms = std::llround(std::fabs(d - days) * 86400000.0);
  if (ms >= 86400000)
    ms = 86400000 - 1;
  *date = DecodeDate(days);
  *msecs = static_cast<int>(ms);
  if (!date->isValid())
    return false;
  const int year = date->year();
  return year >= 1 && year <= 9999;
}

// Writes value as `width` digits with leading zeros at p, as printf's "%0Nd"
// does for values of at most that many digits; wider values are written in
// full. Returns the position after the digits.
char *PutDigits(char *p, int value, int width) {
  char tmp[12];
  int n = 0;
  unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) {
    *p++ = '-';
    --width;
  }
  for (int i = n; i < width; ++i)
    *p++ = '0';
  while (n)
    *p++ = tmp[--n];
  return p;
}

// "yyyymmddhhnnss" at p; returns the position after it.
char *PutStamp(char *p, const QDate &date, int seconds) {
  // One conversion of the day number into its parts, not three.
  int year = 0, month = 0, day = 0;
  date.getDate(&year, &month, &day);
  if (year >= 0 && year <= 9999 && seconds >= 0 && seconds < 100 * 3600) {
    // The usual case, digit pairs without the general routine.
    const auto pair = [&p](int v) {
      *p++ = static_cast<char>('0' + v / 10);
      *p++ = static_cast<char>('0' + v % 10);
    };
    pair(year / 100);
    pair(year % 100);
    pair(month);
    pair(day);
    pair(seconds / 3600);
    pair(seconds / 60 % 60);
    pair(seconds % 60);
    return p;
  }
  p = PutDigits(p, year, 4);
  p = PutDigits(p, month, 2);
  p = PutDigits(p, day, 2);
  p = PutDigits(p, seconds / 3600, 2);
  p = PutDigits(p, seconds / 60 % 60, 2);
  return PutDigits(p, seconds % 60, 2);
}

// "yyyymmddhhnnss.000" without going through time-zone conversions, which
// cost a file-system check per call on Linux.
QString StandardDateText(const QDate &date, int msecs) {
  char buf[48];
  char *p = PutStamp(buf, date, msecs / 1000);
  std::memcpy(p, ".000", 4);
  return QString::fromLatin1(buf, p + 4 - buf);
}

// The same followed by suffix, built in one string.
QString StandardDateText(const QDate &date, int msecs, const QString &suffix) {
  char buf[48];
  char *p = PutStamp(buf, date, msecs / 1000);
  std::memcpy(p, ".000", 4);
  p += 4;
  const qsizetype stamp = p - buf;
  QString text(stamp + suffix.size(), Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(text.data());
  for (qsizetype i = 0; i < stamp; ++i)
    out[i] = static_cast<unsigned char>(buf[i]);
  std::memcpy(out + stamp, suffix.constData(),
              static_cast<size_t>(suffix.size()) * sizeof(char16_t));
  return text;
}

// Lines written to a file. A regular file (a symbolic link to one stays a
// link, its target is replaced) is written through QSaveFile: the file
// appears (or replaces the previous one) only when every byte was written. A
// FIFO, a device or another special file is written directly: it cannot be
// replaced, and a reader may be waiting on it.
class TOFXFileLines : public TOFXLines {
public:
  TOFXFileLines(const QString &fileName, const QString &encoding) : FEncoder(encoding) {
    if (!FEncoder.IsValid()) {
      FError = QStringLiteral("unknown output encoding \"%1\"").arg(encoding);
      return;
    }
    const QFileInfo target(fileName); // links followed
    if (target.isDir()) {
      FError = QStringLiteral("is a folder");
      return;
    }
    if (target.exists() && !target.isFile()) {
      FDirect = true;
      FFile = std::make_unique<QFile>(fileName);
      FOk = FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
      FFile = std::make_unique<QSaveFile>(fileName);
      FOk = FFile->open(QIODevice::WriteOnly);
    }
    if (FOk)
      FBuffer = FEncoder.ByteOrderMark();
    else
      FError = FFile->errorString();
  }
  bool IsOpen() const { return FOk; }
  // The system's reason when the file could not be written.
  const QString &Error() const { return FError; }
  void Add(const QString &line) override {
    if (!FOk)
      return;
    FEncoder.Encode(line, FBuffer);
    FBuffer.append("\r\n", 2);
    if (FBuffer.size() >= kFlushSize)
      Flush();
  }
  // Whole lines ending in CR LF are encoded in one go: the encodings are
  // stateless, so the bytes are those of the lines encoded one by one.
  void AddText(const QString &text) override {
    if (!FOk)
      return;
    FEncoder.Encode(text, FBuffer);
    if (FBuffer.size() >= kFlushSize)
      Flush();
  }
  bool Commit() {
    Flush();
    if (FDirect) {
      FFile->close();
      return FOk;
    }
    auto *save = static_cast<QSaveFile *>(FFile.get());
    if (!FOk) {
      save->cancelWriting();
      save->commit();
      return false;
    }
    if (!save->commit()) {
      FError = save->errorString();
      return false;
    }
    return true;
  }
  // Drops what was written: the temporary file goes, the target stays. What
  // went into a special file cannot be taken back.
  void Cancel() {
    FBuffer.clear();
    if (FDirect) {
      FFile->close();
      return;
    }
    auto *save = static_cast<QSaveFile *>(FFile.get());
    save->cancelWriting();
    save->commit();
  }

private:
  static constexpr qsizetype kFlushSize = 1 << 16;
  void Flush() {
    if (FOk && !FBuffer.isEmpty()) {
      // A device or pipe may take the bytes in parts.
      qsizetype done = 0;
      while (done < FBuffer.size()) {
        const qint64 n = FFile->write(FBuffer.constData() + done, FBuffer.size() - done);
        if (n <= 0) {
          FOk = false;
          FError = FFile->errorString();
          break;
        }
        done += static_cast<qsizetype>(n);
      }
    }
    FBuffer.clear();
  }
  std::unique_ptr<QFileDevice> FFile;
  TOFXEncoder FEncoder;
  QByteArray FBuffer;
  QString FError;
  bool FOk = false;
  bool FDirect = false;
};

// Lines that go nowhere.
class TOFXNoLines : public TOFXLines {
public:
  void Add(const QString &) override {}
  void AddText(const QString &) override {}
};

// Characters an id value loses at either end: the trimmed ones, the markup
// brackets (removed) and "&" (which becomes a space).
inline bool DroppedAtEnds(char16_t c) {
  return c <= 32 || c == u'<' || c == u'>' || c == u'&';
}

// How many of the n characters at p are "&", "<" or ">".
qsizetype CountMarkupCharacters(const char16_t *p, qsizetype n) {
  qsizetype count = 0;
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16(u'<');
  const __m128i gt = _mm_set1_epi16(u'>');
  const __m128i amp = _mm_set1_epi16(u'&');
  for (; i + 8 <= n; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(c, lt), _mm_cmpeq_epi16(c, gt)), _mm_cmpeq_epi16(c, amp)));
    if (mask != 0)
      count += __builtin_popcount(static_cast<unsigned>(mask)) / 2;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == u'<' || p[i] == u'>' || p[i] == u'&')
      ++count;
  return count;
}

// The lines of one transaction record, built in a buffer that is reused from
// record to record. Each element is one scan of its value: the value is
// trimmed, control characters become spaces, so that it cannot span lines,
// and "&", "<" and ">" are written as the entity references "&amp;", "&lt;"
// and "&gt;", so that the text reads back as it is and cannot open markup.
// Copies the runs of eight characters from v + i (up to e) that hold no
// "<", ">", "&" or control character as they are, advancing i and out; the
// caller handles the rest one character at a time.
inline void CopyPlainRuns(const char16_t *v, qsizetype &i, qsizetype e, char16_t *&out) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16(u'<');
  const __m128i gt = _mm_set1_epi16(u'>');
  const __m128i amp = _mm_set1_epi16(u'&');
  const __m128i control = _mm_set1_epi16(31);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= e; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(v + i));
    const __m128i marked = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(c, lt), _mm_cmpeq_epi16(c, gt)),
        _mm_or_si128(_mm_cmpeq_epi16(c, amp), _mm_cmpeq_epi16(_mm_subs_epu16(c, control), zero)));
    if (_mm_movemask_epi8(marked) != 0)
      break;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), c);
    out += 8;
  }
#else
  (void)v;
  (void)i;
  (void)e;
  (void)out;
#endif
}

class TRecordText {
public:
  void Clear() { FLength = 0; }
  qsizetype Length() const { return FLength; }
  void Reserve(qsizetype size) { FText.reserve(size); }
  // Hands the record over, leaving this empty.
  QString Take() {
    Text();
    FLength = 0;
    return std::move(FText);
  }
  // Appends text that is already clean.
  void Append(QStringView text) {
    std::memcpy(Room(text.size()), text.utf16(),
                static_cast<size_t>(text.size()) * sizeof(char16_t));
    FLength += text.size();
  }
  // The record so far.
  const QString &Text() {
    if (FText.size() != FLength)
      FText.resize(FLength);
    return FText;
  }
  void Line(QLatin1StringView line) {
    char16_t *out = Room(line.size() + 2);
    out = PutLatin1(out, line);
    *out++ = u'\r';
    *out++ = u'\n';
    FLength += line.size() + 2;
  }
  // A text element: nothing when the value is empty once trimmed.
  void Element(QLatin1StringView tag, QStringView value) {
    const char16_t *v = value.utf16();
    qsizetype b = 0, e = value.size();
    while (b < e && v[b] <= 32)
      ++b;
    while (e > b && v[e - 1] <= 32)
      --e;
    if (b == e)
      return;
    // Each entity reference takes at most four characters more.
    const qsizetype markup = CountMarkupCharacters(v + b, e - b);
    char16_t *const begin = Room(tag.size() + (e - b) + 4 * markup + 2);
    char16_t *out = PutLatin1(begin, tag);
    qsizetype i = b;
    CopyPlainRuns(v, i, e, out);
    for (; i < e; ++i) {
      const char16_t c = v[i];
      if (c == u'&')
        out = PutLatin1(out, QLatin1StringView("&amp;"));
      else if (c == u'<')
        out = PutLatin1(out, QLatin1StringView("&lt;"));
      else if (c == u'>')
        out = PutLatin1(out, QLatin1StringView("&gt;"));
      else
        *out++ = c < 32 ? u' ' : c;
    }
    *out++ = u'\r';
    *out++ = u'\n';
    FLength += out - begin;
  }
  // An id element (FITID): the value loses "<" and ">" and "&" becomes a
  // space, as ids have always been written, so that the ids of files users
  // have already imported do not change. Nothing when the value is empty
  // once cleaned.
  void IdElement(QLatin1StringView tag, QStringView value) {
    const char16_t *v = value.utf16();
    qsizetype b = 0, e = value.size();
    while (b < e && DroppedAtEnds(v[b]))
      ++b;
    while (e > b && DroppedAtEnds(v[e - 1]))
      --e;
    if (b == e)
      return;
    char16_t *const begin = Room(tag.size() + (e - b) + 2);
    char16_t *out = PutLatin1(begin, tag);
    qsizetype i = b;
    CopyPlainRuns(v, i, e, out);
    for (; i < e; ++i) {
      const char16_t c = v[i];
      if (c == u'<' || c == u'>')
        continue;
      *out++ = (c < 32 || c == u'&') ? u' ' : c;
    }
    *out++ = u'\r';
    *out++ = u'\n';
    FLength += out - begin;
  }

private:
  // Where `more` characters can be written after the record so far; the
  // string grows, with room to spare, when they do not fit.
  char16_t *Room(qsizetype more) {
    if (FText.size() < FLength + more)
      FText.resize(FLength + more + 64);
    return reinterpret_cast<char16_t *>(FText.data()) + FLength;
  }
  static char16_t *PutLatin1(char16_t *out, QLatin1StringView text) {
    for (const char c : text)
      *out++ = static_cast<unsigned char>(c);
    return out;
  }
  // FText's first FLength characters are the record; the rest is room.
  QString FText;
  qsizetype FLength = 0;
};

// The UTF-8 bytes of a record's reference key: its posting date, its amount
// text and the first 30 characters of its payee in upper case (ASCII letters
// only). Plain ASCII texts are copied byte by byte.
class TReferenceKey {
public:
  TReferenceKey() = default;
  TReferenceKey(const QString &posted, const QString &amount, const QString &payee) {
    const QStringView head = QStringView(payee).left(30);
    const qsizetype n = posted.size() + amount.size() + head.size();
    FBytes.resize(n);
    char *out = FBytes.data();
    char16_t any = 0;
    for (const QStringView part : {QStringView(posted), QStringView(amount), head}) {
      const char16_t *p = part.utf16();
      for (qsizetype i = 0; i < part.size(); ++i) {
        any |= p[i];
        *out++ = static_cast<char>(p[i]);
      }
    }
    if (any >= 0x80) {
      const QByteArray utf8 = (posted + amount + AsciiUpper(payee.left(30))).toUtf8();
      FBytes.resize(utf8.size());
      std::memcpy(FBytes.data(), utf8.constData(), static_cast<size_t>(utf8.size()));
      return;
    }
    for (char *p = FBytes.data() + posted.size() + amount.size(); p != out; ++p)
      if (*p >= 'a' && *p <= 'z')
        *p = static_cast<char>(*p - 32);
  }
  operator QByteArrayView() const { return QByteArrayView(FBytes.constData(), FBytes.size()); }

private:
  QVarLengthArray<char, 128> FBytes;
};

// The texts of a record, to name the one that lost characters.
enum class TTextField : quint8 { None, Payee, Memo, Reference2, CheckNum, Reference };

// The parts of a record that depend on the transaction and the options
// alone (neither the reference book nor the clock): worked out ahead for
// many records at once, on several threads.
struct TRecordFields {
  bool Ready = false;
  // The record's lines without its FITID line, which goes in at FitidAt.
  QString Text;
  qsizetype FitidAt = 0;
  // The reference key and its hash, when references are deterministic.
  TReferenceKey Key;
  quint32 KeyHash = 0;
  QString CheckNum; // without line-break markup
  // In an investment statement: the trade date and the memo, which a trade
  // record writes in its INVTRAN, and what the row does.
  QString Posted;
  QString MemoText;
  TInvestmentRow Investment;
  // Characters of the record's texts that the file cannot give back as they
  // were, and the first text that lost any.
  qint32 Unwritable = 0;
  TTextField UnwritableIn = TTextField::None;
};

// The fields of T's record. Reads T and the run's options and decimal
// separator only; offset is the "[hours]" suffix of dates. A date
// that the clock stands in for is read only withClock (the clock is not for
// worker threads); without it such a record is left not ready.
TRecordFields RecordFields(const TWriteRun &run, const TParsedTransaction *T,
                           const QString &AmountFormat, const QString &offset, bool withClock,
                           quint8 statementKind);

// useReference false: T's own reference is not its FITID (it repeats in
// its statement).
void WriteRecord(TWriteRun &run, TOFXLines &OFXLines, TParsedTransaction *T,
                 const QString &AmountFormat, const QString &SharesFormat, quint8 statementKind,
                 TRecordText &record, const TRecordFields *prepared = nullptr,
                 bool useReference = true);

// The parts of a split transaction, each taking the parent's date, a payee
// made of its category and the parent's payee, and a memo of its own.
void WriteSplitParts(TWriteRun &run, TOFXLines &OFXLines, TParsedTransaction *T,
                     const QString &AmountFormat, const QString &SharesFormat, quint8 statementKind,
                     TRecordText &record) {
  const QList<TParsedTransaction *> parts = T->Splits();
  for (TParsedTransaction *part : parts) {
    if (!part)
      continue;
    part->SetDate(T->Date());
    // A part comes from its parent's row.
    if (part->SourceLine() == 0) {
      part->SetSource(T->Source());
      part->SetSourceLine(T->SourceLine());
    }
    const QString category = part->RawCategory();
    part->SetMappedPayee(category + QStringLiteral("- ") + T->MappedPayee());
    if (part->RawMemo().isEmpty()) {
      if (category.isEmpty())
        part->SetRawMemo(T->RawMemo());
      else
        part->SetRawMemo(category + QStringLiteral(" - ") + T->RawMemo());
    }
    part->SetMemo(part->RawMemo());
    if (part->Amount() != 0)
      WriteRecord(run, OFXLines, part, AmountFormat, SharesFormat, statementKind, record);
  }
}

// The head of the reference key of a record without a date: the label of its
// input and its source line.
QString UndatedKeyHead(const TOFXWriteOptions &o, const TParsedTransaction *T) {
  return o.InputLabels.value(T->Source()) + QLatin1Char(':') + QString::number(T->SourceLine()) +
         QLatin1Char(':');
}

TRecordFields RecordFields(const TWriteRun &run, const TParsedTransaction *T,
                           const QString &AmountFormat, const QString &offset, bool withClock,
                           quint8 statementKind) {
  const TOFXWriteOptions &o = run.Options;
  TRecordFields f;
  QString posted;
  QDate date;
  int msecs = 0;
  const bool dated = T->Date() != 0 && SplitDateTime(T->Date(), &date, &msecs);
  if (dated)
    posted = StandardDateText(date, msecs, offset);
  else if (withClock)
    posted = TOFXParser::OFXDateToStr(T->Date(), o.Clock);
  else
    return f;
  const bool checkNumbered = !T->CheckNum().isEmpty() && T->FinalAccountType() != atCreditCard;
  const double amount = T->Amount();
  QString trnType;
  if (amount > 0)
    trnType = QStringLiteral("CREDIT");
  else if (checkNumbered)
    trnType = QStringLiteral("CHECK");
  else
    trnType = QStringLiteral("DEBIT");
  // An investment statement's cash move that pays interest or a dividend
  // says so.
  const bool investment = statementKind == atInvestment;
  if (investment) {
    f.Investment = ClassifyInvestmentRow(*T);
    if (f.Investment.Kind == TInvestmentKind::Cash) {
      if (f.Investment.Word == TActionWord::Interest)
        trnType = QStringLiteral("INT");
      else if (f.Investment.Word == TActionWord::Dividend && amount > 0)
        trnType = QStringLiteral("DIV");
    }
  }
  const QString trnAmt = TOFXParser::FormatAmount(amount, AmountFormat, run.Decimal);

  // "&", "<" and ">" stay: the record writes them as entity references.
  const QString &mappedPayee = T->MappedPayee();
  QString payee = RemoveLineBreaks(mappedPayee);
  QString memo = RemoveLineBreaks(T->Memo());
  f.CheckNum = RemoveLineBreaks(T->CheckNum());
  const int payeeLimit = o.PayeeLengthLimit();
  // NormalizeASCII, with the encoding looked at once.
  const bool western = o.Encoding == QLatin1String("Western");
  const bool unicode = o.Encoding == QLatin1String("Unicode");
  // Characters the file does not give back as they were: under "Western"
  // every non-ASCII character of a payee or memo, since the ASCII folding
  // changes it ("ü" becomes "u", "ß" and "€" become "?"), even where code page
  // 1252 could hold it; in the other texts, and under "Hebrew" and
  // "Japanese", those the code page lacks (written as "?" or a best-fit
  // look-alike). Only what is written counts: text beyond the length limits
  // is cut in any encoding. Trimmed blanks and control characters written as
  // spaces are not counted.
  const auto noteLost = [&f](qsizetype count, TTextField field) {
    if (count <= 0)
      return;
    if (f.Unwritable == 0)
      f.UnwritableIn = field;
    f.Unwritable += static_cast<qint32>(count);
  };
  if (western) {
    // Code page 1252 is written as it is ("ü", "ß", "€" stay); only what it
    // lacks is folded to ASCII, and counted. The folding keeps one character
    // per code point, so the characters lost are those 1252 lacks among the
    // code points written.
    const QString payeeIn = Cut(Trim(payee), 255);
    const QString memoIn = Cut(Trim(memo), 255);
    payee = Cut(Trim(FoldWhereUnheld(payeeIn)), payeeLimit);
    memo = Cut(Trim(FoldWhereUnheld(memoIn)), o.MemoLimit);
    noteLost(UnwritableCharacters(QStringView(payeeIn).left(payee.size()), o.Encoding),
             TTextField::Payee);
    noteLost(UnwritableCharacters(QStringView(memoIn).left(memo.size()), o.Encoding),
             TTextField::Memo);
  } else {
    payee = Cut(Trim(payee), payeeLimit);
    memo = Cut(Trim(memo), o.MemoLimit);
    if (!unicode) {
      noteLost(UnwritableCharacters(payee, o.Encoding), TTextField::Payee);
      noteLost(UnwritableCharacters(memo, o.Encoding), TTextField::Memo);
    }
  }
  if (!unicode) {
    noteLost(UnwritableCharacters(T->Reference2(), o.Encoding), TTextField::Reference2);
    if (checkNumbered)
      noteLost(UnwritableCharacters(Cut(f.CheckNum, 12), o.Encoding), TTextField::CheckNum);
  }
  // Without a second reference the joining space is trimmed again.
  QString memoText;
  if (T->Reference2().isEmpty())
    memoText = Trim(memo);
  else
    memoText = Trim(memo + QLatin1Char(' ') + T->Reference2());
  if (o.DeterministicReference) {
    // The key holds the payee as it was written before markup characters
    // became entity references: "<br>", "<" and ">" removed, "&" a space.
    // Under "Western" it was folded to ASCII as a whole.
    QString keyPayee;
    if (!HasBracket(mappedPayee) && !mappedPayee.contains(QLatin1Char('&'))) {
      keyPayee = western ? Cut(Trim(FoldToASCII(Cut(Trim(RemoveLineBreaks(mappedPayee)), 255))),
                               payeeLimit)
                         : payee;
    } else {
      keyPayee = RemoveMarkup(mappedPayee);
      if (western)
        keyPayee = Cut(Trim(FoldToASCII(Cut(Trim(keyPayee), 255))), payeeLimit);
      else
        keyPayee = Cut(Trim(keyPayee), payeeLimit);
      keyPayee.replace(QLatin1Char('&'), QLatin1Char(' '));
    }
    // A record without a date is known by its input and source line, not by
    // the clock's date that stands in for it, so that its id is the same in
    // every run.
    if (dated)
      f.Key = TReferenceKey(posted, trnAmt, keyPayee);
    else
      f.Key = TReferenceKey(UndatedKeyHead(o, T), trnAmt, keyPayee);
    f.KeyHash = Fnv1a(f.Key);
  }

  if (investment) {
    f.Posted = posted;
    f.MemoText = memoText.isEmpty() ? payee : memoText;
  }
  // An investment statement holds bank-side cash movements as INVBANKTRAN,
  // the only place the OFX DTD admits a STMTTRN inside INVTRANLIST.
  TRecordText record;
  record.Reserve(160 + posted.size() + trnAmt.size() + payee.size() + memoText.size() +
                 (checkNumbered ? 32 : 0));
  if (investment)
    record.Line(QLatin1StringView("<INVBANKTRAN>"));
  record.Line(QLatin1StringView("<STMTTRN>"));
  record.Element(QLatin1StringView("<TRNTYPE>"), trnType);
  record.Element(QLatin1StringView("<DTPOSTED>"), posted);
  record.Element(QLatin1StringView("<TRNAMT>"), trnAmt);
  f.FitidAt = record.Length();
  if (checkNumbered)
    record.Element(QLatin1StringView("<CHECKNUM>"), Cut(f.CheckNum, 12));
  record.Element(QLatin1StringView("<NAME>"), payee);
  record.Element(QLatin1StringView("<MEMO>"), memoText);
  record.Line(QLatin1StringView("</STMTTRN>"));
  if (investment) {
    record.Line(QLatin1StringView("<SUBACCTFUND>CASH"));
    record.Line(QLatin1StringView("</INVBANKTRAN>"));
  }
  f.Text = record.Take();
  f.Ready = true;
  return f;
}

// The "[hours]" suffix of the dates of a document.
QString OffsetSuffix(const TOFXClock &clock) {
  return QLatin1Char('[') + QString::number(TOFXParser::UtcOffsetHours(clock)) + QLatin1Char(']');
}

// One transaction the document writes a record for (or the records of its
// parts), in writing order: each message set's statements together, the sets
// in the order the OFX DTD requires them.
struct TWriteItem {
  qsizetype Index = 0; // in the transaction list
  quint8 Kind = 0;     // the kind of its account
  TMessageSet Set = TMessageSet::Bank;
  // The written transaction before it in the list belongs to another
  // account: a statement that is open ends here.
  bool NewStatement = false;
};

// The transactions of the list that get records, in writing order. A
// statement starts at every change of account between consecutive written
// transactions of the whole list, as if the list were written in one pass.
std::vector<TWriteItem> WriteOrder(const QList<TParsedTransaction *> &list) {
  // What each transaction is, worked out on several threads: reading a
  // million transactions waits on memory more than it computes.
  struct TSeen {
    const TParsedAccount *Account = nullptr;
    qint16 Kind = -1; // -1: no record
  };
  std::vector<TSeen> seen(static_cast<size_t>(list.size()));
  ForEachChunk(list.size(), 4096, [&list, &seen](qsizetype b, qsizetype e) {
    for (qsizetype i = b; i < e; ++i) {
      const TParsedTransaction *T = list.at(i);
      if (TOFXParser::WritesRecord(T))
        seen[static_cast<size_t>(i)] = {T->Account(), AccountKind(T->Account())};
    }
  });
  size_t start[3] = {0, 0, 0};
  for (const TSeen &x : seen)
    if (x.Kind >= 0)
      ++start[static_cast<int>(MessageSetOf(static_cast<quint8>(x.Kind)))];
  const size_t count = start[0] + start[1] + start[2];
  start[2] = start[0] + start[1];
  start[1] = start[0];
  start[0] = 0;
  std::vector<TWriteItem> items(count);
  const TParsedAccount *previous = nullptr;
  for (size_t i = 0; i < seen.size(); ++i) {
    const TSeen &x = seen[i];
    if (x.Kind < 0)
      continue;
    const quint8 kind = static_cast<quint8>(x.Kind);
    const TMessageSet set = MessageSetOf(kind);
    items[start[static_cast<int>(set)]++] = {static_cast<qsizetype>(i), kind, set,
                                             previous != x.Account};
    previous = x.Account;
  }
  return items;
}

// Records worked out ahead, one window of the write order at a time: the
// window's records are prepared on the worker threads, then written one by
// one in order by the calling thread, which alone touches the reference
// book, the clock and the sink.
class TRecordBatch {
public:
  TRecordBatch(const TWriteRun &run, const QList<TParsedTransaction *> &list,
               const std::vector<TWriteItem> &items, const QString &amountFormat)
      : FRun(run), FList(list), FItems(items), FAmountFormat(amountFormat),
        FOffset(OffsetSuffix(run.Options.Clock)) {}

  // The prepared fields of the record at a position of the write order.
  const TRecordFields *Fields(size_t position) {
    if (position < FBegin || position >= FEnd)
      Prepare(position);
    return &FFields[position - FBegin];
  }
  // The same when already prepared, else null.
  const TRecordFields *Prepared(size_t position) const {
    return position >= FBegin && position < FEnd ? &FFields[position - FBegin] : nullptr;
  }

private:
  static constexpr size_t kWindow = 8192;
  static constexpr qsizetype kMinPerThread = 1024;

  void Prepare(size_t begin) {
    FBegin = begin;
    FEnd = std::min(FItems.size(), begin + kWindow);
    // Each slot is overwritten by the thread that prepares it, which thus
    // also releases the strings of the window before.
    FFields.resize(FEnd - FBegin);
    ForEachChunk(
        static_cast<qsizetype>(FEnd - FBegin), kMinPerThread, [this](qsizetype b, qsizetype e) {
          for (qsizetype i = b; i < e; ++i) {
            const TWriteItem &item = FItems[FBegin + static_cast<size_t>(i)];
            const TParsedTransaction *T = FList.at(item.Index);
            FFields[static_cast<size_t>(i)] =
                T->SplitParent() ? TRecordFields()
                                 : RecordFields(FRun, T, FAmountFormat, FOffset, false, item.Kind);
          }
        });
  }

  const TWriteRun &FRun;
  const QList<TParsedTransaction *> &FList;
  const std::vector<TWriteItem> &FItems;
  const QString FAmountFormat;
  const QString FOffset;
  size_t FBegin = 0;
  size_t FEnd = 0;
  std::vector<TRecordFields> FFields;
};

// The text of a record's field as the statement has it, for an example of
// characters the file could not hold.
QString FieldText(const TParsedTransaction *T, TTextField field) {
  switch (field) {
  case TTextField::Payee:
    return Trim(RemoveLineBreaks(T->MappedPayee()));
  case TTextField::Memo:
    return Trim(RemoveLineBreaks(T->Memo()));
  case TTextField::Reference2:
    return Trim(T->Reference2());
  case TTextField::CheckNum:
    return Trim(RemoveLineBreaks(T->CheckNum()));
  case TTextField::Reference:
    return Trim(T->Reference());
  default:
    return QString();
  }
}

// Counts characters of T's record that the file could not hold, by input,
// keeping the first record's text as the example. Called in writing order
// by the writing thread only.
void NoteUnwritable(TWriteRun &run, const TParsedTransaction *T, qint64 count, TTextField field) {
  QList<TOFXWriteFindings::TUnwritable> &list = run.Findings.Unwritable;
  for (TOFXWriteFindings::TUnwritable &u : list)
    if (u.Input == T->Source()) {
      u.Characters += count;
      ++u.Records;
      return;
    }
  TOFXWriteFindings::TUnwritable u;
  u.Input = T->Source();
  u.Characters = count;
  u.Records = 1;
  u.FirstLine = T->SourceLine();
  u.Example = Cut(FieldText(T, field), 60);
  const QString &encoding = run.Options.Encoding;
  if (encoding == QLatin1String("Western") &&
      (field == TTextField::Payee || field == TTextField::Memo))
    u.WrittenAs = FoldWhereUnheld(u.Example);
  else
    u.WrittenAs = TOFXEncoder(encoding).RoundTrip(u.Example);
  list.append(u);
}

// --- Securities of an investment statement -------------------------------------

int AlnumValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'A' && u <= 'Z')
    return u - 'A' + 10;
  return -1;
}

} // namespace

bool IsCusip(const QString &s) {
  if (s.size() != 9)
    return false;
  bool digit = false;
  int sum = 0;
  for (int i = 0; i < 8; ++i) {
    const QChar c = s.at(i);
    int v = AlnumValue(c);
    if (v < 0) {
      if (c == QLatin1Char('*'))
        v = 36;
      else if (c == QLatin1Char('@'))
        v = 37;
      else if (c == QLatin1Char('#'))
        v = 38;
      else
        return false;
    }
    digit = digit || v < 10;
    if (i % 2 == 1)
      v *= 2;
    sum += v / 10 + v % 10;
  }
  const int check = (10 - sum % 10) % 10;
  // Tickers are letters: a CUSIP has digits among its first eight.
  return digit && AlnumValue(s.at(8)) == check;
}

bool IsIsin(const QString &s) {
  if (s.size() != 12 || AlnumValue(s.at(0)) < 10 || AlnumValue(s.at(1)) < 10 ||
      AlnumValue(s.at(11)) < 0 || AlnumValue(s.at(11)) > 9)
    return false;
  // The Luhn check over the digits, letters written as two digits each.
  QString digits;
  for (const QChar c : s) {
    const int v = AlnumValue(c);
    if (v < 0)
      return false;
    digits += QString::number(v);
  }
  int sum = 0;
  bool twice = false;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    int d = digits.at(i).unicode() - '0';
    if (twice) {
      d *= 2;
      if (d > 9)
        d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

namespace {

// A security column that holds a symbol: one short word of capitals and
// digits ("BND", "BRK.B", "MMDA10").
bool LooksLikeTicker(const QString &s) {
  if (s.isEmpty() || s.size() > 10)
    return false;
  bool letter = false;
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
      letter = true;
    else if (!((u >= '0' && u <= '9') || u == '.' || u == '-'))
      return false;
  }
  return letter;
}

// Whether any word of the text is one of the words of a fund.
bool NamesFund(const QString &text) {
  static const QStringList words = {QStringLiteral("FUND"),  QStringLiteral("FUNDS"),
                                    QStringLiteral("FONDS"), QStringLiteral("FONDO"),
                                    QStringLiteral("FUNDO"), QStringLiteral("FONDSEN"),
                                    QStringLiteral("FD"),    QStringLiteral("MMF")};
  const QStringList parts =
      AsciiUpper(text).split(QRegularExpression(QStringLiteral("[^A-Z0-9]+")), Qt::SkipEmptyParts);
  for (const QString &w : parts)
    if (words.contains(w))
      return true;
  return false;
}

} // namespace

QString SecurityNameHash(const QString &upperName) {
  quint64 h = 14695981039346656037ull;
  for (const char c : upperName.toUtf8()) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return QStringLiteral("%1").arg(h, 16, 16, QLatin1Char('0')).toUpper();
}

namespace {

// The security of T in the document's book, entered on first sight: its id
// is the CUSIP or ISIN the file gives, else its ticker, else a fixed hash of
// its upper-cased name, so that the same file always gives the same ids.
const TWrittenSecurity &SecurityOf(TSecurityBook &book, const TParsedTransaction *T) {
  const QString name = T->SecurityName().trimmed();
  const QString ticker = T->Ticker().trimmed();
  const QString key = (name.isEmpty() ? ticker : name).toUpper();
  if (const auto it = book.Index.constFind(key); it != book.Index.cend())
    return book.List.at(it.value());
  TWrittenSecurity s;
  s.Name = name.isEmpty() ? ticker : name;
  for (const QString &candidate : {ticker.toUpper(), name.toUpper()}) {
    if (IsCusip(candidate)) {
      s.UniqueID = candidate;
      s.IDType = QStringLiteral("CUSIP");
      break;
    }
    if (IsIsin(candidate)) {
      s.UniqueID = candidate;
      s.IDType = QStringLiteral("ISIN");
      break;
    }
  }
  if (!ticker.isEmpty() && ticker.toUpper() != s.UniqueID)
    s.Ticker = ticker.toUpper().left(32);
  else if (s.UniqueID.isEmpty() && LooksLikeTicker(name.toUpper()))
    s.Ticker = name.toUpper();
  if (s.UniqueID.isEmpty() && !s.Ticker.isEmpty()) {
    s.UniqueID = s.Ticker;
    s.IDType = QStringLiteral("TICKER");
  }
  // A security column that holds the symbol leaves the name to the row's
  // description, when that describes the security rather than the action.
  if (name.isEmpty() || name.toUpper() == s.Ticker || name.toUpper() == s.UniqueID) {
    const QString memo = T->RawMemo().simplified();
    if (!memo.isEmpty() && ClassifyActionText(memo) == TActionWord::None)
      s.Name = memo;
  }
  if (s.UniqueID.isEmpty()) {
    s.UniqueID = SecurityNameHash(key);
    s.IDType = QStringLiteral("NAMEHASH");
  }
  if (s.IDType == QLatin1String("CUSIP"))
    s.Class = TSecurityClass::Other;
  else if (NamesFund(s.Name) || NamesFund(T->RawMemo()) ||
           (s.Ticker.size() == 5 && s.Ticker.endsWith(QLatin1Char('X')) &&
            AlnumValue(s.Ticker.at(0)) >= 10))
    s.Class = TSecurityClass::Fund;
  book.Index.insert(key, static_cast<int>(book.List.size()));
  book.List.append(s);
  return book.List.last();
}

// The SECID aggregate of a security.
void SecurityIdLines(TRecordText &record, const TWrittenSecurity &s) {
  record.Line(QLatin1StringView("<SECID>"));
  record.Element(QLatin1StringView("<UNIQUEID>"), s.UniqueID);
  record.Element(QLatin1StringView("<UNIQUEIDTYPE>"), s.IDType);
  record.Line(QLatin1StringView("</SECID>"));
}

const char *IncomeTypeText(TIncomeKind kind) {
  switch (kind) {
  case TIncomeKind::Dividend:
    return "DIV";
  case TIncomeKind::Interest:
    return "INTEREST";
  case TIncomeKind::CapGainLong:
    return "CGLONG";
  case TIncomeKind::CapGainShort:
    return "CGSHORT";
  default:
    return "MISC";
  }
}

// The record of a trade, income, reinvestment or transfer: the elements in
// the order the OFX DTD gives them. Units are positive for a purchase and
// negative for a sale; TOTAL is the money the transaction moves, negative
// for money out, so that a purchase costs and a sale or income pays the
// amount of the row whatever sign the file shows it with.
void TradeRecord(TWriteRun &run, TRecordText &record, const TParsedTransaction *T,
                 const TRecordFields &f, QStringView fitid, const QString &AmountFormat,
                 const QString &SharesFormat) {
  const TInvestmentRow &row = f.Investment;
  const TWrittenSecurity &s = SecurityOf(run.Securities, T);
  const QChar decimal = run.Decimal;
  const double magnitude = std::fabs(T->Amount());
  const double units = std::fabs(T->Quantity());
  const auto amount = [&AmountFormat, decimal](double v) {
    return TOFXParser::FormatAmount(v == 0 ? 0.0 : v, AmountFormat, decimal);
  };
  const auto shares = [&SharesFormat, decimal](double v) {
    return TOFXParser::FormatAmount(v == 0 ? 0.0 : v, SharesFormat, decimal);
  };
  const auto invtran = [&] {
    record.Line(QLatin1StringView("<INVTRAN>"));
    record.IdElement(QLatin1StringView("<FITID>"), fitid);
    record.Element(QLatin1StringView("<DTTRADE>"), f.Posted);
    record.Element(QLatin1StringView("<MEMO>"), f.MemoText);
    record.Line(QLatin1StringView("</INVTRAN>"));
  };
  const auto cashAccounts = [&record](bool fund) {
    record.Line(QLatin1StringView("<SUBACCTSEC>CASH"));
    if (fund)
      record.Line(QLatin1StringView("<SUBACCTFUND>CASH"));
  };
  switch (row.Kind) {
  case TInvestmentKind::Buy:
  case TInvestmentKind::Sell: {
    const bool buy = row.Kind == TInvestmentKind::Buy;
    // Opening and closing tags by security class (stock, fund, other).
    static const char *const kOpen[2][3] = {{"<SELLSTOCK>", "<SELLMF>", "<SELLOTHER>"},
                                            {"<BUYSTOCK>", "<BUYMF>", "<BUYOTHER>"}};
    static const char *const kClose[2][3] = {{"</SELLSTOCK>", "</SELLMF>", "</SELLOTHER>"},
                                             {"</BUYSTOCK>", "</BUYMF>", "</BUYOTHER>"}};
    const int cls = static_cast<int>(s.Class);
    record.Line(QLatin1StringView(kOpen[buy ? 1 : 0][cls]));
    record.Line(buy ? QLatin1StringView("<INVBUY>") : QLatin1StringView("<INVSELL>"));
    invtran();
    SecurityIdLines(record, s);
    record.Element(QLatin1StringView("<UNITS>"), shares(buy ? units : -units));
    record.Element(QLatin1StringView("<UNITPRICE>"), shares(std::fabs(T->Price())));
    if (T->Commission() != 0)
      record.Element(QLatin1StringView("<COMMISSION>"), amount(std::fabs(T->Commission())));
    record.Element(QLatin1StringView("<TOTAL>"), amount(buy ? -magnitude : magnitude));
    cashAccounts(true);
    record.Line(buy ? QLatin1StringView("</INVBUY>") : QLatin1StringView("</INVSELL>"));
    if (s.Class != TSecurityClass::Other)
      record.Line(buy ? QLatin1StringView("<BUYTYPE>BUY") : QLatin1StringView("<SELLTYPE>SELL"));
    record.Line(QLatin1StringView(kClose[buy ? 1 : 0][cls]));
    break;
  }
  case TInvestmentKind::Income:
    record.Line(QLatin1StringView("<INCOME>"));
    invtran();
    SecurityIdLines(record, s);
    record.Element(QLatin1StringView("<INCOMETYPE>"),
                   QString::fromLatin1(IncomeTypeText(row.Income)));
    record.Element(QLatin1StringView("<TOTAL>"), amount(magnitude));
    cashAccounts(true);
    record.Line(QLatin1StringView("</INCOME>"));
    break;
  case TInvestmentKind::Reinvest:
    record.Line(QLatin1StringView("<REINVEST>"));
    invtran();
    SecurityIdLines(record, s);
    record.Element(QLatin1StringView("<INCOMETYPE>"),
                   QString::fromLatin1(IncomeTypeText(row.Income)));
    record.Element(QLatin1StringView("<TOTAL>"), amount(-magnitude));
    cashAccounts(false);
    record.Element(QLatin1StringView("<UNITS>"), shares(units));
    record.Element(QLatin1StringView("<UNITPRICE>"), shares(std::fabs(T->Price())));
    if (T->Commission() != 0)
      record.Element(QLatin1StringView("<COMMISSION>"), amount(std::fabs(T->Commission())));
    record.Line(QLatin1StringView("</REINVEST>"));
    break;
  case TInvestmentKind::Transfer:
    record.Line(QLatin1StringView("<TRANSFER>"));
    invtran();
    SecurityIdLines(record, s);
    cashAccounts(false);
    record.Element(QLatin1StringView("<UNITS>"), shares(row.In ? units : -units));
    record.Line(row.In ? QLatin1StringView("<TFERACTION>IN")
                       : QLatin1StringView("<TFERACTION>OUT"));
    record.Line(QLatin1StringView("<POSTYPE>LONG"));
    record.Line(QLatin1StringView("</TRANSFER>"));
    break;
  default:
    break;
  }
}

// The security list: one info aggregate per security the document's
// transactions name, after the statement message sets.
void WriteSecurityList(const TWriteRun &run, TOFXLines &lines) {
  const TSecurityBook &book = run.Securities;
  if (book.List.isEmpty())
    return;
  TRecordText record;
  record.Line(QLatin1StringView("<SECLISTMSGSRSV1>"));
  record.Line(QLatin1StringView("<SECLIST>"));
  for (const TWrittenSecurity &s : book.List) {
    const QLatin1StringView open = s.Class == TSecurityClass::Fund ? QLatin1StringView("<MFINFO>")
                                   : s.Class == TSecurityClass::Other
                                       ? QLatin1StringView("<OTHERINFO>")
                                       : QLatin1StringView("<STOCKINFO>");
    const QLatin1StringView close = s.Class == TSecurityClass::Fund ? QLatin1StringView("</MFINFO>")
                                    : s.Class == TSecurityClass::Other
                                        ? QLatin1StringView("</OTHERINFO>")
                                        : QLatin1StringView("</STOCKINFO>");
    record.Line(open);
    record.Line(QLatin1StringView("<SECINFO>"));
    SecurityIdLines(record, s);
    record.Element(QLatin1StringView("<SECNAME>"),
                   Cut(TOFXParser::NormalizeASCII(run.Options, s.Name), 120));
    record.Element(QLatin1StringView("<TICKER>"), s.Ticker);
    record.Line(QLatin1StringView("</SECINFO>"));
    record.Line(close);
  }
  record.Line(QLatin1StringView("</SECLIST>"));
  record.Line(QLatin1StringView("</SECLISTMSGSRSV1>"));
  lines.AddText(record.Text());
}

// Records held back until their statement closes: the OFX DTD puts an
// investment statement's cash moves (INVBANKTRAN) after all its trades.
class TDeferredLines : public TOFXLines {
public:
  void Add(const QString &line) override { Last() += line + QLatin1String("\r\n"); }
  void AddText(const QString &text) override { Last() += text; }
  void BeginTransaction(const TParsedTransaction *T) override { FRecords.append({T, QString()}); }
  // Hands the records on to `lines`, each named by its transaction.
  void FlushTo(TOFXLines &lines) {
    for (const auto &r : std::as_const(FRecords)) {
      lines.BeginTransaction(r.first);
      if (!r.second.isEmpty())
        lines.AddText(r.second);
    }
    FRecords.clear();
  }

private:
  QString &Last() {
    if (FRecords.isEmpty())
      FRecords.append({nullptr, QString()});
    return FRecords.last().second;
  }
  QList<std::pair<const TParsedTransaction *, QString>> FRecords;
};

void WriteRecord(TWriteRun &run, TOFXLines &OFXLines, TParsedTransaction *T,
                 const QString &AmountFormat, const QString &SharesFormat, quint8 statementKind,
                 TRecordText &record, const TRecordFields *prepared, bool useReference) {
  if (T->SplitParent()) {
    WriteSplitParts(run, OFXLines, T, AmountFormat, SharesFormat, statementKind, record);
    return;
  }
  const TOFXWriteOptions &o = run.Options;
  TRecordFields own;
  if (!prepared || !prepared->Ready) {
    own = RecordFields(run, T, AmountFormat, OffsetSuffix(o.Clock), true, statementKind);
    prepared = &own;
  }
  const TRecordFields &f = *prepared;
  if (f.CheckNum != T->CheckNum())
    T->SetCheckNum(f.CheckNum);

  QString fitid;
  // "R" and the decimal digits of a deterministic reference.
  char16_t reference[16];
  QStringView fitidText;
  qint64 unwritable = f.Unwritable;
  TTextField unwritableIn = f.UnwritableIn;
  if (useReference && !T->Reference().isEmpty() && !o.GenerateUniqueReference) {
    fitid = T->Reference();
    if (o.Encoding != QLatin1String("Unicode")) {
      const qsizetype lost = UnwritableCharacters(fitid, o.Encoding);
      if (lost > 0 && unwritable == 0)
        unwritableIn = TTextField::Reference;
      unwritable += lost;
    }
  } else if (o.DeterministicReference) {
    const quint32 id = DeterministicReference(run.References, f.KeyHash, [&f] {
      const QByteArrayView bytes = f.Key;
      return bytes.toByteArray();
    });
    char digits[12];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, id);
    reference[0] = u'R';
    qsizetype length = 1;
    for (const char *d = digits; d != r.ptr; ++d)
      reference[length++] = static_cast<char16_t>(*d);
    fitidText = QStringView(reference, length);
  } else {
    QDate date;
    int msecs = 0;
    LocalNow(o.Clock, &date, &msecs);
    char stamp[64];
    stamp[0] = 'R';
    char *p = PutStamp(stamp + 1, date, msecs / 1000);
    p = PutDigits(p, msecs % 1000, 3);
    fitid =
        QString::fromLatin1(stamp, p - stamp) + QString::number(gReferenceCounter.fetch_add(1) + 1);
  }

  const QStringView id = fitid.isNull() ? fitidText : QStringView(fitid);
  record.Clear();
  if (statementKind == atInvestment && f.Investment.Kind != TInvestmentKind::Cash &&
      !T->SplitPart()) {
    TradeRecord(run, record, T, f, id, AmountFormat, SharesFormat);
  } else {
    const QStringView text(f.Text);
    record.Append(text.left(f.FitidAt));
    record.IdElement(QLatin1StringView("<FITID>"), id);
    record.Append(text.mid(f.FitidAt));
  }
  OFXLines.AddText(record.Text());
  if (unwritable > 0)
    NoteUnwritable(run, T, unwritable, unwritableIn);
}

// The transactions of the list whose own reference is not their FITID: a
// reference text that two or more written transactions of the same account
// and input carry (a mandate reference repeated on every month's rent)
// would make the finance program keep one of them and drop the others as
// duplicates. Repeats across inputs are left alone: two downloads of one
// account that overlap carry the same transactions, which those ids rightly
// merge. Answers one flag per list position, or nothing when no reference
// repeats; the repeats go to the findings.
std::vector<char> RepeatedReferences(TWriteRun &run, const QList<TParsedTransaction *> &list) {
  if (run.Options.GenerateUniqueReference)
    return {};
  struct TEntry {
    size_t Hash;
    qsizetype Index;
  };
  std::vector<TEntry> entries;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const TParsedTransaction *T = list.at(i);
    if (!TOFXParser::WritesRecord(T) || T->SplitParent() || T->Reference().isEmpty())
      continue;
    if (entries.empty())
      entries.reserve(static_cast<size_t>(list.size() - i));
    const size_t seed = qHash(quintptr(T->Account())) ^ (size_t(quint32(T->Source())) << 7);
    entries.push_back({qHash(QStringView(T->Reference()), seed), i});
  }
  if (entries.size() < 2)
    return {};
  // Equal texts of one account and input end up next to each other, in list
  // order.
  const auto sameGroup = [&list](qsizetype a, qsizetype b) {
    const TParsedTransaction *x = list.at(a);
    const TParsedTransaction *y = list.at(b);
    return x->Account() == y->Account() && x->Source() == y->Source() &&
           x->Reference() == y->Reference();
  };
  std::sort(entries.begin(), entries.end(), [&list](const TEntry &a, const TEntry &b) {
    if (a.Hash != b.Hash)
      return a.Hash < b.Hash;
    const TParsedTransaction *x = list.at(a.Index);
    const TParsedTransaction *y = list.at(b.Index);
    if (x->Account() != y->Account())
      return std::less<const TParsedAccount *>()(x->Account(), y->Account());
    if (x->Source() != y->Source())
      return x->Source() < y->Source();
    if (const int c = x->Reference().compare(y->Reference()); c != 0)
      return c < 0;
    return a.Index < b.Index;
  });
  std::vector<char> flags;
  QList<TOFXWriteFindings::TRepeatedReference> &found = run.Findings.RepeatedReferences;
  for (size_t b = 0; b < entries.size();) {
    size_t e = b + 1;
    while (e < entries.size() && entries[e].Hash == entries[b].Hash &&
           sameGroup(entries[b].Index, entries[e].Index))
      ++e;
    if (e - b > 1) {
      if (flags.empty())
        flags.assign(static_cast<size_t>(list.size()), 0);
      TOFXWriteFindings::TRepeatedReference r;
      const TParsedTransaction *first = list.at(entries[b].Index);
      r.Input = first->Source();
      r.Reference = first->Reference();
      for (size_t k = b; k < e; ++k) {
        flags[static_cast<size_t>(entries[k].Index)] = 1;
        r.Lines.append(list.at(entries[k].Index)->SourceLine());
      }
      std::sort(r.Lines.begin(), r.Lines.end());
      found.append(r);
    }
    b = e;
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const TOFXWriteFindings::TRepeatedReference &a,
                      const TOFXWriteFindings::TRepeatedReference &b) {
                     if (a.Input != b.Input)
                       return a.Input < b.Input;
                     return a.Lines.value(0) < b.Lines.value(0);
                   });
  return flags;
}

// Digits of a number pattern "0.00;-0.00" after the decimal point.
int PatternDecimals(const QString &pattern) {
  const qsizetype end = pattern.indexOf(QLatin1Char(';'));
  const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
  if (dot < 0 || (end >= 0 && dot > end))
    return 0;
  int n = 0;
  for (qsizetype i = dot + 1; i < pattern.size() && pattern.at(i) == QLatin1Char('0'); ++i)
    ++n;
  return n;
}

} // namespace

// --- Writing -----------------------------------------------------------------

void TOFXLines::AddText(const QString &text) {
  const QStringView all(text);
  qsizetype from = 0;
  while (from < all.size()) {
    qsizetype end = all.indexOf(QLatin1StringView("\r\n"), from);
    if (end < 0)
      end = all.size();
    Add(all.mid(from, end - from).toString());
    from = end + 2;
  }
}

namespace {

// The end of a statement; amounts with the decimal separator given.
void AccountFooter(const TOFXWriteOptions &o, QChar decimal, TOFXLines &OFXLines,
                   const TParsedAccount *A, const QString &AmountFormat) {
  const quint8 kind = AccountKind(A);
  const TElementNames &names = ElementNames(MessageSetOf(kind));
  OFXLines.Add(EndTag(names.TransactionList));
  if (kind != atInvestment) {
    OFXLines.Add(QStringLiteral("<LEDGERBAL>"));
    // The balance typed for the run wins; else the closing balance of the
    // statement's balance column, dated at its row.
    const double balance = o.BalanceGiven ? o.Balance : (A ? A->Balance() : 0.0);
    const TDateTime asOf = A && A->BalanceKnown() && A->BalanceDate() != 0 && !o.BalanceGiven
                               ? A->BalanceDate()
                               : (A ? A->MaxDate() : 0);
    TOFXParser::AddOFXTag(OFXLines, QStringLiteral("<BALAMT>"),
                          TOFXParser::FormatAmount(balance, AmountFormat, decimal));
    TOFXParser::AddOFXTag(OFXLines, QStringLiteral("<DTASOF>"),
                          TOFXParser::OFXDateToStr(asOf, o.Clock));
    OFXLines.Add(QStringLiteral("</LEDGERBAL>"));
  }
  OFXLines.Add(EndTag(names.Statement));
  OFXLines.Add(EndTag(names.Response));
}

} // namespace

bool TOFXParser::CreateOFXFile(const TOFXWriteOptions &options, const QString &aFileName,
                               const QString &encoding, int OFXTarget,
                               const QList<TParsedTransaction *> &Transactionlist,
                               const QString &bankid, const QString &branchid,
                               const QString &intubid, bool DecimalComma, int AmountDecimals,
                               int SharesDecimals, const TWriteTick &tick, QString *error,
                               TOFXWriteFindings *findings) {
  TOFXFileLines file(aFileName, encoding);
  const auto fail = [&file, error] {
    if (error)
      *error = file.Error();
    return false;
  };
  if (!file.IsOpen()) {
    // The document is still built, so that its effects on the transactions
    // (split parts, cleaned check numbers, the reference counter) are the
    // same whether or not the file can be written.
    TOFXNoLines none;
    CreateOFX(options, OFXTarget, Transactionlist, none, bankid, branchid, intubid, DecimalComma,
              AmountDecimals, SharesDecimals, tick, findings);
    return fail();
  }
  if (!CreateOFX(options, OFXTarget, Transactionlist, file, bankid, branchid, intubid, DecimalComma,
                 AmountDecimals, SharesDecimals, tick, findings)) {
    file.Cancel();
    if (error)
      error->clear();
    return false;
  }
  return file.Commit() || fail();
}

bool TOFXParser::CreateOFX(const TOFXWriteOptions &options, int OFXTarget,
                           const QList<TParsedTransaction *> &Transactionlist, QStringList &lines,
                           const QString &bankid, const QString &branchid, const QString &intubid,
                           bool DecimalComma, int AmountDecimals, int SharesDecimals,
                           const TWriteTick &tick, TOFXWriteFindings *findings) {
  TOFXStringLines sink(lines);
  return CreateOFX(options, OFXTarget, Transactionlist, sink, bankid, branchid, intubid,
                   DecimalComma, AmountDecimals, SharesDecimals, tick, findings);
}

bool TOFXParser::CreateOFX(const TOFXWriteOptions &options, int /*OFXTarget*/,
                           const QList<TParsedTransaction *> &Transactionlist, TOFXLines &lines,
                           const QString & /*bankid*/, const QString & /*branchid*/,
                           const QString &intubid, bool DecimalComma, int AmountDecimals,
                           int SharesDecimals, const TWriteTick &tick,
                           TOFXWriteFindings *findings) {
  TWriteRun run(options, DecimalComma ? QLatin1Char(',') : QLatin1Char('.'));
  const QString amountFormat =
      TAmountHelper::PrepareAmountFormat(static_cast<quint8>(qBound(0, AmountDecimals, 255)));
  const QString sharesFormat =
      TAmountHelper::PrepareAmountFormat(static_cast<quint8>(qBound(0, SharesDecimals, 255)));
  if (options.DeterministicReference)
    run.References.Reserve(Transactionlist.size());
  TRecordText record;
  const std::vector<char> repeated = RepeatedReferences(run, Transactionlist);

  AddOFXHeader(options, lines, intubid);
  // Each statement goes into the message set of its own account kind, the
  // message sets in the order bank, credit card, investment: one pass over
  // the write order.
  const std::vector<TWriteItem> items = WriteOrder(Transactionlist);
  const qint64 total = Transactionlist.size();
  qint64 written = 0;
  bool canceled = false;
  TRecordBatch batch(run, Transactionlist, items, amountFormat);
  // An investment statement's cash moves wait here for the end of their
  // statement.
  TDeferredLines deferred;
  const TParsedAccount *setAccount = nullptr;
  TMessageSet set = TMessageSet::Bank;
  bool setOpen = false;
  const TParsedAccount *openAccount = nullptr;
  bool statementOpen = false;
  const auto closeStatement = [&] {
    deferred.FlushTo(lines);
    if (statementOpen)
      AccountFooter(options, run.Decimal, lines, openAccount, amountFormat);
    statementOpen = false;
  };
  // How many records ahead the reference book's slot is fetched.
  constexpr size_t kAhead = 8;
  for (size_t position = 0; position < items.size(); ++position) {
    if (tick && !tick(written, total)) {
      canceled = true;
      break;
    }
    const TWriteItem &item = items[position];
    if (setOpen && item.Set != set) {
      closeStatement();
      AddAccountTypeFooter(lines, setAccount);
      setOpen = false;
    }
    TParsedTransaction *T = Transactionlist.at(item.Index);
    const TParsedAccount *A = T->Account();
    if (statementOpen && item.NewStatement)
      closeStatement();
    if (!statementOpen) {
      if (!setOpen) {
        AddAccountTypeHeader(lines, A);
        setAccount = A;
        set = item.Set;
        setOpen = true;
      }
      AddAccountHeader(options, lines, A, amountFormat, sharesFormat);
      openAccount = A;
      statementOpen = true;
    }
    const TRecordFields *fields = batch.Fields(position);
    if (options.DeterministicReference)
      if (const TRecordFields *later = batch.Prepared(position + kAhead); later && later->Ready)
        run.References.Prefetch(later->KeyHash);
    TOFXLines &sink =
        item.Kind == atInvestment && (T->SplitParent() || !fields->Ready ||
                                      fields->Investment.Kind == TInvestmentKind::Cash)
            ? static_cast<TOFXLines &>(deferred)
            : lines;
    sink.BeginTransaction(T);
    WriteRecord(run, sink, T, amountFormat, sharesFormat, item.Kind, record, fields,
                repeated.empty() || !repeated[static_cast<size_t>(item.Index)]);
    ++written;
  }
  // The hook sees the end of the records too.
  if (!canceled && tick && !tick(written, total))
    canceled = true;
  if (!canceled) {
    closeStatement();
    if (setOpen)
      AddAccountTypeFooter(lines, setAccount);
  }
  if (!canceled) {
    WriteSecurityList(run, lines);
    AddOFXFooter(lines);
  }
  if (findings)
    *findings = std::move(run.Findings);
  return !canceled;
}

bool TOFXParser::WritesRecord(const TParsedTransaction *T) {
  if (!T)
    return false;
  if (T->Amount() != 0)
    return true;
  // Units bought, sold or moved without money (the cash went in a row of
  // its own) still change the holdings of an investment account.
  return T->Quantity() != 0 && !T->SplitParent() && AccountKind(T->Account()) == atInvestment &&
         ClassifyInvestmentRow(*T).Kind != TInvestmentKind::Cash;
}

void TOFXParser::AddOFXHeader(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                              const QString &INTUBID) {
  OFXLines.Add(QStringLiteral("OFXHEADER:100"));
  OFXLines.Add(QStringLiteral("DATA:OFXSGML"));
  OFXLines.Add(QStringLiteral("VERSION:102"));
  OFXLines.Add(QStringLiteral("SECURITY:NONE"));
  const QString &encoding = options.Encoding;
  if (encoding == QLatin1String("Japanese")) {
    OFXLines.Add(QStringLiteral("ENCODING:USASCII"));
    OFXLines.Add(QStringLiteral("CHARSET:932"));
  } else if (encoding == QLatin1String("Hebrew")) {
    OFXLines.Add(QStringLiteral("ENCODING:USASCII"));
    OFXLines.Add(QStringLiteral("CHARSET:1255"));
  } else if (encoding == QLatin1String("Unicode")) {
    OFXLines.Add(QStringLiteral("ENCODING:UTF-8"));
    OFXLines.Add(QStringLiteral("CHARSET:CSUNICODE"));
  } else {
    OFXLines.Add(QStringLiteral("ENCODING:USASCII"));
    OFXLines.Add(QStringLiteral("CHARSET:1252"));
  }
  OFXLines.Add(QStringLiteral("COMPRESSION:NONE"));
  OFXLines.Add(QStringLiteral("OLDFILEUID:NONE"));
  OFXLines.Add(QStringLiteral("NEWFILEUID:NONE"));
  OFXLines.Add(QString());
  OFXLines.Add(QStringLiteral("<OFX>"));
  OFXLines.Add(QStringLiteral("<SIGNONMSGSRSV1>"));
  OFXLines.Add(QStringLiteral("<SONRS>"));
  OFXLines.Add(QStringLiteral("<STATUS>"));
  AddOFXTag(OFXLines, QStringLiteral("<CODE>"), QStringLiteral("0"));
  AddOFXTag(OFXLines, QStringLiteral("<SEVERITY>"), QStringLiteral("INFO"));
  AddOFXTag(OFXLines, QStringLiteral("<MESSAGE>"), QStringLiteral("OK"));
  OFXLines.Add(QStringLiteral("</STATUS>"));
  AddOFXTag(OFXLines, QStringLiteral("<DTSERVER>"), OFXDateToStr(0, options.Clock));
  AddOFXTag(OFXLines, QStringLiteral("<LANGUAGE>"), QStringLiteral("ENG"));
  // Markup characters in a hand-typed or stored INTU.BID would break the
  // document; they are left out.
  QString bid = INTUBID;
  bid.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char('&'));
  AddOFXTag(OFXLines, QStringLiteral("<INTU.BID>"), bid);
  OFXLines.Add(QStringLiteral("</SONRS>"));
  OFXLines.Add(QStringLiteral("</SIGNONMSGSRSV1>"));
}

void TOFXParser::AddOFXFooter(TOFXLines &OFXLines) {
  OFXLines.Add(QStringLiteral("</OFX>"));
}

void TOFXParser::AddAccountTypeHeader(TOFXLines &OFXLines, const TParsedAccount *A) {
  OFXLines.Add(StartTag(ElementNames(A).MessageSet));
}

void TOFXParser::AddAccountTypeFooter(TOFXLines &OFXLines, const TParsedAccount *A) {
  OFXLines.Add(EndTag(ElementNames(A).MessageSet));
}

QString TOFXParser::GivenAccountNumber(const QString &text) {
  QString id;
  id.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == ' ' || u == '-')
      continue;
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
      return QString();
    id.append(c);
  }
  return id.size() <= kMaxAccountNumberLength ? id : QString();
}

QString TOFXParser::OFXAccountID(const TParsedAccount *A) {
  QString id = StatementAccountID(A);
  // One currency of an account whose statement rows come in several: the
  // number carries the currency code, or finance software would merge the
  // statements and sum two currencies.
  if (A && A->SeparateCurrency() && !A->Currency().isEmpty())
    id += QLatin1Char('-') + AsciiUpper(A->Currency());
  return id;
}

QString TOFXParser::StatementAccountID(const TParsedAccount *A) {
  QString id = A ? Trim(A->TargetAccountID()) : QString();
  // A number the user gave is written as given: letters kept, no zeros
  // put in front.
  if (const QString given = GivenAccountNumber(id); !given.isEmpty())
    return given;
  if (id.isEmpty()) {
    id = A ? A->AccountID() : QString();
    if (id.isEmpty())
      id = DefaultAccountIDValue();
    id = Trim(id);
  }
  id.remove(QLatin1Char('-'));
  id = CleanAccountID(id);
  if (id.isEmpty())
    id = QStringLiteral("1");
  if (id.size() < 6)
    id = QString(6 - id.size(), QLatin1Char('0')) + id;
  return id;
}

void TOFXParser::AddAccountHeader(const TOFXWriteOptions &o, TOFXLines &OFXLines,
                                  const TParsedAccount *A, const QString & /*AmountFormat*/,
                                  const QString & /*SharesFormat*/) {
  const quint8 kind = AccountKind(A);
  const TElementNames &names = ElementNames(MessageSetOf(kind));
  const TDateTime minDate = A ? A->MinDate() : 0;
  const TDateTime maxDate = A ? A->MaxDate() : 0;

  OFXLines.Add(StartTag(names.Response));
  AddOFXTag(OFXLines, QStringLiteral("<TRNUID>"), QStringLiteral("0"));
  OFXLines.Add(QStringLiteral("<STATUS>"));
  AddOFXTag(OFXLines, QStringLiteral("<CODE>"), QStringLiteral("0"));
  AddOFXTag(OFXLines, QStringLiteral("<SEVERITY>"), QStringLiteral("INFO"));
  AddOFXTag(OFXLines, QStringLiteral("<MESSAGE>"), QStringLiteral("OK"));
  OFXLines.Add(QStringLiteral("</STATUS>"));
  OFXLines.Add(StartTag(names.Statement));
  if (kind == atInvestment)
    AddOFXTag(OFXLines, QStringLiteral("<DTASOF>"), OFXDateToStr(maxDate, o.Clock));
  const QString currency =
      (A && !A->Currency().isEmpty() && !o.ForceCurrency) ? A->Currency() : o.DefaultCurrency;
  AddOFXTag(OFXLines, QStringLiteral("<CURDEF>"), AsciiUpper(currency));
  OFXLines.Add(StartTag(names.AccountBlock));
  if (kind == atInvestment) {
    AddOFXTag(OFXLines, QStringLiteral("<BROKERID>"), QStringLiteral("1"));
  } else if (kind != atCreditCard) {
    AddOFXTag(OFXLines, QStringLiteral("<BANKID>"), Trim(o.DefaultBankID));
    if (!o.BranchID.isEmpty())
      AddOFXTag(OFXLines, QStringLiteral("<BRANCHID>"), o.BranchID);
  }
  AddOFXTag(OFXLines, QStringLiteral("<ACCTID>"), OFXAccountID(A));
  if (kind != atInvestment && kind != atCreditCard) {
    QString type = QStringLiteral("CHECKING");
    if (kind == atCreditLine)
      type = QStringLiteral("CREDITLINE");
    else if (kind == atSaving)
      type = QStringLiteral("SAVINGS");
    AddOFXTag(OFXLines, QStringLiteral("<ACCTTYPE>"), type);
  }
  OFXLines.Add(EndTag(names.AccountBlock));
  OFXLines.Add(StartTag(names.TransactionList));
  AddOFXTag(OFXLines, QStringLiteral("<DTSTART>"), OFXDateToStr(minDate, o.Clock));
  AddOFXTag(OFXLines, QStringLiteral("<DTEND>"), OFXDateToStr(maxDate, o.Clock));
}

void TOFXParser::AddAccountFooter(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                                  const TParsedAccount *A, const QString &AmountFormat,
                                  const QString & /*SharesFormat*/) {
  AccountFooter(options, Regional().DecimalSeparator, OFXLines, A, AmountFormat);
}

void TOFXParser::AddOFXTag(TOFXLines &OFXLines, const QString &OFXTag, const QString &value,
                           bool CloseThisTag) {
  QString v = Trim(value);
  if (v.isEmpty())
    return;
  // A value never spans lines: a line break inside a memo would end the
  // element early and put the rest of the text where readers expect a tag.
  // (Looked for first, so that a value without one is not copied.)
  bool control = false;
  for (const QChar c : std::as_const(v))
    if (c.unicode() < 32) {
      control = true;
      break;
    }
  if (control)
    for (QChar &c : v)
      if (c.unicode() < 32)
        c = QLatin1Char(' ');
  // "&", "<" and ">" are written as entity references, so that the value
  // reads back as it is and cannot open markup.
  if (CountMarkupCharacters(reinterpret_cast<const char16_t *>(v.constData()), v.size()) > 0) {
    v.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    v.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    v.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  }
  QString line;
  line.reserve(OFXTag.size() + v.size() + (CloseThisTag ? OFXTag.size() + 1 : 0));
  line.append(OFXTag);
  line.append(v);
  if (CloseThisTag) {
    line.append(QLatin1String("</"));
    line.append(QStringView(OFXTag).mid(1));
  }
  OFXLines.Add(line);
}

void TOFXParser::AddTransaction(const TOFXWriteOptions &options, TOFXLines &OFXLines,
                                TParsedTransaction *T, const QString &AmountFormat,
                                const QString &SharesFormat) {
  if (!T)
    return;
  TWriteRun run(options, Regional().DecimalSeparator);
  TRecordText record;
  OFXLines.BeginTransaction(T);
  WriteRecord(run, OFXLines, T, AmountFormat, SharesFormat, AccountKind(T->Account()), record);
}

void TOFXParser::TransactionItemToOFX(TOFXLines &OFXLines, const QString &OFXType,
                                      const QString &OFXValue) {
  // AddOFXTag writes markup characters as entity references.
  AddOFXTag(OFXLines, OFXType, Trim(OFXValue), false);
}

// --- Texts and values ----------------------------------------------------------

QString TOFXParser::OFXDateToStr(TDateTime d, const TOFXClock &clock, const QString &ADateFormat) {
  QDate date;
  int msecs = 0;
  if (d == 0 || !SplitDateTime(d, &date, &msecs))
    LocalNow(clock, &date, &msecs);
  QString text;
  if (ADateFormat.isEmpty()) {
    text = StandardDateText(date, msecs);
  } else {
    text = QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs), Qt::UTC).toString(ADateFormat);
    if (text.isEmpty())
      text = Now(clock).toString(ADateFormat);
  }
  return text + QLatin1Char('[') + QString::number(UtcOffsetHours(clock)) + QLatin1Char(']');
}

QString TOFXParser::NormalizeASCII(const TOFXWriteOptions &options, const QString &s) {
  if (options.Encoding != QLatin1String("Western"))
    return s;
  return FoldToASCII(s);
}

QString TOFXParser::CleanAccountID(const QString &s) {
  QString r;
  r.reserve(s.size());
  for (const QChar c : s)
    if (c.unicode() >= '0' && c.unicode() <= '9')
      r.append(c);
  return r;
}

QString TOFXParser::FormatAmount(double value, const QString &AmountFormat) {
  return FormatAmount(value, AmountFormat, Regional().DecimalSeparator);
}

QString TOFXParser::FormatAmount(double value, const QString &AmountFormat,
                                 QChar decimalSeparator) {
  const int decimals = PatternDecimals(AmountFormat);
  if (!std::isfinite(value))
    value = 0;
  // Round the 15 significant digits of the value half away from zero, as a
  // decimal text, so that 1.005 gives 1.01 and 2.5 with no decimals gives 3.
  // std::to_chars gives the digits of printf's "%.14e", without its cost.
  // A value that is a whole number of units of its last decimal (as almost
  // every amount is) is that number written out: the double nearest to a
  // decimal of at most 15 significant digits rounds back to that decimal at
  // 15 digits, so the rounding below would give the same text.
  if (decimals >= 0 && decimals <= 9 && std::fabs(value) < 1e13) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = kScale[decimals];
    const long long units = std::llround(value * scale);
    const unsigned long long magnitude = units < 0 ? 0ull - static_cast<unsigned long long>(units)
                                                   : static_cast<unsigned long long>(units);
    if (magnitude < 1000000000000000ull && static_cast<double>(units) / scale == value) {
      char text[40];
      char *end = text + sizeof text;
      char *p = end;
      unsigned long long rest = magnitude;
      for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
      }
      const qsizetype fraction = decimals;
      do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest);
      const qsizetype whole = (end - p) - fraction;
      const bool minus = units != 0 && value < 0;
      QString result(whole + (minus ? 1 : 0) + (decimals > 0 ? 1 + fraction : 0),
                     Qt::Uninitialized);
      char16_t *out = reinterpret_cast<char16_t *>(result.data());
      if (minus)
        *out++ = u'-';
      for (qsizetype i = 0; i < whole; ++i)
        *out++ = static_cast<unsigned char>(p[i]);
      if (decimals > 0) {
        *out++ = decimalSeparator.unicode();
        for (qsizetype i = whole; i < whole + fraction; ++i)
          *out++ = static_cast<unsigned char>(p[i]);
      }
      return result;
    }
  }
  // The shortest text that reads back as the value is much cheaper to get;
  // when it has at most 15 significant digits it is those digits (padded
  // with zeros): the value lies within half a unit of its last binary place
  // of that text, far less than half a unit of the 15th decimal digit.
  char buf[40];
  std::string digits;
  int exponent = 0;
  const double magnitude = std::fabs(value);
  std::to_chars_result conv =
      std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific);
  *conv.ptr = '\0';
  const char *mark = static_cast<const char *>(std::memchr(buf, 'e', conv.ptr - buf));
  const qsizetype shortest = mark ? (mark - buf) - (mark - buf > 1 ? 1 : 0) : 0;
  if (mark && shortest <= 15) {
    digits.push_back(buf[0]);
    if (mark - buf > 1)
      digits.append(buf + 2, static_cast<size_t>(mark - buf - 2));
    digits.append(15 - digits.size(), '0');
    exponent = std::atoi(mark + 1);
  } else {
    conv = std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific, 14);
    *conv.ptr = '\0';
    digits.push_back(buf[0]);
    digits.append(buf + 2, 14);
    exponent = std::atoi(buf + 17);
  }
  int intDigits = exponent + 1; // digits before the decimal point
  int keep = intDigits + decimals;
  if (keep < 0) {
    digits.clear();
  } else {
    if (static_cast<size_t>(keep) < digits.size()) {
      const bool up = digits[static_cast<size_t>(keep)] >= '5';
      digits.resize(static_cast<size_t>(keep));
      if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
          char &d = digits[static_cast<size_t>(i)];
          if (d == '9') {
            d = '0';
          } else {
            d = static_cast<char>(d + 1);
            break;
          }
        }
        if (i < 0) {
          digits.insert(digits.begin(), '1');
          ++intDigits;
          ++keep;
        }
      }
    }
    if (digits.size() < static_cast<size_t>(keep))
      digits.append(static_cast<size_t>(keep) - digits.size(), '0');
  }
  // digits now holds `keep` digits: the integer part then `decimals` decimals,
  // with intDigits possibly <= 0 when the value is below 1.
  std::string_view intPart;
  // The decimals are fracZeros zeros, then fracDigits, cut or padded with
  // zeros to `decimals` digits.
  std::string_view fracDigits;
  size_t fracZeros = 0;
  if (intDigits > 0) {
    intPart = std::string_view(digits).substr(0, static_cast<size_t>(intDigits));
    fracDigits = std::string_view(digits).substr(intPart.size());
  } else {
    fracZeros = static_cast<size_t>(qMin(-intDigits, decimals));
    fracDigits = digits;
  }
  while (intPart.size() > 1 && intPart.front() == '0')
    intPart.remove_prefix(1);
  if (intPart.empty())
    intPart = "0";
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const bool minus = value < 0 && !zero;
  const size_t fraction = static_cast<size_t>(qMax(decimals, 0));
  QString text(
      static_cast<qsizetype>((minus ? 1 : 0) + intPart.size() + (decimals > 0 ? 1 + fraction : 0)),
      Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(text.data());
  if (minus)
    *out++ = u'-';
  for (const char c : intPart)
    *out++ = static_cast<char16_t>(c);
  if (decimals > 0) {
    *out++ = decimalSeparator.unicode();
    size_t k = 0;
    for (; k < fracZeros && k < fraction; ++k)
      *out++ = u'0';
    for (size_t j = 0; j < fracDigits.size() && k < fraction; ++j, ++k)
      *out++ = static_cast<char16_t>(fracDigits[j]);
    for (; k < fraction; ++k)
      *out++ = u'0';
  }
  return text;
}

// --- Lists for the user interface ------------------------------------------------

void TOFXParser::FillQFXVersions(QStringList &list) {
  list.clear();
  list << QStringLiteral("Quicken 2018+") << QStringLiteral("Quicken 2017")
       << QStringLiteral("Quicken 2016") << QStringLiteral("YNAB")
       << QStringLiteral("As regular QFX");
}

void TOFXParser::FillAccountTypes(QStringList &items) {
  items.clear();
  items << QStringLiteral("CHECKING") << QStringLiteral("SAVINGS") << QStringLiteral("CREDITCARD")
        << QStringLiteral("CREDITLINE") << QStringLiteral("INVESTMENT");
}

QString TOFXParser::OFXAccountType(const QString &RawAccountType) {
  return OFXAccountTypeOfKind(TParsedAccount::GetAccountType(RawAccountType));
}

QString TOFXParser::OFXAccountTypeOfKind(quint8 kind) {
  switch (kind) {
  case atCreditCard:
    return QStringLiteral("CREDITCARD");
  case atInvestment:
    return QStringLiteral("INVESTMENT");
  case atCreditLine:
    return QStringLiteral("CREDITLINE");
  case atSaving:
    return QStringLiteral("SAVINGS");
  default:
    return QStringLiteral("CHECKING");
  }
}

// --- Options ---------------------------------------------------------------------

namespace {
// A whole number greater than 0 that fits in 64 bits, written with digits only.
bool IsPositiveWholeNumber(const QString &s) {
  if (s.isEmpty())
    return false;
  for (const QChar c : s)
    if (c.unicode() < '0' || c.unicode() > '9')
      return false;
  bool ok = false;
  const qint64 v = s.toLongLong(&ok);
  return ok && v > 0;
}
} // namespace

void TOFXWriteOptions::SetBalance(double value) {
  Balance = value;
  BalanceGiven = value != 0;
}

void TOFXWriteOptions::SetForceCurrency(bool force, const QString &currency) {
  ForceCurrency = force;
  DefaultCurrency = currency;
}

void TOFXWriteOptions::SetDefaultBankID(const QString &s) {
  const QString t = Trim(s);
  if (t.isEmpty())
    DefaultBankID = DefaultBankIDValue();
  else if (IsPositiveWholeNumber(t))
    DefaultBankID = t;
}

void TOFXWriteOptions::SetBranchID(const QString &s) {
  const QString t = Trim(s);
  if (t.isEmpty())
    BranchID.clear();
  else if (IsPositiveWholeNumber(t))
    BranchID = t;
}

int TOFXWriteOptions::PayeeLengthLimit() const {
  switch (QFXVersion) {
  case kQuicken2018:
  case kQuicken2017:
  case kQuicken2016:
    return 60;
  case kYNAB:
    return 255;
  case kRegularQFX:
  default:
    return 32;
  }
}

QString TOFXParser::GetDefaultAccountID() {
  return DefaultAccountIDValue();
}

QString TOFXParser::GetDefaultAccountType() {
  return DefaultAccountTypeValue();
}

quint64 TOFXParser::GetReferenceCounter() {
  return gReferenceCounter.load();
}

// --- Clock -------------------------------------------------------------------------

QDateTime TOFXParser::Now(const TOFXClock &clock) {
  QDate date;
  int msecs = 0;
  LocalNow(clock, &date, &msecs);
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

int TOFXParser::UtcOffsetHours(const TOFXClock &clock) {
  int seconds = 0;
  if (clock.UtcOffsetSeconds) {
    seconds = clock.UtcOffsetSeconds();
  } else {
    // The C library reads the zone once; localtime_r does not look at the
    // zone files again, so this is cheap enough for every date element.
    // (Immutable after start-up.)
    static const bool zoneRead = [] {
      tzset();
      return true;
    }();
    (void)zoneRead;
    // The offset of the last second asked for is kept: one per date element
    // of a large file is no longer a time-zone lookup each. A cache keyed by
    // the second, one per thread so that writes on two threads share nothing.
    struct TOffset {
      time_t Second = 0;
      bool Valid = false;
      int Offset = 0;
    };
    thread_local TOffset cached;
    const time_t now = time(nullptr);
    if (!cached.Valid || cached.Second != now) {
      struct tm local {};
      cached.Offset = localtime_r(&now, &local) ? static_cast<int>(local.tm_gmtoff) : 0;
      cached.Second = now;
      cached.Valid = true;
    }
    seconds = cached.Offset;
  }
  const int hours = seconds / 3600;
  return hours > 12 ? 12 : hours;
}
