// A voice prompt that records what guidance would have spoken: each Play as
// its sequence of sound ids and its text items. Ids can be rendered through
// a string table of the test for readable failures ("turn left|in 200 m").
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Sound/IPrompt.h"
#include "Sound/SoundService.h"

namespace wayline_test {

class SoundIdRecorder : public tq7Api::Audio::IPrompt {
 public:
  struct Played {
    std::vector<uint16> ids;
    std::vector<std::u16string> spoken, shown;
  };

  void Clear() override { m_queued = Played(); }
  void AddSoundId(uint16 id) override { m_queued.ids.push_back(id); }
  void AddSoundIds(const uint16* ids, uint32 count) override {
    for (uint32 i = 0; i < count; ++i) m_queued.ids.push_back(ids[i]);
  }
  void AddText(const wchar* spoken, const wchar* shown) override {
    m_queued.ids.push_back(uint16(1000 + m_queued.spoken.size()));
    m_queued.spoken.push_back(spoken ? spoken : u"");
    m_queued.shown.push_back(shown ? shown : u"");
  }
  uint32 GetItemsCount() const override { return uint32(m_queued.ids.size()); }
  uint16 GetItem(uint32 index) const override { return index < m_queued.ids.size() ? m_queued.ids[index] : 0; }
  bool IsTextSupported() const override {
    ++textSupportQuestions;
    return textSupported;
  }
  bool Play() override {
    played.push_back(m_queued);
    Clear();
    return true;
  }
  bool IsBusy() const override { return busy; }
  tq7Api::ISoundPlayer* GetPlayer() const override { return player; }
  // As the sound service would answer with or without the table.
  bool HasPhonemeConversion(const TLanguageCode&, const TLanguageCode&, int32 capability) const override {
    lastCapability = capability;
    return phonemes;
  }
  const TLanguageCode* GetLanguage() const override { return language; }
  tq7PWString GetString(uint16 id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? tq7PWString() : tq7PWString(it->second.c_str());
  }

  // One played prompt as "word|word|..." through the table; text items as
  // their spoken text, unknown ids as "#id".
  std::string Render(const Played& p) const {
    std::string out;
    for (uint16 id : p.ids) {
      if (!out.empty()) out += '|';
      auto it = strings.find(id);
      if (it != strings.end()) {
        out += it->second;
      } else if (id >= 1000 && size_t(id - 1000) < p.spoken.size()) {
        for (char16_t c : p.spoken[id - 1000]) out += c < 0x80 ? char(c) : '?';
      } else {
        out += "#" + std::to_string(id);
      }
    }
    return out;
  }
  // The English words of the sound ids the tests' voices use (the sections
  // of a voice bundle: numbers, units, turns, connectors, ordinals, notices).
  static const std::map<uint16, std::string>& EnglishWords() {
    static const std::map<uint16, std::string> words = {
        {3, "route ready"},    {4, "the destination"},  {5, "waypoint reached"}, {6, "destination reached"},
        {21, "and then"},      {22, "then"},            {23, "and"},              {27, "follow the road"},
        {38, "first"},         {39, "second"},          {40, "third"},            {41, "fourth"},
        {42, "fifth"},         {62, "at the roundabout take the"},                {66, "one kilometre"},
        {68, "2"},             {69, "3"},               {70, "4"},                {71, "5"},
        {72, "50"},            {73, "100"},             {74, "150"},              {75, "200"},
        {76, "250"},           {77, "300"},             {78, "400"},              {79, "500"},
        {80, "600"},           {81, "700"},             {82, "800"},              {83, "900"},
        {92, "turn right"},    {93, "turn left"},       {100, "metres"}};
    return words;
  }
  // One played prompt as its words (through the table, else EnglishWords)
  // with the ids beside them: "300 metres turn right (ids 77 100 92)".
  std::string Spoken(const Played& p) const {
    const std::map<uint16, std::string>& table = strings.empty() ? EnglishWords() : strings;
    std::string words, ids;
    for (size_t i = 0; i < p.ids.size(); ++i) {
      const uint16 id = p.ids[i];
      auto it = table.find(id);
      std::string word = it != table.end() ? it->second : "#" + std::to_string(id);
      if (it == table.end() && id >= 1000 && size_t(id - 1000) < p.spoken.size()) {
        word.clear();
        for (char16_t c : p.spoken[id - 1000]) word += c < 0x80 ? char(c) : '?';
      }
      words += (words.empty() ? "" : " ") + word;
      ids += (ids.empty() ? "" : " ") + std::to_string(id);
    }
    return words + " (ids " + ids + ")";
  }
  std::vector<std::string> RenderAll() const {
    std::vector<std::string> out;
    for (const Played& p : played) out.push_back(Render(p));
    return out;
  }

  std::vector<Played> played;
  std::map<uint16, std::string> strings;
  bool textSupported = false;
  // How often the voice was asked whether it speaks text (each decision of
  // the spoken turns asks once).
  mutable int textSupportQuestions = 0;
  bool busy = false;
  tq7Api::ISoundPlayer* player = nullptr;  // the speech player, when the voice speaks texts
  bool phonemes = true;                    // the sound service has the phoneme table
  mutable int32 lastCapability = 0;
  const TLanguageCode* language = nullptr;      // the voice's language
  std::map<uint16, std::u16string> texts;       // texts of sound ids (GetString)

 private:
  Played m_queued;
};

}  // namespace wayline_test
