// An observer of the key/value reply cutter: "k=v" for each pair and "|"
// for each record end, in order, the keys as the cutter points at them;
// it answers 0 (stop) to call number stopAt (1-based), 1 to every other.
#pragma once
#include <string>
#include <vector>

#include "Engine/UI/ParseM1.h"

namespace wayline_test {

// Records "k=v" for a pair and "|" for a record end; answers 0 to call
// number stopAt (1-based).
class ParseM1Recorder : public IParseM1Observer {
 public:
  int OnRecordEnd() override { return Note("|"); }
  int OnKeyValue(const char* key, const char* value) override {
    keys.push_back(key);
    return Note(std::string(key) + "=" + value);
  }
  int Note(const std::string& s) {
    calls.push_back(s);
    return int(calls.size()) == stopAt ? 0 : 1;
  }
  std::vector<std::string> calls;
  std::vector<const char*> keys;
  int stopAt = 0;
};

}  // namespace wayline_test
