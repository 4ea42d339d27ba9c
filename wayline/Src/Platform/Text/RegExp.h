// The engine's regular expressions over PCRE (8-bit): a pattern compiled in
// an unanchored and an anchored form, a subject consumed step by step, up to
// 16 typed capture arguments and a global replace.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

struct real_pcre;
struct pcre_extra;

class tq7PRegExp : public tq7Alloc {
 public:
  enum { kMaxArgs = 16, kOutVectorSize = 51, kUTF8Option = 0x800 };

  // Points PCRE's allocators at the engine memory manager and makes the
  // shared empty error string; run once at platform start-up.
  static bool InitLibrary();
  static void ShutdownLibrary();

  static tq7PRegExp* Create();
  static void Destroy(tq7PRegExp* re);

  void SetPattern(const tq7PAString& pattern) { m_pattern = pattern; }
  void SetPattern(const char* pattern) { m_pattern.Assign(pattern); }
  void SetUTF8(bool on);
  // Values >= 1 are passed to PCRE as its match and recursion limits.
  void SetMatchLimit(int32 limit) { m_userMatchLimit = limit; }
  void SetRecursionLimit(int32 limit) { m_userRecursionLimit = limit; }
  // 1 when both forms compiled.
  int32 Compile();
  const char* GetError() const { return m_pError ? m_pError->GetString() : ""; }

  void SetText(const tq7PAString& text);
  void SetRewrite(const tq7PAString& rewrite) { m_rewrite = rewrite; }
  void SetOutput(tq7PAString* output) { m_pOutput = output; }

  int32 AddDoubleArg(double* target);
  int32 AddStringArg(tq7PAString* target);
  void ClearArgs();
  void Reset();

  int32 PartialMatch();
  int32 FindAndConsume();
  // 1 when at least one replacement was made (the output is then the text
  // view with every match replaced), 0 otherwise (output left empty).
  int32 Replace();

  // The part of the subject not consumed yet.
  const char* GetViewText() const { return m_pView; }

 private:
  struct Arg {
    void* target;
    bool (*parse)(void* target, const char* text, int32 length);
  };

  tq7PRegExp();
  ~tq7PRegExp();
  void FreeCompiled();
  int32 AddArg(void* target, bool (*parse)(void*, const char*, int32));
  // PCRE's result over the text view from start; consumed = end of match.
  int32 Execute(bool anchored, int32 start, int32* ovector) const;
  int32 Match(int32& consumed);
  // Appends the rewrite for one match; false when the rewrite ended early.
  bool AppendRewrite(tq7PAString& out, const char* subject, const int32* ovector,
                     int32 groups) const;
  int32 NextCharLength(const char* p, const char* end) const;

  tq7PAString m_compiledPattern;
  int32 m_matchLimit = 0;
  int32 m_recursionLimit = 0;
  int32 m_compileOptions = 0;
  real_pcre* m_pPartial = nullptr;
  real_pcre* m_pFull = nullptr;
  tq7PAString* m_pError;
  const char* m_pView;
  uint32 m_viewLength = 0;
  bool m_emptyAtEnd = false;  // the view's end was already matched empty
  tq7PAString m_subject;
  int32 m_userMatchLimit = 0;
  int32 m_userRecursionLimit = 0;
  int32 m_options = 0;
  tq7PAString m_pattern;
  tq7PAString m_rewrite;
  tq7PAString* m_pOutput = nullptr;
  uint32 m_argCount = 0;
  Arg* m_args[kMaxArgs] = {};
};
