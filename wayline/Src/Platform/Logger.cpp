/*
 * Turns a printf-style message into separate trimmed lines and sends them to the Android log and,
 * when one is attached, to a hook. A record's Write passes its arguments on to Log, while WriteW
 * formats wide text first, narrows it and then joins the same path. Log filters by level, then
 * formats and splits the text under the lock. The hook also supplies the minimum level, so without
 * one nothing is filtered.
 */
#include "Platform/Logger.h"

#include <android/log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"

namespace {

// Indexed by the TQ7_LOG_ values, so the order must match that enum: 0 gives V, 6 gives F.
const char kLevelLetters[] = "VDPIWEF";
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A formatted text on the stack, or on the C heap when it is long. The
// logger never allocates from the engine memory manager, which logs its own
// failures through it.
// The engine's formats name 64- and 32-bit sizes as "I64" and "I32"
// ("%I64u"); the C library knows them as "ll" and no size. A format that
// does not fit the buffer is used as it is.
const char* HostFormat(const char* format, char* out, size_t size) {
  // Without a percent sign there is nothing to translate, and null goes back as null.
  if (!format || !std::strstr(format, "%")) return format;
  size_t o = 0;
  for (const char* p = format; *p; ++p) {
    // Keeps room for this character, a following "ll" and the final zero.
    if (o + 3 >= size) return format;
    out[o++] = *p;
    if (*p != '%') continue;
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0123456789.*", *q)) ++q;
    // For "%08I64u" the flags "08" are copied, "ll" is added and p ends on the 4, so the loop goes
    // on at u and yields "%08llu". With I32 no size is written: "%I32u" becomes "%u".
    if (q[0] == 'I' && ((q[1] == '6' && q[2] == '4') || (q[1] == '3' && q[2] == '2'))) {
      for (const char* c = p + 1; c < q; ++c) {
        if (o + 3 >= size) return format;
        out[o++] = *c;
      }
      if (q[1] == '6') {
        out[o++] = 'l';
        out[o++] = 'l';
      }
      p = q + 2;
    } else if (*q == '%') {
      out[o++] = '%';
      p = q;
    }
  }
  out[o] = 0;
  return out;
}

// m_text points either into the object itself or at a malloc block it owns, which is why copying
// is deleted.
class TextBuffer {
 public:
  TextBuffer() : m_text(m_small), m_length(0) { m_small[0] = 0; }
  ~TextBuffer() {
    if (m_text != m_small) std::free(m_text);
  }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  void Format(const char* format, va_list args) __attribute__((format(printf, 2, 0))) {
    va_list copy;
    // The first pass uses up the copy, leaving args unread for the second pass into the heap
    // block.
    va_copy(copy, args);
    int needed = std::vsnprintf(m_small, sizeof m_small, format, copy);
    va_end(copy);
    if (needed < 0) {
      m_small[0] = 0;
      m_length = 0;
      return;
    }
    // vsnprintf returns the full length even when it cuts the text, so a result of 1024 or more
    // means that m_small was too short.
    m_length = size_t(needed);
    if (m_length < sizeof m_small) return;
    char* big = static_cast<char*>(std::malloc(m_length + 1));
    if (!big) {
      m_length = sizeof m_small - 1;  // keep what fitted
      return;
    }
    std::vsnprintf(big, m_length + 1, format, args);
    m_text = big;
  }
  char* Text() { return m_text; }
  size_t Length() const { return m_length; }

 private:
  char m_small[1024];
  char* m_text;
  size_t m_length;
};

void LocalNow(TQ7SystemTime& st) {
  tq7PTime now;
  now.SetNowLocal();
  now.ToSystemTime(st);
}

}  // namespace

tq7PLogger::tq7PLogger() : m_pHook(nullptr) {}

tq7PLogger::~tq7PLogger() {
  if (m_pHook) {
    char closing[79];
    std::memset(closing, '+', 78);
    closing[78] = 0;
    m_pHook->Write(TQ7_LOG_INFO, closing, 78);
    delete m_pHook;
    m_pHook = nullptr;
  }
}

// Returns 0 as soon as a part does not fit, so a cut banner is never reported as usable. Without a
// platform the version row is left out.
int32 tq7PLogger::FormatBanner(char* out, uint32 size) {
  TQ7SystemTime st;
  LocalNow(st);
  int16 offset = tq7PTime::GetUTCOffsetMinutes();
  // The sign is split off so that hours and minutes both print as positive: -210 gives '-', 210 /
  // 60 = 3 and 210 % 60 = 30, shown as UTC-03:30.
  char sign = offset >= 0 ? '+' : '-';
  int magnitude = offset >= 0 ? offset : -offset;
  int n = std::snprintf(
      out, size,
      "##############################################################################\n"
      "##################              Tarsel log              ####################\n"
      "################## Date %04d-%02d-%02d %02d:%02d:%02d.%03d UTC%c%02d:%02d ####################\n",
      st.year, st.month, st.day, st.hour, st.minute, st.second, st.millisecond, sign, magnitude / 60,
      magnitude % 60);
  if (n < 0 || uint32(n) >= size) return 0;
  tq7Platform* platform = tq7Platform::Get();
  if (platform) {
    const TVersionInfo& v = platform->GetVersionInfo();
    int m = std::snprintf(out + n, size - uint32(n),
                          "################## Engine version %02d.%02d.%02d.%02d.%7s.%d   ####################\n",
                          v.GetMajor(), v.GetMinor(), v.GetBuild(), v.GetRevision(), v.GetBuildTag(),
                          v.GetBuildKind());
    if (m < 0 || uint32(n + m) >= size) return 0;
    n += m;
  }
  int m = std::snprintf(out + n, size - uint32(n),
                        "##############################################################################\n\n");
  if (m < 0 || uint32(n + m) >= size) return 0;
  return n + m;
}

void tq7PLogger::SetHook(tq7PLogInterface* hook) {
  // Held until the banner is written, so no line from Log can reach the new hook ahead of it.
  tq7PAutoLock lock(m_lock);
  m_pHook = hook;
  if (hook) {
    char banner[512];
    int32 n = FormatBanner(banner, sizeof banner);
    if (n > 0) hook->Write(TQ7_LOG_INFO, banner, uint32(n));
  }
}

bool tq7PLogger::IsSuppressed(int32 level) {
  tq7PLogInterface* hook = m_pHook;
  // A minimum of 4 suppresses level 3 and lets 4 through.
  return hook && hook->GetMinLevel() > level;
}

void tq7PLogger::Log(int32 level, const char* function, const char* file, int32 line,
                     const char* tag, const char* format, va_list args) {
  // Suppression comes from the hook but also keeps the text out of the Android log.
  if (IsSuppressed(level)) return;
  tq7PAutoLock lock(m_lock);

  TextBuffer message;
  char hostFormat[512];
  message.Format(HostFormat(format, hostFormat, sizeof hostFormat), args);

  // The time, level and place around each line are for the hook only: the
  // Android log gets the bare text.
  char prefix[128];
  int prefixLen = 0;
  char suffix[512];
  int suffixLen = 0;
  if (m_pHook) {
    TQ7SystemTime st;
    LocalNow(st);
    // A level outside 0 to 6 is still logged, marked '?'.
    char letter = (level >= 0 && level <= 6) ? kLevelLetters[level] : '?';
    int month = (st.month >= 1 && st.month <= 12) ? st.month - 1 : 0;
    prefixLen = std::snprintf(prefix, sizeof prefix, "%c/%s %s %02d %02d:%02d:%02d.%03d ", letter,
                              tag ? tag : "", kMonths[month], st.day, st.hour, st.minute, st.second,
                              st.millisecond);
    if (prefixLen < 0) prefixLen = 0;
    // snprintf reports the length it wanted, not what it stored; the memcpy below needs the stored
    // length.
    if (size_t(prefixLen) >= sizeof prefix) prefixLen = sizeof prefix - 1;
    if (file && line != 0) {
      suffixLen = std::snprintf(suffix, sizeof suffix, " [%s:%d %s]", file, int(line), function ? function : "");
      if (suffixLen < 0) suffixLen = 0;
      if (size_t(suffixLen) >= sizeof suffix) suffixLen = sizeof suffix - 1;
    }
  }
  suffix[suffixLen] = 0;

  char* text = message.Text();
  size_t length = message.Length();
  size_t pos = 0;
  // Each line is trimmed and sent by itself. "load \n\n  done" gives "load" and "done": the empty
  // line has end == pos and is skipped. A line of blanks only is still sent, as empty text.
  while (pos < length) {
    size_t end = pos;
    while (end < length && text[end] != '\n') ++end;
    size_t b = pos, e = end;
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    if (end > pos) {
      // Ending the line in place saves a copy. On the last line e can equal length, where the
      // text's own zero already stands.
      char saved = text[e];
      text[e] = 0;
      // The line as it stands: not through a format, which would measure
      // and copy it twice more.
      __android_log_write(ANDROID_LOG_INFO, "TQ7Log", text + b);
      text[e] = saved;
      if (m_pHook) {
        size_t pieceLen = e - b;
        // Prefix and suffix are repeated around every line, so all lines of one message carry the
        // same time.
        size_t total = size_t(prefixLen) + pieceLen + size_t(suffixLen);
        char small[1024];
        char* full = total < sizeof small ? small : static_cast<char*>(std::malloc(total + 1));
        // If malloc fails only the hook misses this line; the Android log already has it.
        if (full) {
          std::memcpy(full, prefix, size_t(prefixLen));
          std::memcpy(full + prefixLen, text + b, pieceLen);
          std::memcpy(full + prefixLen + pieceLen, suffix, size_t(suffixLen));
          full[total] = 0;
          // The text lives only for the duration of this call, so a hook that keeps it must copy
          // it. The length excludes the zero.
          m_pHook->Write(level, full, uint32(total));
          if (full != small) std::free(full);
        }
      }
    }
    pos = end + 1;
  }
}

// Returns 0 only when there is no platform or logger; 1 means the message was handed to Log, which
// may still filter it.
int32 tq7PLogRecord::Write(const char* format, ...) {
  tq7Platform* platform = tq7Platform::Get();
  if (!platform || !platform->GetLogger()) return 0;
  va_list args;
  va_start(args, format);
  platform->GetLogger()->Log(level, function, file, line, tag, format, args);
  va_end(args);
  return 1;
}

namespace {
void LogText(const tq7PLogRecord& r, const char* text, ...) __attribute__((format(printf, 2, 3)));
// Builds the va_list that Log needs. The caller must already have checked that platform and logger
// exist.
void LogText(const tq7PLogRecord& r, const char* text, ...) {
  va_list args;
  va_start(args, text);
  tq7Platform::Get()->GetLogger()->Log(r.level, r.function, r.file, r.line, r.tag, text, args);
  va_end(args);
}
}  // namespace

int32 tq7PLogRecord::WriteW(const wchar* format, ...) {
  tq7Platform* platform = tq7Platform::Get();
  if (!platform || !platform->GetLogger() || !format) return 0;
  if (platform->GetLogger()->IsSuppressed(level)) return 0;
  va_list args;
  va_start(args, format);
  wchar small[512];
  // The estimate picks the target: below 512 units the stack array, otherwise a string on the
  // heap.
  uint32 estimate = TQ7EstimateFormatW(format, args);
  tq7PWString big;
  const wchar* text = small;
  if (estimate < 512) {
    int32 n = TQ7VSNPrintfW(small, 511, format, args);
    small[n] = 0;
  } else {
    big.FormatV(format, args);
    text = big.GetString();
  }
  va_end(args);
  tq7PAString narrow(text);
  // Passed as an argument, not as the format, so a percent sign in the finished text is not read
  // as a conversion.
  LogText(*this, "%s", narrow.GetString());
  return 1;
}
