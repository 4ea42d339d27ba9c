/*
 * Checks the engine's wide (UTF-16) and narrow (UTF-8) strings in three storage forms: dynamic
 * strings with blocks from the memory manager, inline strings with the text inside the object, and
 * external views over a caller's buffer. Capacities include the terminator, and edits that can be
 * refused report 1 or 0. Several cases compare the manager's byte count before and after a scope
 * to prove that storage is neither leaked nor taken needlessly. The fixture supplies the manager
 * and the log in which refused calls leave assert lines.
 */
#include <string>

#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using StringTest = PlatformTest;

namespace {
// Both helpers copy up to the first terminator, so comparisons made through them do not see
// anything behind an embedded zero.
std::u16string W(const tq7PWStringBase& s) { return std::u16string(s.GetString()); }
std::string A(const tq7PAStringBase& s) { return std::string(s.GetString()); }
}  // namespace

TEST_F(StringTest, EmptyWideStringsShareOneBufferAndCostNothing) {
  uint32 base = mm()->GetUsage();
  {
    tq7PWString a;
    tq7PWString b(static_cast<const wchar*>(nullptr));
    tq7PWString c(u"");
    EXPECT_EQ(1u, a.GetCapacity());
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(a.GetString(), c.GetString());
    // An empty wide string counts as dynamic although it owns no block: it points at the shared
    // text until it first grows.
    EXPECT_TRUE(a.IsDynamic());
    EXPECT_EQ(base, mm()->GetUsage());
    c = u"";  // writes only the terminator into the shared text
    EXPECT_EQ(0, c.GetString()[0]);
  }
  EXPECT_EQ(base, mm()->GetUsage());
}

// Reserve takes a length without the terminator. The capacity grows by the shortfall or by ten,
// whichever is larger, then rounds up to a multiple of four. Reserving 5 from capacity 1 needs 6:
// 1 + 10 = 11, rounded to 12. Reserving 12 then needs 13: 12 + 10 = 22, rounded to 24.
TEST_F(StringTest, GrowthAddsTenAndRoundsToFourCharacters) {
  tq7PWString s, empty;
  ASSERT_EQ(1, s.Reserve(5));
  EXPECT_EQ(12u, s.GetCapacity());
  EXPECT_NE(empty.GetString(), s.GetString());
  ASSERT_EQ(1, s.Reserve(12));
  EXPECT_EQ(24u, s.GetCapacity());
  EXPECT_EQ(1, s.Reserve(20));  // fits
  EXPECT_EQ(24u, s.GetCapacity());
  EXPECT_EQ(1, s.Reserve(100));
  EXPECT_EQ(104u, s.GetCapacity());  // 24 + 77 = 101, rounded
}

TEST_F(StringTest, NarrowEmptyStringOwnsABlock) {
  uint32 base = mm()->GetUsage();
  {
    tq7PAString a;
    EXPECT_EQ(12u, a.GetCapacity());
    // The count rises by the block's 12 bytes only; the prefix the manager puts in front is not
    // included.
    EXPECT_EQ(base + 12, mm()->GetUsage());
    EXPECT_EQ("", A(a));
  }
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(StringTest, HugeReservationsAreRefused) {
  tq7PWString s(u"keep");
  EXPECT_EQ(0, s.Reserve(0xFFFFFF));
  // In 32 bits, adding one for the terminator wraps this to 0, which would seem to fit; it has to
  // be refused before such a sum is relied on.
  EXPECT_EQ(0, s.Reserve(0xFFFFFFFF));
  EXPECT_EQ(u"keep", W(s));
  EXPECT_EQ(1, s.Reserve(100));
}

TEST_F(StringTest, OutOfMemoryKeepsTheText) {
  tq7PWString s(u"abc");
  uint32 cap = s.GetCapacity();
  FailingHeap::Install(1);
  EXPECT_EQ(0, s.Reserve(1000));
  // Armed again because the failed Reserve used up the single failure.
  FailingHeap::Install(1);
  EXPECT_EQ(0, s.Append(u"this does not fit into the old block"));
  FailingHeap::Remove();
  EXPECT_EQ(u"abc", W(s));
  EXPECT_EQ(cap, s.GetCapacity());
}

// Text that does not fit is handled in three ways, each returning 0: Assign and AssignUTF32 keep
// the part that fits, Append leaves the old text alone, and AssignUTF8 and the narrow AssignW
// leave the string empty.
TEST_F(StringTest, FixedStringsTruncateOrRefuse) {
  tq7PInlineWString<5> code;
  uint32 base = mm()->GetUsage();
  EXPECT_EQ(0, code.Assign(u"abcdefg"));
  EXPECT_EQ(u"abcd", W(code));
  // The text lives in the object itself, not in a block of the engine.
  const char* at = reinterpret_cast<const char*>(code.GetString());
  EXPECT_TRUE(at >= reinterpret_cast<const char*>(&code) && at < reinterpret_cast<const char*>(&code + 1));
  EXPECT_EQ(base, mm()->GetUsage());
  EXPECT_EQ(1, code.Assign(u"xy"));
  EXPECT_EQ(0, code.Append(u"123"));  // would need 6
  EXPECT_EQ(u"xy", W(code));
  EXPECT_EQ(1, log->Count("Assert - \"false\""));
  // Refused although two characters would fit: an inline string cannot reserve at all, and the
  // assert names that reason.
  EXPECT_EQ(0, code.Reserve(2));
  EXPECT_EQ(1, log->Count("Assert - \"IS_STRING_DYNAMIC()\""));

  EXPECT_EQ(0, code.AssignUTF8("abcde"));
  EXPECT_EQ(u"", W(code));
  EXPECT_EQ(1, code.AssignUTF8("abcd"));
  EXPECT_EQ(u"abcd", W(code));

  tq7PInlineWString<5> copy(code);
  EXPECT_EQ(u"abcd", W(copy));
  // The copy must point at its own characters; sharing the source's pointer would leave it
  // dangling once the source is gone.
  EXPECT_NE(copy.GetString(), code.GetString());

  uint32 cps[] = {0x41, 0x1F600, 0x42, 0x43};
  // Counted in UTF-16 units: A takes one, the pair two and B one, which fills the four units in
  // front of the terminator. A pair is never split here.
  EXPECT_EQ(0, code.AssignUTF32(cps, 4));  // A + pair fit, B fits, C does not
  EXPECT_EQ(u"A\xD83D\xDE00" u"B", W(code));

  tq7PInlineAString<4> narrow;
  EXPECT_EQ(0, narrow.AssignW(u"\u00E9\u00E9"));  // 4 bytes into room for 3
  EXPECT_EQ("", A(narrow));
  EXPECT_EQ(1, narrow.AssignW(u"a\u00E9"));
  EXPECT_EQ("a\xC3\xA9", A(narrow));
}

TEST_F(StringTest, ExternalViewWorksOnTheCallersBuffer) {
  wchar buffer[8] = u"abc";
  uint32 base = mm()->GetUsage();
  {
    tq7PExternalWString view(buffer, 8);
    EXPECT_EQ(buffer, view.GetString());
    EXPECT_EQ(u"abc", W(view));
    EXPECT_EQ(1, view.Append(u"def"));
    // Six characters, two more and a terminator need 9 units, but the view was given 8. The
    // refused append leaves "abcdef", and the view's destructor leaves the buffer to its owner.
    EXPECT_EQ(0, view.Append(u"gh"));
  }
  EXPECT_EQ(u"abcdef", std::u16string(buffer));
  EXPECT_EQ(base, mm()->GetUsage());
}

TEST_F(StringTest, EditingOperations) {
  struct Case {
    const char* what;
    std::u16string start;
    std::u16string expected;
    // Selects the edit in the switch below; the two overwrite rows share one.
    int op;
  };
  const Case cases[] = {
      {"delete past the end", u"abcdef", u"abc", 0},
      {"delete inside", u"abcdef", u"af", 1},
      {"overwrite within", u"abcdefg", u"abcdeXY", 2},
      {"overwrite past the end", u"abcdef", u"abcdeXY", 2},
      {"insert", u"abef", u"abcdef", 3},
      {"insert at the end", u"ab", u"abcd", 4},
      {"resize longer", u"ab", u"ab---", 5},
      {"resize shorter", u"abcdef", u"abc", 6},
      {"truncate", u"abcdef", u"ab", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tq7PWString s(c.start.c_str());
    switch (c.op) {
      // A count that runs past the end is cut to what is there, so only "def" goes.
      case 0: s.Delete(3, 100); break;
      case 1: s.Delete(1, 4); break;
      // Writes from index 5 on: in "abcdefg" it replaces f and g, in "abcdef" it replaces f and
      // lengthens the text by one.
      case 2: EXPECT_EQ(1, s.Overwrite(u"XY", 5, 0)); break;
      case 3: EXPECT_EQ(1, s.Insert(2, u"cd")); break;
      // A position past the end means the end.
      case 4: EXPECT_EQ(1, s.Insert(99, u"cd")); break;
      case 5: EXPECT_EQ(1, s.Resize(5, u'-')); break;
      case 6: EXPECT_EQ(1, s.Resize(3, u'-')); break;
      case 7: s.Truncate(2); break;
    }
    EXPECT_EQ(c.expected, W(s));
  }
  tq7PWString t(u"abcdef");
  t.Truncate(2);
  EXPECT_EQ(12u, t.GetCapacity());  // 2 + 10, rounded
}

TEST_F(StringTest, AppendingAndSelfReferences) {
  tq7PAString a("hel");
  // The arguments after the source are start and count, and -1 takes everything from the start on:
  // "lo". A start past the end, such as 9 below, succeeds and adds nothing.
  EXPECT_EQ(1, a.AppendMid("hello", 3, -1));
  EXPECT_EQ("hello", A(a));
  EXPECT_EQ(1, a.AppendMid("hello", 9, 2));
  EXPECT_EQ("hello", A(a));
  EXPECT_EQ(1, a.AppendMid("hello", 1, 2));
  EXPECT_EQ("helloel", A(a));
  EXPECT_EQ(1, a.AppendN("xyz", 1));
  EXPECT_EQ(1, a.AppendChar('!'));
  {
    // A source that is not terminated within n (a received header block):
    // only n units are read, and an embedded terminator still ends the copy.
    tq7PAString b("<");
    const char block[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(1, b.AppendN(block, 3));
    EXPECT_EQ("<abc", A(b));
    const char zero[4] = {'x', 0, 'y', 'z'};
    EXPECT_EQ(1, b.AppendN(zero, 4));
    EXPECT_EQ("<abcx", A(b));
  }
  EXPECT_EQ("helloelx!", A(a));
  EXPECT_EQ(1, a.AppendW(u"\u20AC"));
  EXPECT_EQ("helloelx!\xE2\x82\xAC", A(a));

  tq7PWString w(u"ab");
  // Each append doubles the text, 2 units to 64 in five rounds. The source lies in the block being
  // replaced, so the old block must stay readable until its text has been copied.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(1, w.Append(w.GetString()));  // grows out of its own text
  EXPECT_EQ(64u, w.GetLength());
  // The source is the last two units, "ab", inside the text that the insertion shifts. It must be
  // taken as it was before the shift: a, then ab, then the old rest starting with b gives "aabb".
  EXPECT_EQ(1, w.Insert(1, w.GetString() + 62));
  EXPECT_EQ(u"aabb", W(w).substr(0, 4));
  // Null is an error here, whereas the wide constructor accepts it as empty text.
  EXPECT_EQ(0, w.Append(nullptr));
  EXPECT_EQ(1, log->Count("Assert - \"pszStr != NULL\""));

  tq7PWString u(u"x");
  EXPECT_EQ(1, u.AppendUTF8("\xC3\xA9" "y"));
  // The count is in bytes: the emoji takes all four, so the z's are not read.
  EXPECT_EQ(1, u.AppendUTF8N("\xF0\x9F\x98\x80zzz", 4));
  EXPECT_EQ(u"x\u00E9y\xD83D\xDE00", W(u));
}

TEST_F(StringTest, ConstructionConvertsBetweenWidths) {
  tq7PWString w("Stra\xC3\x9F" "e");
  EXPECT_EQ(u"Stra\u00DFe", W(w));
  tq7PAString a(w);
  EXPECT_EQ("Stra\xC3\x9F" "e", A(a));
  tq7PWString back(a);
  EXPECT_EQ(W(w), W(back));
  // The count limits the source to two units before conversion.
  tq7PAString n(u"abc", 2);
  EXPECT_EQ("ab", A(n));
  tq7PWString fill(3, u'z');
  EXPECT_EQ(u"zzz", W(fill));
  tq7PWString copy(w);
  // Assigning a string to itself must keep the text; an operator that released or cleared its
  // block before copying would lose it.
  const tq7PWString& itself = copy;
  copy = itself;
  EXPECT_EQ(W(w), W(copy));
  EXPECT_NE(copy.GetString(), w.GetString());
  // A surrogate pair must become one four-byte sequence, not two separately encoded halves.
  tq7PAString emoji(u"\xD83D\xDE00");
  EXPECT_EQ("\xF0\x9F\x98\x80", A(emoji));
}

TEST_F(StringTest, DynamicStringsSwapTheirBlocks) {
  const uint32 base = mm()->GetUsage();
  {
    tq7PWString a(u"first text"), b(u"second, a longer text"), empty;
    const wchar* blockA = a.GetString();
    const wchar* blockB = b.GetString();
    const uint32 used = mm()->GetUsage();
    ASSERT_TRUE(a.SwapBlocks(b));
    EXPECT_EQ(u"second, a longer text", W(a));
    EXPECT_EQ(u"first text", W(b));
    // The pointers themselves change places, so a pointer taken from a string before the swap
    // belongs to the other one afterwards.
    EXPECT_EQ(blockB, a.GetString());
    EXPECT_EQ(blockA, b.GetString());
    EXPECT_EQ(used, mm()->GetUsage());  // nothing allocated or freed
    // the shared empty text moves like a block, and each string keeps growing
    ASSERT_TRUE(empty.SwapBlocks(a));
    EXPECT_EQ(u"", W(a));
    EXPECT_EQ(u"second, a longer text", W(empty));
    // The swap left this string on the shared empty text, so the append has to take a new block;
    // writing in place would change every empty wide string.
    ASSERT_EQ(1, a.Append(u"grown after the swap"));
    EXPECT_EQ(u"grown after the swap", W(a));
    // a fixed string keeps its own characters: nothing is exchanged
    tq7PInlineWString<16> fixed(u"inline");
    // Refused in both directions: exchanging pointers would leave the dynamic string pointing into
    // the inline object.
    EXPECT_FALSE(b.SwapBlocks(fixed));
    EXPECT_FALSE(fixed.SwapBlocks(b));
    EXPECT_EQ(u"inline", W(fixed));
    EXPECT_EQ(u"first text", W(b));
  }
  EXPECT_EQ(base, mm()->GetUsage());  // every block freed once
}

TEST_F(StringTest, FixedWideStringsTakeUtf8ByTheUnitsItDecodesTo) {
  // Six bytes of UTF-8 are three units: they fit behind 'a' in five units.
  tq7PInlineWString<5> name;
  ASSERT_EQ(1, name.Assign(u"a"));
  // The largest count means up to the terminator. Room is judged by decoded units: one for 'a',
  // three more and the terminator make exactly five, while counting the six bytes would refuse it.
  EXPECT_EQ(1, name.AppendUTF8N("\xC3\xA9\xC3\xA9\xC3\xA9", 0xFFFFFFFFu));
  EXPECT_EQ(u"a\u00E9\u00E9\u00E9", W(name));
  EXPECT_EQ(0, log->Count("Assert - \"false\""));
  // One more unit does not fit: reported, and the text stays as it was.
  EXPECT_EQ(0, name.AppendUTF8N("\xC3\xA9", 2));
  EXPECT_EQ(u"a\u00E9\u00E9\u00E9", W(name));
  EXPECT_EQ(1, log->Count("Assert - \"false\""));

  wchar buffer[4] = u"x";
  tq7PExternalWString view(buffer, 4);
  // x, the two units of the pair and the terminator fill the four-unit buffer exactly.
  EXPECT_EQ(1, view.AppendUTF8N("\xF0\x9F\x98\x80", 4));  // a pair: two units
  EXPECT_EQ(u"x\xD83D\xDE00", std::u16string(buffer));
}
