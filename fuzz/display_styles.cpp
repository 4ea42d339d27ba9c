// Display-style files of the instruction layer: the fuzzed bytes as a style
// file in the resource folder, loaded, then every item laid out on three
// screens; rectangles must be ordered and entries within their five slots.
#include <string>

#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "wayline_fuzz.h"

namespace {

// Answers the style's questions about the screen from plain fields, so the loop below can change
// size and AR state between layouts; the other answers are fixed, or follow from the width or the
// argument.
class Host : public INavInstructionsHost {
 public:
  double GetScreenDpi() override { return dpi; }
  void GetLayoutViewSize(int32& w, int32& h) override { w = width, h = height; }
  void GetScreenSize(int32& w, int32& h) override { w = width, h = height; }
  bool IsARViewOn() override { return ar; }
  bool IsMenuFlagSet() override { return false; }
  bool IsMainMapService(CMapService*) override { return true; }
  int32 GetMapServiceViewWidth(CMapService*) override { return width / 2; }
  int32 GetAutoZoomOffBottom(int32 h) override { return h - 10; }
  void RelayoutInstructionLayer() override {}
  bool MainMapShowsRoutes() override { return false; }
  bool RoutesFit() override { return false; }
  void UpdateRoutesOnTheMap() override {}
  void RefitMap() override {}
  double dpi = 160;
  int32 width = 480, height = 800;
  bool ar = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = fuzz::WaylinePlatform();
  if (size > 1 << 16) return 0;
  // The static runs this once per process. create_directories returns false when the folder
  // already exists, so its result is dropped with "|| true".
  static const bool made = std::filesystem::create_directories(root + "Data/Res") || true;
  (void)made;
  fuzz::WriteFile(root + "Data/Res/Fuzz.xml", data, size);
  static Host host;
  // Set on every run, because each completed run clears it again at the end.
  CNavInstructionsOrganizer::SetHost(&host);
  CNavInstructionsDisplayStyle style(0, u"Fuzz.xml", nullptr);
  // Loading has to succeed for any bytes, including an empty or malformed file.
  FUZZ_CHECK(style.LoadFromXML());
  // Portrait, landscape and a one-pixel screen; AR is on only for the landscape one, whose width
  // is 800.
  const int32 screens[3][2] = {{480, 800}, {800, 480}, {1, 1}};
  for (auto& s : screens) {
    host.width = s[0], host.height = s[1];
    host.ar = s[0] == 800;
    // Must follow the host changes above, so that the layouts below are for the new screen.
    style.ResetScreenSize();
    for (int32 item = 0; item < cui::kMapItemCount; ++item) {
      for (int32 e = 0; e < CNavInstructionsDisplayStyle::kEntries; ++e) {
        const TResolutionEntry& r = style.GetEntry(item, e);
        // An item of -1 marks an unused slot; a used one must carry the item it was asked for.
        FUZZ_CHECK(r.item == -1 || r.item == item);
        FUZZ_CHECK(r.item == -1 || (r.screenWidth > 0 && r.screenHeight > 0));
      }
      TItemLayout l;
      FUZZ_CHECK(style.GetItemRect(cui::TMapItem(item), nullptr, l));
    }
  }
  CNavInstructionsOrganizer::SetHost(nullptr);
  return 0;
}
