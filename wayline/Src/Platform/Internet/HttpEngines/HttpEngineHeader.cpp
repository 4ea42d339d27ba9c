#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const kKnownNames[] = {
    "X-TQ7-UP-ELAP_MS", "X-TQ7-ELAP_MS",  "X-TQ7-FINAL-SIZE", "X-TQ7-FILENAME",  "X-TQ7-UNCOMPRESSED-SIZE",
    "X-TQ7-OFFSET",     "X-TQ7-SESSION",  "X-TQ7-ENCODING",   "X-TQ7-LIFE-TIME", "CONTENT-LENGTH",
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The trimmed text of [begin, end).
tq7PAString Trimmed(const char* begin, const char* end) {
  while (begin < end && IsSpace(*begin)) ++begin;
  while (end > begin && IsSpace(end[-1])) --end;
  return tq7PAString(begin, static_cast<uint32>(end - begin));
}

tq7PAString Upper(const tq7PAString& s) {
  tq7PAString u(s);
  char* p = u.GetBuffer();
  for (; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return u;
}

}  // namespace

bool tq7PAStringLess::operator()(const tq7PAString& a, const tq7PAString& b) const {
  return strcmp(a.GetString(), b.GetString()) < 0;
}

HttpEngineHeader::HttpEngineHeader(const tq7PAString& text, int mode) : m_status(0) {
  ResetMap();
  if (!text.IsEmpty()) {
    m_raw = text;
    Parse(text, mode, 1);
  }
}

namespace {

bool IsKnownName(const tq7PAString& name) {
  for (const char* known : kKnownNames)
    if (strcmp(name.GetString(), known) == 0) return true;
  return false;
}

}  // namespace

// The known names with empty values and nothing else. Entries of known names
// are kept with their values emptied, so a header parsed again and again does
// not build them anew.
void HttpEngineHeader::ResetMap() {
  uint32 kept = 0;
  for (auto it = m_values.begin(); it != m_values.end();) {
    auto next = it;
    ++next;
    if (IsKnownName(it->first)) {
      it->second.Empty();
      ++kept;
    } else {
      m_values.erase(it);
    }
    it = next;
  }
  if (kept == sizeof kKnownNames / sizeof kKnownNames[0]) return;
  for (const char* name : kKnownNames) m_values.insert(tq7PAString(name), tq7PAString());
}

void HttpEngineHeader::Clear() {
  ResetMap();
  m_raw.Empty();
}

void HttpEngineHeader::SetText(const tq7PAString& text) {
  m_raw = text;
  Parse(text, 0, 0);
}

int HttpEngineHeader::Parse(const tq7PAString& text, int mode, int reset) {
  if (reset == 1) ResetMap();
  const char* s = text.GetString();
  const char* blockEnd = strstr(s, "\r\n\r\n");
  if (!blockEnd || strlen(s) < 4) return 0;
  if (strcmp(Upper(tq7PAString(s, 4)).GetString(), "HTTP") != 0) return 0;
  const char* lineEnd = strstr(s, "\r\n");
  const char* sp1 = static_cast<const char*>(memchr(s, ' ', static_cast<size_t>(lineEnd - s)));
  m_status = 0;
  m_statusText.Empty();
  if (sp1) {
    const char* sp2 = static_cast<const char*>(memchr(sp1 + 1, ' ', static_cast<size_t>(lineEnd - sp1 - 1)));
    const char* codeEnd = sp2 ? sp2 : lineEnd;
    m_status = atoi(tq7PAString(sp1 + 1, static_cast<uint32>(codeEnd - sp1 - 1)).GetString());
    if (sp2) m_statusText = Trimmed(sp2 + 1, lineEnd);
  }
  for (const char* line = lineEnd + 2; line < blockEnd + 2;) {
    const char* next = strstr(line, "\r\n");
    if (!next) break;
    const char* colon = static_cast<const char*>(memchr(line, ':', static_cast<size_t>(next - line)));
    if (colon) {
      tq7PAString name = Upper(Trimmed(line, colon));
      tq7PAString value = Trimmed(colon + 1, next);
      if (tq7PAString* held = m_values.lookup(name)) {
        *held = value;
      } else if (mode != 1) {
        m_values.insert(name, value);
      }
    }
    line = next + 2;
  }
  return 1;
}

tq7PAString HttpEngineHeader::GetValue(const tq7PAString& name) const {
  auto& values = const_cast<tq7std::map<tq7PAString, tq7PAString, tq7PAStringLess>&>(m_values);
  tq7PAString* held = values.lookup(Upper(name));
  return held ? *held : tq7PAString();
}

int64 HttpEngineHeader::Number(const char* name) const {
  tq7PAString v = GetValue(name);
  return v.IsEmpty() ? 0 : strtoll(v.GetString(), nullptr, 10);
}

int64 HttpEngineHeader::GetContentSize() const {
  int64 final = Number("X-TQ7-FINAL-SIZE");
  if (final != 0) return final - GetOffset();
  return Number("CONTENT-LENGTH");
}

int64 HttpEngineHeader::GetUncompressedSize() const {
  tq7PAString v = GetValue("X-TQ7-UNCOMPRESSED-SIZE");
  return v.IsEmpty() ? GetContentSize() : strtoll(v.GetString(), nullptr, 10);
}

tq7PAString HttpEngineHeader::GetName(uint32 i) const {
  uint32 n = 0;
  for (auto it = m_values.begin(); it != m_values.end(); ++it, ++n)
    if (n == i) return it->first;
  return tq7PAString();
}

tq7PAString HttpEngineHeader::GetValueAt(uint32 i) const {
  uint32 n = 0;
  for (auto it = m_values.begin(); it != m_values.end(); ++it, ++n)
    if (n == i) return it->second;
  return tq7PAString();
}
