// Logical-to-visual ordering of mixed left-to-right and right-to-left text,
// and the direction marks that keep neutral characters in their place.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

class tq7PBidiParser {
 public:
  // Reorders length units of text into visual (display) order, in the base
  // direction of the UI language. Non-spacing marks stay in front of their
  // base letter, mirroring and Arabic shaping are applied and explicit bidi
  // marks removed. The visual length in units, 0 on failure (also when it
  // would not fit into visualSize units).
  static int32 Logical2Visual(const wchar* text, int32 length, wchar* visual, int32 visualSize);
  static int32 Logical2Visual(const tq7PWString& text, tq7PWString& visual);
  // Appends U+200E or U+200F when the character at index calls for one in
  // the UI's direction.
  static void AppendDirectionMark(tq7PWString& text, int32 index);
  // After a text cut with "...": appends U+200E or U+200F judged on the
  // character at index, the last one before the cut.
  static void AppendCutDirectionMark(tq7PWString& text, int32 index);
  // Whether the current UI language is written right to left.
  static bool IsRightToLeftUI();
};
