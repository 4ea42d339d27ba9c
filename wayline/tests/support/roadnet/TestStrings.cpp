/*
 * Fills the table of interface texts that lookups by id read, and keeps the mutex-guarded resize
 * record of the one map reader that its callers share.
 */
#include "support/roadnet/TestStrings.h"

#include <string>

namespace roadnet_test {

TestStrings::TestStrings() {
  auto add = [this](int32 id, const std::u16string& text) { m_texts[id] = text; };
  add(24, u"Turn right");
  add(25, u"Turn left");
  add(31, u"In the roundabout");
  add(37, u"Take the ferry");
  add(40, u"Enter the roundabout");
  auto numbered = [&add](int32 first, int32 last, const std::u16string& word) {
    for (int32 id = first; id <= last; ++id) {
      std::string n = std::to_string(id);
      // The digits are ASCII, so widening them char by char is enough; id 50 becomes "Instruction
      // 50", which tells a test which id was asked for.
      add(id, word + u" " + std::u16string(n.begin(), n.end()));
    }
  };
  numbered(50, 65, u"Instruction");
  add(71, u"Unnamed road");
  add(876, u"Freeway %s");
  add(877, u"Expressway %s");
  add(878, u"Provincial %s");
  add(879, u"Highway %s");
  add(880, u"County %s");
  add(285, u"m");
  add(286, u"km");
  add(287, u"yd");
  add(288, u"mi");
  add(289, u"ft");
  numbered(290, 305, u"Phrase");
  add(706, u"h");
  add(707, u"min");
  add(708, u"s");
  add(995, u"Waypoint");
  add(996, u"Destination");
  add(1086, u"towards %s");
  add(1096, u"Follow %s for %s");
  add(1097, u"%s onto %s");
  add(1098, u"Continue for %s");
}

const wchar* TestStrings::GetStringUI(const int32& id) {
  auto it = m_texts.find(id);
  // The pointer refers to the stored string, so it holds only until Set changes that id; an
  // unknown id gives an empty text, not null.
  return it == m_texts.end() ? u"" : it->second.c_str();
}

std::u16string TestStrings::Text(int32 id) const {
  auto it = m_texts.find(id);
  return it == m_texts.end() ? u"" : it->second;
}

bool MaplessReader::ResizeFileCaches(uint32 mainSize, uint32 auxSize, uint32, uint32, bool) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A refused resize returns before the record, so Resizes lists accepted calls only.
  if (m_resizeFails) return false;
  m_resizes.emplace_back(mainSize, auxSize);
  return true;
}

std::vector<std::pair<uint32, uint32>> MaplessReader::Resizes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_resizes;
}

void MaplessReader::SetResizeFails(bool fails) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_resizeFails = fails;
}

IReader* FakeReader() {
  // One instance lasts for the whole process: recorded resizes pile up, and a failure switched on
  // stays until switched off.
  static MaplessReader s_reader;
  return &s_reader;
}

}  // namespace roadnet_test
