/*
 * Turns a byte stream of exchange markup into start, text and end reports for an observer. Parse
 * picks a reader from the first bytes, then asks ReadChunk for the input up to the next '>' and
 * lets the tag and text handlers take that chunk apart from its front until it is empty. The
 * readers share one buffer, and whatever takes bytes from it must move m_pos and m_total together.
 * A handler that returns false ends the parse.
 */
#include "Engine/JSR293/Landmarks/LMX/LmxParser.h"

#include <algorithm>

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

void TrimLeft(std::u16string& s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  s.erase(0, i);
}

void Trim(std::u16string& s) {
  TrimLeft(s);
  while (!s.empty() && IsSpace(s.back())) s.pop_back();
}

tq7PWString Wide(const std::u16string& s) {
  tq7PWString w;
  w.AssignN(s.data(), uint32(s.size()));
  return w;
}

// The units of s from `from` to `to` without the spaces at either end, put
// into out (as Trim of that part would leave it, without the copy); out
// keeps its room from one tag or text to the next.
const tq7PWString& WideTrimmed(const std::u16string& s, size_t from, size_t to, tq7PWString& out) {
  while (from < to && IsSpace(s[from])) ++from;
  while (to > from && IsSpace(s[to - 1])) --to;
  out.AssignN(s.data() + from, uint32(to - from));
  return out;
}

// For 0x1F600 the value left after the subtraction is 0xF600: its upper bits give 0xD83D and its
// low ten bits 0xDE00. Nothing is checked here, so the caller must pass a valid code point.
void PutCodePoint(std::u16string& out, uint32 cp) {
  if (cp < 0x10000) {
    out.push_back(char16_t(cp));
  } else {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

// Decoded output goes to a second string and is not scanned again, so "&amp;lt;" becomes "&lt;"
// and not "<".
void CLmxParser::DecodeReferences(std::u16string& text) {
  if (text.find(u'&') == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u'&') {
      out.push_back(text[i++]);
      continue;
    }
    size_t semi = text.find(u';', i + 1);
    // At most 11 units may stand between '&' and ';'. Otherwise the '&' is copied as it is and the
    // scan goes on one unit later, so a reference further on is still found.
    if (semi == std::u16string::npos || semi - i > 12) {
      out.push_back(text[i++]);
      continue;
    }
    std::u16string name = text.substr(i + 1, semi - i - 1);
    char16_t simple = name == u"amp" ? u'&' : name == u"lt" ? u'<' : name == u"gt" ? u'>' :
                      name == u"quot" ? u'"' : name == u"apos" ? u'\'' : 0;
    if (simple) {
      out.push_back(simple);
      i = semi + 1;
      continue;
    }
    uint32 cp = 0;
    bool ok = name.size() > 1 && name[0] == u'#';
    if (ok) {
      const bool hex = name[1] == u'x' || name[1] == u'X';
      size_t k = hex ? 2 : 1;
      // Refuses "&#x;", which has the prefix but no digits.
      ok = k < name.size();
      for (; ok && k < name.size(); ++k) {
        char16_t c = name[k];
        uint32 d = c >= u'0' && c <= u'9' ? uint32(c - u'0') :
                   hex && c >= u'a' && c <= u'f' ? uint32(c - u'a' + 10) :
                   hex && c >= u'A' && c <= u'F' ? uint32(c - u'A' + 10) : 99;
        if (d == 99) ok = false;
        cp = cp * (hex ? 16 : 10) + d;
        // Tested after each digit so that the loop stops before cp can overflow 32 bits. "&#x41;"
        // gives 4 * 16 + 1 = 65, the letter A.
        if (cp > 0x10FFFF) ok = false;
      }
      ok = ok && cp != 0 && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (!ok) {
      out.push_back(text[i++]);
      continue;
    }
    PutCodePoint(out, cp);
    i = semi + 1;
  }
  text.swap(out);
}

// Reads again only when every buffered byte is used; a read of zero bytes counts as the end of the
// data.
bool CLmxParser::Fill() {
  if (m_pos < m_len) return true;
  if (m_buffer.empty()) m_buffer.resize(4096);
  m_pos = 0;
  m_len = m_stream->Read(m_buffer.data(), uint32(m_buffer.size()));
  return m_len > 0;
}

bool CLmxParser::NextByte(uint8& b) {
  if (!Fill()) return false;
  // A document of exactly kMaxDocumentBytes still passes. m_tooLong lets the chunk readers tell
  // this stop from the real end, since NextByte answers false for both.
  if (++m_total > kMaxDocumentBytes) {
    m_tooLong = true;
    return false;
  }
  b = m_buffer[m_pos++];
  return true;
}

bool CLmxParser::PeekByte(uint8& b) {
  if (!Fill()) return false;
  b = m_buffer[m_pos];
  return true;
}

// Gathers raw bytes up to '>' and converts them afterwards. That byte is never part of a longer
// UTF-8 sequence, so no character is cut in two.
bool CLmxParser::ReadByteChunk(std::u16string& chunk, bool& end, bool keep) {
  std::string raw;
  uint8 b = 0;
  while (!keep && PeekByte(b) && (b == '\r' || b == '\n')) NextByte(b);
  for (;;) {
    if (!NextByte(b)) {
      end = !m_tooLong;
      return false;
    }
    if (b == '>') break;
    // The limit counts bytes here, before the conversion, not UTF-16 units.
    if (raw.size() >= kMaxChunkUnits) return false;
    raw.push_back(char(b));
  }
  size_t start = 0;
  while (!keep && start < raw.size() &&
         (raw[start] == ' ' || raw[start] == '\t' || raw[start] == '\r' || raw[start] == '\n'))
    ++start;
  chunk.clear();
  if (m_reader == k8Bit) {
    for (size_t i = start; i < raw.size(); ++i) {
      if (uint8(raw[i]) >= 0x80) return false;
      chunk.push_back(char16_t(uint8(raw[i])));
    }
  } else {
    tq7PWString w;
    w.AssignUTF8N(raw.data() + start, uint32(raw.size() - start));
    chunk.assign(w.GetString(), w.GetLength());
  }
  // A new chunk with only white space before its '>' stays empty, and Parse moves on. A
  // continuation keeps its '>' even then, because it belongs to the comment or text.
  if (keep || !chunk.empty()) chunk.push_back(u'>');
  return true;
}

bool CLmxParser::ReadUnitChunk(std::u16string& chunk, bool& end, bool keep) {
  chunk.clear();
  bool skipping = !keep;
  for (;;) {
    // The whole units in the buffer are read where they lie, as the unit by
    // unit reading below would read them, while they stay within the
    // document's and the chunk's limits.
    if (m_pos + 1 < m_len && m_total + (m_len - m_pos) <= kMaxDocumentBytes) {
      const uint8* at = m_buffer.data() + m_pos;
      const uint32 units = (m_len - m_pos) / 2;
      auto unit = [at](uint32 k) { return char16_t(at[2 * k] | (at[2 * k + 1] << 8)); };
      uint32 k = 0;
      while (skipping && k < units && (unit(k) == u'\r' || unit(k) == u'\n')) ++k;
      const uint32 from = k;
      while (k < units && unit(k) != u'>') ++k;
      if (chunk.size() + (k - from) <= kMaxChunkUnits) {
        // Stays set when the buffer held only line breaks, so that those at the start of the next
        // fill are dropped too.
        if (from < units) skipping = false;
        const size_t had = chunk.size();
        chunk.resize(had + (k - from));
        for (uint32 i = from; i < k; ++i) chunk[had + (i - from)] = unit(i);
        const bool closed = k < units;
        // Skipped line breaks and the '>' are used up as well. For CR LF <a> from is 2 and k is 4:
        // two units are copied and 10 bytes consumed.
        const uint32 bytes = 2 * (closed ? k + 1 : k);
        m_pos += bytes;
        m_total += bytes;
        if (closed) break;
        continue;
      }
    }
    // Reached for a unit split between two fills and near either limit, where this slower path
    // decides the failure.
    uint8 lo = 0, hi = 0;
    if (!NextByte(lo) || !NextByte(hi)) {
      end = !m_tooLong;
      return false;
    }
    char16_t u = char16_t(lo | (hi << 8));
    if (skipping && (u == u'\r' || u == u'\n')) continue;
    skipping = false;
    if (u == u'>') break;
    if (chunk.size() >= kMaxChunkUnits) return false;
    chunk.push_back(u);
  }
  size_t start = 0;
  // The two extra codes are direction marks. Left before a tag, one would make Parse take the
  // chunk for character data.
  while (!keep && start < chunk.size() &&
         (IsSpace(chunk[start]) || chunk[start] == 0x200E || chunk[start] == 0x200F))
    ++start;
  chunk.erase(0, start);
  if (keep || !chunk.empty()) chunk.push_back(u'>');
  return true;
}

bool CLmxParser::ReadChunk(std::u16string& chunk, bool& end, bool keep) {
  // Both readers return false at the end of the data as well as on failure; only end tells the two
  // apart.
  end = false;
  return m_reader == kUtf16 ? ReadUnitChunk(chunk, end, keep) : ReadByteChunk(chunk, end, keep);
}

bool CLmxParser::Declaration(const std::u16string& chunk) {
  size_t at = chunk.find(u"encoding");
  if (at == std::u16string::npos) return true;
  // The value in double or single quotes; encoding names ignore case.
  size_t open = chunk.find_first_of(u"\"'", at);
  size_t close = open == std::u16string::npos ? open : chunk.find(chunk[open], open + 1);
  if (close == std::u16string::npos) return false;
  std::u16string value = chunk.substr(open + 1, close - open - 1);
  for (char16_t& c : value)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  if (value == u"UTF-8") {
    if (m_reader == kUtf16) return false;
    // Takes effect with the next chunk, which works because the buffer holds bytes not yet
    // decoded.
    m_reader = kUtf8;
    return true;
  }
  return value == u"UTF-16" && m_reader == kUtf16;
}

// The 32nd nested element is accepted; the 33rd fails before the observer hears of it.
bool CLmxParser::Start(const tq7PWString& name) {
  if (++m_depth > kMaxDepth) return false;
  return m_observer->OnStartElement(name);
}

// Matching the name to its start tag is left to the observer; the depth serves only the nesting
// limit.
bool CLmxParser::End(const tq7PWString& name) {
  if (m_depth) --m_depth;
  return m_observer->OnEndElement(name);
}

bool CLmxParser::StartTag(std::u16string& chunk) {
  size_t end = 1;
  while (end < chunk.size() && !IsSpace(chunk[end]) && chunk[end] != u'>' && chunk[end] != u'/') ++end;
  // The name is copied into m_name, so wide stays valid while the chunk is cut below. The next tag
  // overwrites it.
  const tq7PWString& wide = WideTrimmed(chunk, 1, end, m_name);
  if (!Start(wide)) return false;
  chunk.erase(0, end);
  TrimLeft(chunk);
  if (!chunk.empty() && chunk[0] == u'/') {
    // "<a/>" and "<a />" report a start and an end, while "<a/b>" is refused.
    if (chunk.compare(0, 2, u"/>") != 0) return false;
    chunk.erase(0, 2);
    return End(wide);
  }
  if (!chunk.empty() && chunk[0] == u'>') {
    chunk.erase(0, 1);
  } else {
    chunk.clear();  // attributes; a "/>" after them keeps the element open
  }
  return true;
}

bool CLmxParser::EndTag(std::u16string& chunk) {
  size_t close = chunk.find(u'>');
  if (close == std::u16string::npos) return false;
  if (!End(WideTrimmed(chunk, std::min<size_t>(2, close), close, m_name))) return false;
  chunk.erase(0, close + 1);
  return true;
}

// From "Bob</name>" this reports "Bob" and leaves "</name>" for the next turn of the loop in
// Parse.
bool CLmxParser::CharacterData(std::u16string& chunk) {
  size_t lt = chunk.find(u'<');
  if (lt == std::u16string::npos) return false;
  if (chunk.find(u'&') >= lt) {
    // No reference to decode: the text goes as it lies in the chunk.
    const tq7PWString& text = WideTrimmed(chunk, 0, lt, m_text);
    chunk.erase(0, lt);
    return m_observer->OnText(text);
  }
  std::u16string text = chunk.substr(0, lt);
  chunk.erase(0, lt);
  // Trimmed before decoding, so that a space written as "&#32;" survives.
  Trim(text);
  DecodeReferences(text);
  return m_observer->OnText(Wide(text));
}

bool CLmxParser::CdataSection(std::u16string& chunk) {
  // The opening mark is 9 units long. References inside the section are not decoded.
  const size_t close = chunk.find(u"]]>", 9);
  if (close == std::u16string::npos) return false;
  std::u16string text = chunk.substr(9, close - 9);
  chunk.erase(0, close + 3);
  TrimLeft(chunk);
  Trim(text);
  return m_observer->OnText(Wide(text));
}

namespace {

// The least size keeps the opening and closing marks from sharing units: "<!-->" ends with "-->"
// but has 5 units, not the 7 a closed comment needs.
bool EndsWith(const std::u16string& s, const char16_t* tail, size_t least) {
  const size_t n = std::char_traits<char16_t>::length(tail);
  return s.size() >= least && s.compare(s.size() - n, n, tail) == 0;
}

// The chunk ends inside a comment, a CDATA section or character data (each
// may hold '>'): the next chunk continues it.
bool Unfinished(const std::u16string& chunk) {
  if (chunk.compare(0, 4, u"<!--") == 0) return !EndsWith(chunk, u"-->", 7);
  if (chunk.compare(0, 9, u"<![CDATA[") == 0) return chunk.find(u"]]>", 9) == std::u16string::npos;
  // Text such as "a > b</x>" first arrives as "a >"; without a '<' it must wait for the rest.
  return chunk[0] != u'<' && chunk.find(u'<') == std::u16string::npos;
}

}  // namespace

bool CLmxParser::Parse() {
  if (!m_stream || !m_observer) return false;
  m_pos = m_len = 0;
  m_total = 0;
  m_tooLong = false;
  m_depth = 0;
  // The first bytes stay in the buffer until the reader is chosen.
  m_buffer.resize(4096);
  // A read may deliver fewer bytes than asked for, and the longest mark needs three, so a shorter
  // document fails.
  while (m_len < 3) {
    uint32 got = m_stream->Read(m_buffer.data() + m_len, uint32(m_buffer.size() - m_len));
    if (got == 0 || got > m_buffer.size() - m_len) return false;
    m_len += got;
  }
  const uint8* head = m_buffer.data();
  if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    m_reader = kUtf8;
    m_pos += 3;
    m_total = 3;
  } else if (head[0] == 0xFF && head[1] == 0xFE) {
    m_reader = kUtf16;
    m_pos += 2;
    m_total = 2;
  } else if (head[0] == 0xFE && head[1] == 0xFF) {
    return false;  // the other byte order
  } else {
    m_reader = k8Bit;
  }
  std::u16string chunk, more;
  bool continued = false;
  for (;;) {
    bool end = false;
    if (continued) {
      // The document ends inside a comment, a CDATA section or text.
      if (!ReadChunk(more, end, true)) return false;
      chunk += more;
    } else if (!ReadChunk(chunk, end, false)) {
      // The only way to success: the data ended while no comment, CDATA section or text was being
      // continued.
      return end;
    }
    continued = false;
    while (!chunk.empty()) {
      if (Unfinished(chunk)) {
        continued = true;
        break;
      }
      bool ok;
      // Must be tested before "<!", whose branch throws the whole chunk away, as is wanted for
      // comments.
      if (chunk.compare(0, 9, u"<![CDATA[") == 0) {
        ok = CdataSection(chunk);
      } else if (chunk.compare(0, 2, u"<?") == 0) {
        ok = Declaration(chunk);
        chunk.clear();
      } else if (chunk.compare(0, 2, u"<!") == 0) {
        ok = true;
        chunk.clear();
      } else if (chunk[0] == u'<' && (chunk.size() < 2 || chunk[1] != u'/')) {
        ok = StartTag(chunk);
      } else if (chunk[0] == u'<') {
        ok = EndTag(chunk);
      } else {
        ok = CharacterData(chunk);
      }
      if (!ok) return false;
    }
  }
}
