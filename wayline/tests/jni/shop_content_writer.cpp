// Writes what the Java host's shop tests add to their engine root: the
// content file of the Monaco map that the loopback content server hands out
// (the Monaco extract as map 12 of Monaco's country) and the interface
// texts of the shop's screens in the English language file of the phone
// and card folders (a tool of the tests).
//   wayline_jni_shop_content <root>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/langz_writer.h"
#include "support/monaco_region.h"

namespace {

const std::map<int32, std::u16string> kTexts = {
    {26, u"Maps"},          {135, u"Delete"},       {139, u"Cancel"},
    {603, u"E-mail"},       {623, u"Verify"},       {624, u"Confirm %s from its mail"},
    {625, u"Resend"},       {626, u"Change"},       {629, u"Sign in"},
    {631, u"Your address"}, {632, u"Accounts"},     {652, u"Free"},
    {765, u"Network one"},  {766, u"Network two"},  {807, u"Network three"},
    {812, u"Sent to %s"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <root>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const std::string& bytes = wayline_test::MonacoRegion();
  FILE* f = fopen((root + "/Monaco.content").c_str(), "wb");
  if (!f) return 1;
  const bool ok = !bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (fclose(f) != 0 || !ok) return 1;
  int32 count = 4;
  for (const auto& t : kTexts) count = std::max(count, t.first + 1);
  wayline_test::LangWriter w = wayline_test::Numbered("eng", u"English", count, "text");
  for (const auto& t : kTexts) w.strings[size_t(t.first)] = t.second;
  for (const char* part : {"/phone/", "/card/"}) wayline_test::WriteFile(root + part + "Data/StringRes/eng.langz", w.Build());
  return 0;
}
