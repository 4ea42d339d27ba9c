// An English language file for runs that listen to guidance or read its
// instructions: the engine strings of the manoeuvre names, the instruction
// formats, the guidance panel's words and units and the voice's phrases (the recorded-phrase
// string ids of the prompt), over a numbered file whose other entries read
// "text <i>".
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Sound/Prompt.h"
#include "support/langz_writer.h"

namespace wayline_test {

// The voice's phrases by sound id (the prompt maps sound ids 1..132 onto
// engine strings 291..305 and 991..1095).
inline const std::vector<std::pair<uint16, std::u16string>>& EnglishPhrases() {
  static const std::vector<std::pair<uint16, std::u16string>> phrases = {
      {1, u"The route cannot be calculated"},
      {3, u"The route has been calculated"},
      {4, u"you will reach your destination"},
      {5, u"You have reached your waypoint"},
      {6, u"You have reached your destination"},
      {7, u"Please drive to a road on the map"},
      {8, u"The route contains toll roads"},
      {12, u"The route contains ferries"},
      {21, u"then"},
      {22, u"then"},
      {23, u"and then"},
      {27, u"Follow the road"},
      {28, u"Follow the road for a long way"},
      {29, u"at the first junction"},
      {30, u"at the second junction"},
      {37, u"take the exit"},
      {38, u"take the first exit"},
      {39, u"take the second exit"},
      {40, u"take the third exit"},
      {41, u"take the fourth exit"},
      {42, u"take the fifth exit"},
      {43, u"take the sixth exit"},
      {44, u"take the seventh exit"},
      {60, u"Please turn around when possible"},
      {61, u"make a U-turn"},
      {62, u"at the roundabout"},
      {66, u"In one kilometre"},
      {67, u"In one mile"},
      {68, u"In two"},
      {69, u"In three"},
      {70, u"In four"},
      {71, u"In five"},
      {72, u"In fifty"},
      {73, u"In one hundred"},
      {74, u"In one hundred and fifty"},
      {75, u"In two hundred"},
      {76, u"In two hundred and fifty"},
      {77, u"In three hundred"},
      {78, u"In four hundred"},
      {79, u"In five hundred"},
      {80, u"In six hundred"},
      {81, u"In seven hundred"},
      {82, u"In eight hundred"},
      {83, u"In nine hundred"},
      {85, u"follow the road"},
      {86, u"keep right"},
      {87, u"keep left"},
      {88, u"turn sharp right"},
      {89, u"turn sharp left"},
      {90, u"bear right"},
      {91, u"bear left"},
      {92, u"turn right"},
      {93, u"turn left"},
      {94, u"keep right"},
      {95, u"keep left"},
      {96, u"turn right and then immediately left"},
      {97, u"turn left and then immediately right"},
      {98, u"take the slip road"},
      {99, u"take the slip road"},
      {100, u"metres"},
      {101, u"metres"},
      {102, u"kilometres"},
      {103, u"kilometres"},
      {104, u"yards"},
      {105, u"yards"},
      {106, u"miles"},
      {107, u"miles"},
      {108, u"feet"},
      {109, u"feet"},
      {115, u"you will reach your waypoint"},
      {119, u"Follow the road for"},
      {120, u"towards %s"},
      {121, u"on"},
      {124, u"take the exit %s"},
      {128, u"kilometre"},
      {129, u"kilometres"},
      {130, u"mile"},
      {131, u"miles"},
      {132, u"metres"},
  };
  return phrases;
}

// The units the screens write after distances, speeds and times, by
// string id.
inline const std::map<int32, std::u16string>& EnglishUnitWords() {
  static const std::map<int32, std::u16string> units = {
      {238, u"m"},   {239, u"km"},   {240, u"yd"},  {241, u"mi"}, {242, u"ft"},
      {243, u"mph"}, {244, u"km/h"}, {679, u"min"}, {680, u"s"},  {699, u"h"},
  };
  return units;
}

// The engine strings of the instruction texts by string id.
inline const std::vector<std::pair<uint32, std::u16string>>& EnglishInstructionStrings() {
  static const std::vector<std::pair<uint32, std::u16string>> texts = {
      {22, u"Destination"},
      {24, u"Turn right"},
      {25, u"Turn left"},
      {26, u"Bear left"},
      {27, u"Bear right"},
      {28, u"Turn sharp right"},
      {29, u"Turn sharp left"},
      {30, u"Leave the roundabout"},
      {31, u"In the roundabout"},
      {32, u"Make a U-turn"},
      {33, u"Make a U-turn"},
      {34, u"Take the exit on the right"},
      {42, u"Take the slip road"},
      {43, u"Take the slip road"},
      {46, u"Turn left and then immediately right"},
      {47, u"Turn right and then immediately left"},
      {48, u"Keep left"},
      {49, u"Keep right"},
      {71, u"Unnamed road"},
      {127, u"Waiting for a position"},
      {209, u"Unnamed place"},
      {700, u"Demonstration"},
      {285, u"m"},
      {286, u"km"},
      {287, u"yd"},
      {288, u"mi"},
      {289, u"ft"},
      {706, u"h"},
      {707, u"min"},
      {708, u"s"},
      {995, u"You have reached your waypoint"},
      {1096, u"Follow %s for %s"},
      {1097, u"%s onto %s"},
      {1098, u"Continue for %s"},
  };
  return texts;
}

// The words of the search screen: its title and hint, and its menu of the
// kinds of search. (Ids 37 to 41 also name the turns of those kinds: the
// exit with its number, the left exit, leaving and entering the roundabout,
// following the road. A file gives an id one text; here the screen's.)
inline const std::map<int32, std::u16string>& EnglishSearchWords() {
  static const std::map<int32, std::u16string> words = {
      {21, u"Search"},    {67, u"Search around"},       {41, u"History"},     {39, u"Favourites"},
      {38, u"Contacts"},  {750, u"Alerts"},             {37, u"Address"},     {40, u"Points of interest"},
      {530, u"Coordinates"}, {139, u"Cancel"}, {520, u"Nothing found"},
  };
  return words;
}

// The words of the travel-mode question a route asks: its title and its
// first two modes.
inline const std::map<int32, std::u16string>& EnglishQuestionWords() {
  static const std::map<int32, std::u16string> words = {
      {431, u"Travel mode"}, {517, u"Fastest"}, {518, u"Shortest"},
  };
  return words;
}

// The notices the navigation control speaks itself, by string id.
inline const std::map<int32, std::u16string>& EnglishNoticeWords() {
  static const std::map<int32, std::u16string> words = {
      {1081, u"Route recalculated"},
  };
  return words;
}

// The English file: the numbered file of `uiCount` interface strings with
// the phrases, instruction strings and notices above; the units the voice says after
// a formatted distance (the text already names them) are empty.
inline LangWriter EnglishGuidance(int32 uiCount = 4) {
  LangWriter w = Numbered("eng", u"English", uiCount, "text");
  for (const auto& t : EnglishInstructionStrings()) w.strings[t.first] = t.second;
  for (const auto& t : EnglishUnitWords()) w.strings[size_t(t.first)] = t.second;
  for (const auto& t : EnglishSearchWords()) w.strings[size_t(t.first)] = t.second;
  for (const auto& t : EnglishQuestionWords()) w.strings[size_t(t.first)] = t.second;
  for (const auto& t : EnglishNoticeWords()) w.strings[size_t(t.first)] = t.second;
  for (const auto& p : EnglishPhrases()) w.strings[tq7Api::Audio::Prompt::PhraseStringId(p.first)] = p.second;
  for (uint16 unit = 128; unit <= 132; ++unit) w.strings[tq7Api::Audio::Prompt::PhraseStringId(unit)].clear();
  return w;
}

}  // namespace wayline_test
