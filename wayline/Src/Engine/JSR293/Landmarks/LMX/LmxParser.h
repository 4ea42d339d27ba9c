// The landmark exchange reader: a small reader of exactly the markup that
// exchange documents need. It splits the stream into chunks that end at
// ">", and reports start tags, character data and end tags in document
// order to an observer. Comments and document type declarations are
// skipped (they must hold no ">"), attributes ignored, the five predefined
// entities and character references in character data decoded, nothing
// else expanded.
//
// The encoding comes from the first bytes: EF BB BF UTF-8, FF FE UTF-16 in
// this host's (little-endian) order, FE FF refused, anything else 8-bit
// text (no byte of 0x80 or more) until a declaration says "UTF-8". A
// declaration of "UTF-16" needs the UTF-16 mark, "UTF-8" refuses it, any
// other value is refused.
//
// Input comes from outside: a chunk holds at most kMaxChunkUnits, elements
// nest at most kMaxDepth deep, and a document is at most kMaxDocumentBytes
// long; beyond these the parse fails.
#pragma once
#include <string>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Streams/Stream.h"

class ILmxParserObserver {
 public:
  virtual ~ILmxParserObserver() {}
  // Each answer false stops the parse.
  virtual bool OnStartElement(const tq7PWString& name) = 0;
  virtual bool OnText(const tq7PWString& text) = 0;
  virtual bool OnEndElement(const tq7PWString& name) = 0;
};

class CLmxParser {
 public:
  enum : uint32 { kMaxChunkUnits = 65536, kMaxDepth = 32, kMaxDocumentBytes = 16u << 20 };
  void Set(tq7PStream* stream, ILmxParserObserver* observer) {
    m_stream = stream;
    m_observer = observer;
  }
  // True when the stream was read to its end with every report accepted.
  bool Parse();
  // Decodes &amp; &lt; &gt; &quot; &apos;, &#N; and &#xH; (others stay).
  static void DecodeReferences(std::u16string& text);

 private:
  enum TReader { k8Bit, kUtf8, kUtf16 };
  bool Fill();
  // Next byte, or false at the end of the data.
  bool NextByte(uint8& b);
  bool PeekByte(uint8& b);
  // One chunk; end is set when the data ended before a ">".
  // The text up to and including the next '>'; keep: a continuation of the
  // previous chunk, taken with its leading white space.
  bool ReadChunk(std::u16string& chunk, bool& end, bool keep);
  bool ReadByteChunk(std::u16string& chunk, bool& end, bool keep);
  bool ReadUnitChunk(std::u16string& chunk, bool& end, bool keep);
  bool Declaration(const std::u16string& chunk);
  bool StartTag(std::u16string& chunk);
  bool EndTag(std::u16string& chunk);
  bool CharacterData(std::u16string& chunk);
  // Character data of a CDATA section, taken as it stands (trimmed).
  bool CdataSection(std::u16string& chunk);
  bool Start(const tq7PWString& name);
  bool End(const tq7PWString& name);

  tq7PStream* m_stream = nullptr;
  ILmxParserObserver* m_observer = nullptr;
  TReader m_reader = k8Bit;
  std::vector<uint8> m_buffer;
  uint32 m_pos = 0, m_len = 0;
  uint64 m_total = 0;
  bool m_tooLong = false;
  uint32 m_depth = 0;
  // The last tag name and text reported (their room kept for the next).
  tq7PWString m_name;
  tq7PWString m_text;
};
