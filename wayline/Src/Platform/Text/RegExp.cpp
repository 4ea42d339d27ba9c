/*
 * Wraps PCRE for searching, capturing and replacing in a subject text. InitLibrary comes before
 * the first object; Compile then turns the pattern, options and limits into the state that Execute
 * runs with, so later changes to them wait for the next Compile. Match, FindAndConsume and Replace
 * work on a view into m_subject, which SetText resets and FindAndConsume shortens from the front.
 * Captured groups go to the targets registered through AddArg.
 */
#include "Platform/Text/RegExp.h"

#include <pcre.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

tq7PAString* g_pEmptyError = nullptr;

void* PcreAlloc(size_t size) {
  if (size > 0xFFFFFFFFu) return nullptr;
  return TQ7Alloc(static_cast<uint32>(size));
}
void PcreFree(void* block) {
  if (block) TQ7Free(block);
}

// The group is copied because strtod needs a terminating 0, which the subject does not have at the
// group's end. The number must fill the whole group: "1.5x" fails, as do an unset group and one
// longer than 199 characters.
bool ParseDouble(void* target, const char* text, int32 length) {
  if (!text || length < 1 || length > 199) return false;
  char buf[200];
  memcpy(buf, text, static_cast<size_t>(length));
  buf[length] = 0;
  char* end = nullptr;
  int saved = errno;
  errno = 0;
  double v = strtod(buf, &end);
  bool ok = errno == 0 && end == buf + length;
  errno = saved;
  if (!ok) return false;
  if (target) *static_cast<double*>(target) = v;
  return true;
}

bool ParseString(void* target, const char* text, int32 length) {
  if (!target) return true;
  tq7PAString* s = static_cast<tq7PAString*>(target);
  if (!text || length <= 0) return s->Assign(nullptr) != 0;
  return s->AssignN(text, static_cast<uint32>(length)) != 0;
}

}  // namespace

bool tq7PRegExp::InitLibrary() {
  pcre_malloc = PcreAlloc;
  pcre_free = PcreFree;
  pcre_stack_malloc = PcreAlloc;
  pcre_stack_free = PcreFree;
  if (!g_pEmptyError) g_pEmptyError = new tq7PAString();
  return g_pEmptyError != nullptr;
}

// Objects have to be destroyed before this. They may share g_pEmptyError, and FreeCompiled
// recognises the shared string only by comparing pointers; afterwards it would delete that string
// a second time.
void tq7PRegExp::ShutdownLibrary() {
  delete g_pEmptyError;
  g_pEmptyError = nullptr;
}

tq7PRegExp::tq7PRegExp() : m_pError(g_pEmptyError), m_pView(nullptr) { m_pView = m_subject.GetString(); }

tq7PRegExp::~tq7PRegExp() {
  ClearArgs();
  FreeCompiled();
}

tq7PRegExp* tq7PRegExp::Create() { return new tq7PRegExp(); }

void tq7PRegExp::Destroy(tq7PRegExp* re) { delete re; }

void tq7PRegExp::SetUTF8(bool on) {
  if (on)
    m_options |= kUTF8Option;
  else
    m_options &= ~kUTF8Option;
}

void tq7PRegExp::FreeCompiled() {
  if (m_pPartial) pcre_free(m_pPartial);
  if (m_pFull) pcre_free(m_pFull);
  m_pPartial = m_pFull = nullptr;
  if (m_pError && m_pError != g_pEmptyError) delete m_pError;
  m_pError = g_pEmptyError;
}

int32 tq7PRegExp::Compile() {
  FreeCompiled();
  m_compiledPattern = m_pattern;
  m_matchLimit = m_userMatchLimit;
  m_recursionLimit = m_userRecursionLimit;
  m_compileOptions = m_options;
  const char* message = nullptr;
  int offset = 0;
  m_pPartial = pcre_compile(m_pattern.GetString(), m_compileOptions, &message, &offset, nullptr);
  if (!m_pPartial && m_pError == g_pEmptyError) {
    m_pError = new tq7PAString(message ? message : "");
  }
  // The group ties the end anchor to the whole pattern: "a|b" becomes "(?:a|b)\z", while "a|b\z"
  // would bind only b.
  tq7PAString anchored("(?:");
  anchored.Append(m_pattern.GetString());
  anchored.Append(")\\z");
  m_pFull = pcre_compile(anchored.GetString(), m_compileOptions, &message, &offset, nullptr);
  if (!m_pFull && m_pError == g_pEmptyError) {
    m_pError = new tq7PAString(message ? message : "");
  }
  return m_pPartial && m_pFull && (m_pError == g_pEmptyError || m_pError == nullptr) ? 1 : 0;
}

void tq7PRegExp::SetText(const tq7PAString& text) {
  m_subject = text;
  m_pView = m_subject.GetString();
  m_viewLength = m_subject.GetLength();
  m_emptyAtEnd = false;
}

int32 tq7PRegExp::AddArg(void* target, bool (*parse)(void*, const char*, int32)) {
  if (m_argCount >= kMaxArgs) return 0;
  void* raw = TQ7Alloc(sizeof(Arg));
  if (!raw) return 0;
  m_args[m_argCount++] = new (raw) Arg{target, parse};
  return 1;
}

int32 tq7PRegExp::AddDoubleArg(double* target) { return AddArg(target, ParseDouble); }
int32 tq7PRegExp::AddStringArg(tq7PAString* target) { return AddArg(target, ParseString); }

void tq7PRegExp::ClearArgs() {
  for (uint32 i = 0; i < m_argCount; ++i) {
    TQ7Free(m_args[i]);
    m_args[i] = nullptr;
  }
  m_argCount = 0;
}

// The subject and the view into it are left alone, so only the pattern side has to be set up
// again.
void tq7PRegExp::Reset() {
  FreeCompiled();
  m_userMatchLimit = m_userRecursionLimit = m_options = 0;
  m_matchLimit = m_recursionLimit = m_compileOptions = 0;
  m_pattern.Empty();
  m_rewrite.Empty();
  ClearArgs();
}

// Without a compiled pattern the result is -1, which callers treat like no match. A limit of 0
// leaves PCRE's own default in force.
int32 tq7PRegExp::Execute(bool anchored, int32 start, int32* ovector) const {
  real_pcre* re = m_pPartial;
  if (!re) return -1;
  pcre_extra extra;
  memset(&extra, 0, sizeof(extra));
  if (m_matchLimit >= 1) {
    extra.flags |= PCRE_EXTRA_MATCH_LIMIT;
    extra.match_limit = static_cast<unsigned long>(m_matchLimit);
  }
  if (m_recursionLimit >= 1) {
    extra.flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra.match_limit_recursion = static_cast<unsigned long>(m_recursionLimit);
  }
  return pcre_exec(re, extra.flags ? &extra : nullptr, m_pView, static_cast<int>(m_viewLength),
                   start, anchored ? PCRE_ANCHORED : 0, ovector, kOutVectorSize);
}

// Returns 2 for an empty match at the start of the view, 1 for any other match and 0 for failure.
// If a later group fails to parse, the targets before it have already been written.
int32 tq7PRegExp::Match(int32& consumed) {
  int32 ovector[kOutVectorSize];
  int32 rc = Execute(false, 0, ovector);
  if (rc < 0) return 0;
  if (m_argCount > 0) {
    int groups = 0;
    if (pcre_fullinfo(m_pPartial, nullptr, PCRE_INFO_CAPTURECOUNT, &groups) != 0) return 0;
    if (static_cast<uint32>(groups) < m_argCount) return 0;
    for (uint32 i = 0; i < m_argCount; ++i) {
      int32 s = ovector[2 * (i + 1)];
      int32 e = ovector[2 * (i + 1) + 1];
      // A group can be unset in two ways: "(a)|(b)" on "b" gives rc 3 with offset -1 for group 1,
      // and on "a" gives rc 2, so group 2 lies beyond the count. An rc of 0 means that ovector was
      // too small for the groups.
      bool present = static_cast<int32>(i + 1) < (rc == 0 ? kMaxArgs + 1 : rc) && s >= 0;
      const char* text = present ? m_pView + s : nullptr;
      if (!m_args[i]->parse(m_args[i]->target, text, present ? e - s : -1)) return 0;
    }
  }
  consumed = ovector[1];
  return ovector[0] == ovector[1] && ovector[0] == 0 ? 2 : 1;
}

int32 tq7PRegExp::PartialMatch() {
  int32 consumed = 0;
  return Match(consumed) ? 1 : 0;
}

int32 tq7PRegExp::FindAndConsume() {
  if (m_emptyAtEnd) return 0;
  int32 consumed = 0;
  int32 r = Match(consumed);
  if (!r) return 0;
  if (consumed == 0) {
    // An empty match at the start of the view: step over one character so
    // that a loop over FindAndConsume always ends.
    if (m_viewLength == 0) {
      // One empty match is allowed at the very end. With "x*" on "ab", calls succeed before a,
      // before b and at the end, and the fourth returns 0.
      m_emptyAtEnd = true;
    } else {
      consumed = NextCharLength(m_pView, m_pView + m_viewLength);
    }
  }
  m_pView += consumed;
  m_viewLength -= static_cast<uint32>(consumed);
  return 1;
}

int32 tq7PRegExp::NextCharLength(const char* p, const char* end) const {
  if (p >= end) return 0;
  int32 n = 1;
  if (m_compileOptions & kUTF8Option) {
    while (p + n < end && (static_cast<uint8>(p[n]) & 0xC0) == 0x80) ++n;
  }
  if (p[0] == '\r' && p + 1 < end && p[1] == '\n') {
    int nl = 0;
    pcre_config(PCRE_CONFIG_NEWLINE, &nl);
    // 3338 is CR and LF as 13 * 256 + 10; -1 and -2 are PCRE's settings for any newline and for
    // any of CR, LF or CRLF. Under these the pair is stepped over as one.
    if (nl == 3338 || nl == -1 || nl == -2) n = 2;
  }
  return n;
}

bool tq7PRegExp::AppendRewrite(tq7PAString& out, const char* subject, const int32* ovector,
                               int32 groups) const {
  const char* r = m_rewrite.GetString();
  for (; *r; ++r) {
    if (*r != '\\') {
      out.AppendChar(*r);
      continue;
    }
    char c = r[1];
    if (c >= '0' && c <= '9') {
      int32 d = c - '0';
      if (d >= groups) return false;
      int32 s = ovector[2 * d], e = ovector[2 * d + 1];
      if (s >= 0 && e > s) out.AppendN(subject + s, static_cast<uint32>(e - s));
      ++r;
    } else if (c == '\\') {
      out.AppendChar('\\');
      ++r;
    } else {
      return false;
    }
  }
  return true;
}

// Searches by offset within one view, so lookbehind still sees text that was already replaced. An
// empty match right where the last one ended is passed over by copying one character: "a*" with
// rewrite "x" turns "baac" into "xbxcx". Without a match the output is empty, not a copy of the
// subject.
int32 tq7PRegExp::Replace() {
  if (!m_pOutput) return 0;
  tq7PAString& out = *m_pOutput;
  out.Empty();
  if (!m_pPartial) return 0;
  const char* text = m_pView;
  const int32 length = static_cast<int32>(m_viewLength);
  int32 p = 0;
  int32 previousEnd = -1;  // no match yet
  uint32 count = 0;
  int32 ovector[kOutVectorSize];
  while (p <= length) {
    int32 rc = Execute(false, p, ovector);
    if (rc < 0) break;
    int32 groups = rc == 0 ? kMaxArgs + 1 : rc;
    if (ovector[0] == ovector[1] && ovector[0] == previousEnd) {
      if (p >= length) break;
      int32 n = NextCharLength(text + p, text + length);
      out.AppendN(text + p, static_cast<uint32>(n));
      p += n;
      continue;
    }
    if (ovector[0] > p) out.AppendN(text + p, static_cast<uint32>(ovector[0] - p));
    AppendRewrite(out, text, ovector, groups);
    ++count;
    p = previousEnd = ovector[1];
  }
  if (count == 0) {
    out.Empty();
    return 0;
  }
  if (p < length) out.AppendN(text + p, static_cast<uint32>(length - p));
  return 1;
}
