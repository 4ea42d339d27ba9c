/*
 * Turns text from logical order into the order in which it is drawn, using FriBidi, and appends
 * direction marks to text that ends against the direction of the user interface. The base
 * direction comes from the current language, not from the text. The conversion works on UTF-32
 * arrays in one temporary block, which is given back on every return path.
 */
#include "Platform/Text/BidiParser.h"

#include <fribidi.h>

#include <cstring>

#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {
// The work area: from half of the thread's scratch buffer, the whole of it,
// or the memory manager, whichever first holds it.
class WorkArea {
 public:
  explicit WorkArea(uint64 size) {
    if (size <= tq7Platform::GetScratchBufferSize(1)) {
      tq7Platform::AcquireScratchBuffer(m_handle, m_ptr, 1);
    }
    if (!m_ptr && size <= tq7Platform::GetScratchBufferSize(0)) {
      tq7Platform::AcquireScratchBuffer(m_handle, m_ptr, 0);
    }
    // Reached when the scratch buffer is too small or gave no memory. The limit keeps the cast to
    // uint32 lossless; if this fails too, Get returns null and the caller has to stop.
    if (!m_ptr && size <= 0x7FFFFFFF) {
      m_ptr = TQ7Alloc(uint32(size));
      m_heap = m_ptr != nullptr;
    }
  }
  ~WorkArea() {
    // The two sources need different release calls, and m_heap tells them apart. With no memory
    // obtained, nothing is released.
    if (m_heap) TQ7Free(m_ptr);
    else if (m_ptr) tq7Platform::ReleaseScratchBuffer(m_handle);
  }
  uint8* Get() const { return static_cast<uint8*>(m_ptr); }

 private:
  tq7PScratchHandle m_handle = TQ7_SCRATCH_NONE;
  void* m_ptr = nullptr;
  bool m_heap = false;
};

const char kName[] = "Logical2Visual";
}  // namespace

bool tq7PBidiParser::IsRightToLeftUI() {
  TLanguageCode lang;
  tq7PSystem::GetCurrentLanguage(lang);
  return lang.IsRightToLeft();
}

int32 tq7PBidiParser::Logical2Visual(const wchar* text, int32 length, wchar* visual,
                                     int32 visualSize) {
  if (!text || !visual || length <= 0 || visualSize <= 0) return 0;
  // Per character: logical and visual code points, bidi, bracket and
  // joining types, embedding level and Arabic properties.
  const uint64 n = uint64(length);
  // The arrays lie back to back without padding, so the order below matters: the four with 4-byte
  // elements come first, the three with 1-byte elements last. At 19 bytes per character, 10
  // characters need 190 bytes for the arrays.
  const uint64 per = sizeof(FriBidiChar) * 2 + sizeof(FriBidiCharType) + sizeof(FriBidiBracketType) +
                     sizeof(FriBidiJoiningType) + sizeof(FriBidiLevel) + sizeof(FriBidiArabicProp);
  WorkArea area(16 + n * per);
  uint8* base = area.Get();
  if (!base) return 0;
  FriBidiChar* logical = reinterpret_cast<FriBidiChar*>(base);
  FriBidiChar* vis = logical + n;
  FriBidiCharType* types = reinterpret_cast<FriBidiCharType*>(vis + n);
  FriBidiBracketType* brackets = reinterpret_cast<FriBidiBracketType*>(types + n);
  FriBidiJoiningType* joins = reinterpret_cast<FriBidiJoiningType*>(brackets + n);
  FriBidiArabicProp* props = reinterpret_cast<FriBidiArabicProp*>(joins + n);
  FriBidiLevel* levels = reinterpret_cast<FriBidiLevel*>(props + n);

  // A surrogate pair becomes one code point, so count can be below length but the arrays, sized by
  // length, still suffice.
  int32 count = TQ7UTF16ToUTF32(text, length, logical, length);
  if (count <= 0) return 0;

  FriBidiParType dir = IsRightToLeftUI() ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  // The defaults without the reordering of non-spacing marks: the glyph
  // renderer places the marks itself.
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  const FriBidiFlags lineFlags = flags & ~FriBidiFlags(FRIBIDI_FLAG_REORDER_NSM);
  fribidi_get_bidi_types(logical, count, types);
  fribidi_get_bracket_types(logical, count, types, brackets);
  FriBidiLevel maxLevel = fribidi_get_par_embedding_levels_ex(types, brackets, count, &dir, levels);
  // FriBidi returns the highest level plus one, so 0 means failure and not plain left-to-right
  // text.
  bool ok = maxLevel != 0;
  if (ok) {
    // Shaping and reordering change vis in place, so it starts as a copy and logical stays intact.
    // The joining types are likewise copied into props, which fribidi_join_arabic updates in
    // place. Shaping has to come before reordering, because levels and props are indexed by
    // logical position.
    std::memcpy(vis, logical, sizeof(FriBidiChar) * size_t(count));
    fribidi_get_joining_types(logical, count, joins);
    std::memcpy(props, joins, sizeof(FriBidiArabicProp) * size_t(count));
    fribidi_join_arabic(types, count, levels, props);
    fribidi_shape(flags, levels, count, props, vis);
    ok = fribidi_reorder_line(lineFlags, types, count, 0, dir, levels, vis, nullptr) != 0;
  }
  if (!ok) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "%s process logical to visual went wrong", kName);
    return 0;
  }
  // Compacts vis in place and returns the new length, so the result can be shorter than the input.
  int32 kept = fribidi_remove_bidi_marks(vis, count, nullptr, nullptr, nullptr);
  if (kept < 0) kept = 0;
  // Units the UTF-16 form needs (pairs for code points above the BMP).
  int32 units = 0;
  // Counting first means that a buffer that is too small is left unwritten. Three code points, one
  // of them above the BMP, need 4 units.
  for (int32 i = 0; i < kept; ++i) units += vis[i] >= 0x10000 && vis[i] <= 0x10FFFF ? 2 : 1;
  if (units > visualSize) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "%s not enough output space", kName);
    return 0;
  }
  if (kept == 0) {
    visual[0] = 0;
    return 0;
  }
  return TQ7UTF32ToUTF16(vis, kept, visual, visualSize);
}

int32 tq7PBidiParser::Logical2Visual(const tq7PWString& text, tq7PWString& visual) {
  const int32 length = int32(text.GetLength());
  if (length <= 0 || visual.SetLength(uint32(length)) != 1) return 0;
  int32 n = Logical2Visual(text.GetString(), length, visual.GetBuffer(), length);
  // On failure n is 0, which empties visual instead of leaving a partly filled buffer.
  visual.SetLength(uint32(n));
  return n;
}

void tq7PBidiParser::AppendDirectionMark(tq7PWString& text, int32 index) {
  if (index < 0 || uint32(index) >= text.GetLength()) return;
  const wchar c = text[uint32(index)];
  // A space has no direction of its own, so the character before it is consulted; index >= 1 keeps
  // that lookup inside the text.
  const bool isSpace = c == u' ' && index >= 1;
  const bool prevRtl = isSpace && TQ7IsRightToLeftChar(text[uint32(index - 1)]);
  if (IsRightToLeftUI()) {
    if (!TQ7IsRightToLeftChar(c) || (isSpace && !prevRtl)) text.AppendChar(0x200E);
  } else {
    // In a left-to-right interface, a Hebrew letter at index, or a space right after one, gets
    // U+200F (right-to-left mark). The mark goes at the end of text, wherever index points.
    if (TQ7IsRightToLeftChar(c) || (isSpace && prevRtl)) text.AppendChar(0x200F);
  }
}

void tq7PBidiParser::AppendCutDirectionMark(tq7PWString& text, int32 index) {
  if (index < 0 || uint32(index) >= text.GetLength()) return;
  const wchar c = text[uint32(index)];
  const bool rtl = TQ7IsRightToLeftChar(c);
  if (IsRightToLeftUI()) {
    // U+200E is the left-to-right mark. Here the character at index alone decides, and a space's
    // predecessor counts only in the left-to-right case below.
    if (!rtl) text.AppendChar(0x200E);
    return;
  }
  const bool spaceAfterRtl = c == u' ' && index >= 1 && TQ7IsRightToLeftChar(text[uint32(index - 1)]);
  if (rtl || spaceAfterRtl) text.AppendChar(0x200F);
}
