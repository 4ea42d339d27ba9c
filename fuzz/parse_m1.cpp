// Key/value replies of the local search: the fuzzed bytes (up to the first
// zero) cut by ParseM1 with two delimiters taken from the input; every
// pointer handed out must lie in the text and be terminated there, and only
// delimiters may turn into zero bytes.
#include <cstring>
#include <vector>

#include "Engine/UI/ParseM1.h"
#include "wayline_fuzz.h"

namespace {

class Checker : public IParseM1Observer {
 public:
  Checker(const char* begin, const char* end, int stopAfter) : m_begin(begin), m_end(end), m_stop(stopAfter) {}
  int OnRecordEnd() override { return Next(); }
  int OnKeyValue(const char* k, const char* v) override {
    Inside(k);
    Inside(v);
    return Next();
  }

 private:
  void Inside(const char* p) {
    FUZZ_CHECK(p >= m_begin && p < m_end);
    FUZZ_CHECK(std::memchr(p, 0, size_t(m_end - p)) != nullptr);
  }
  int Next() { return ++m_calls == m_stop ? 0 : 1; }
  const char* m_begin;
  const char* m_end;
  int m_stop;
  int m_calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 3 || size > 1 << 16) return 0;
  const char line = char(data[0]), field = char(data[1]);
  const int stop = data[2] & 7;  // 0: never stop
  std::vector<char> text(data + 3, data + size);
  text.push_back(0);
  const std::vector<char> before = text;
  Checker checker(text.data(), text.data() + text.size(), stop);
  const int r = ParseM1(text.data(), line, field, checker);
  FUZZ_CHECK(r == 0 || r == 1);
  for (size_t i = 0; i < text.size(); ++i)
    FUZZ_CHECK(text[i] == before[i] || (text[i] == 0 && (before[i] == line || before[i] == field)));
  return 0;
}
