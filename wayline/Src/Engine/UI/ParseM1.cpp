/*
 * Splits a writable text into tokens and pairs them up as key and value. ParseM1 pulls tokens from
 * a CM1Tokenizer and judges each by the delimiter that stood before it, so a misplaced field or an
 * observer answering 0 ends the run with 0.
 */
#include "Engine/UI/ParseM1.h"

#include "Platform/System.h"

CM1Tokenizer::CM1Tokenizer(char* text, char lineDelimiter, char fieldDelimiter)
    : m_pText(text), m_delimiters{lineDelimiter, fieldDelimiter, 0}, m_pPos(text), m_last(0) {}

char* CM1Tokenizer::NextToken(char previous[2]) {
  previous[0] = m_last;
  previous[1] = 0;
  m_last = 0;
  char* start = m_pPos;
  char* p = start;
  while (*p && *p != m_delimiters[0] && *p != m_delimiters[1]) ++p;
  if (*p) {
    m_last = *p;
    *p = 0;
    m_pPos = p + 1;
    return start;
  }
  m_pPos = p;
  return p == start ? nullptr : start;
}

int ParseM1(char* text, char lineDelimiter, char fieldDelimiter, IParseM1Observer& observer) {
  if (!text) {
    Assert(false, u"pszStr != NULL", u"Platform/SString", 21);
    return 0;
  }
  CM1Tokenizer tokens(text, lineDelimiter, fieldDelimiter);
  const char* key = nullptr;
  char p[2];
  for (char* t = tokens.NextToken(p); t; t = tokens.NextToken(p)) {
    if (p[0] == lineDelimiter && p[0] != 0 && *t == 0) {
      if (!observer.OnRecordEnd()) return 0;
      continue;
    }
    if (!key) {
      key = t;
      // A third field on a line ends the parse: in "a,1,2" with ',' as field delimiter, 2 would be
      // a key preceded by ','.
      if (p[0] == fieldDelimiter && p[0] != 0) return 0;
      continue;
    }
    if (p[0] != fieldDelimiter || p[0] == 0) return 0;
    const char* k = key;
    key = nullptr;
    if (!observer.OnKeyValue(k, t)) return 0;
  }
  return 1;
}
