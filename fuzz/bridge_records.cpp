// The byte records Java hands the bridge: read field by field (the first
// byte chooses the order of the readers), every text read written again and
// read back the same; the bytes also decoded as UTF-8 into engine strings.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "ByteBuffer.h"
#include "TString.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

bool SameText(const tq7Api::IString& a, const tq7Api::IString& b) {
  const int n = a.GetLength();
  if (n != b.GetLength()) return false;
  if (n <= 0) return true;
  return memcmp(a.GetBuffer(), b.GetBuffer(), sizeof(char16_t) * size_t(n)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ANDROID_LOG_FILE", "/dev/null", 0);  // (overruns are logged)
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const uint8_t order = data[0];
  TQ7::ByteBufferInput in(data + 1, int32_t(size - 1));
  for (int step = 0, failures = 0; failures < 4 && in.Left() > 0; ++step) {
    const int32_t before = in.Consumed();
    bool ok = false;
    switch ((order >> (2 * (step % 4))) & 3) {
      case 0: {
        int32_t v = 0;
        ok = in.ReadInt(v);
        break;
      }
      case 1: {
        double d = 0;
        ok = in.ReadDouble(d);
        break;
      }
      case 2: {
        tq7Api::TString text(u"kept");
        ok = in.ReadString(text);
        if (ok) {
          TQ7::ByteBuffer out;
          out.WriteString(text);
          TQ7::ByteBufferInput back(out.Data(), out.Size());
          tq7Api::TString again;
          Check(back.ReadString(again) && SameText(text, again) && back.Left() == 0);
        } else {
          Check(text.Compare(tq7Api::TString(u"kept")) == 0);  // a failed read leaves the text
        }
        break;
      }
      default:
        ok = in.SkipSwapped();
        break;
    }
    Check(in.Consumed() >= before && in.Left() >= 0);
    if (!ok) ++failures;
  }
  tq7Api::TString decoded;
  decoded.AssignUtf8(reinterpret_cast<const char*>(data), int(size));
  Check(decoded.GetLength() <= int(size));
  return 0;
}
