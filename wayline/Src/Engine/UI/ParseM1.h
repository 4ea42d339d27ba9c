// Cuts a narrow text in place into lines of key/value pairs (key, field
// delimiter, value; lines separated by the line delimiter; an empty line
// after each record) and reports them to an observer, in text order.
//
// Contract: the text must be zero-terminated and writable; every delimiter
// that ends a token becomes a zero byte, and the observer gets pointers into
// the text. A caller holding a reply body that is not terminated (an HTTP
// body) hands over a terminated copy.
#pragma once
#include "Platform/TQ7Types.h"

class IParseM1Observer {
 public:
  virtual ~IParseM1Observer() {}
  // An empty line; 0 stops the parse.
  virtual int OnRecordEnd() = 0;
  // One pair (both zero-terminated, inside the text); 0 stops the parse.
  virtual int OnKeyValue(const char* key, const char* value) = 0;
};

// The state of one parse, on the caller's stack.
class CM1Tokenizer {
 public:
  CM1Tokenizer(char* text, char lineDelimiter, char fieldDelimiter);
  // The next token or null at the end of the text; previous gets the
  // delimiter that ended the token before (an empty string before the
  // first token).
  char* NextToken(char previous[2]);

 private:
  char* m_pText;
  char m_delimiters[3];
  char* m_pPos;
  char m_last;
};

// 1 when the whole text was read, 0 when the observer or the form of the
// text stopped it.
int ParseM1(char* text, char lineDelimiter, char fieldDelimiter, IParseM1Observer& observer);
