// Display styles of the instruction layer: where each element (street
// names, next turn, distances, lanes, compass, bubbles, menu, ...) sits on
// the screen, how large it is and with which font, for up to five reference
// screen sizes. Styles are read from small XML-like files in the resource
// folder, chosen per screen by the closest reference size and turned into
// pixel rectangles.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

namespace cui {
// The element kinds of the instruction layer.
enum TMapItem {
  EMIBubble = 0, EMIPushPinBubble, EMIBubbleDriveTo, EMIBubbleGoTo, EMICompass, EMIGpsArrow,
  EMIDirectionArrow, EMIDistanceToDirectionArrow, EMIAutoZoomOff, EMIRouteInstructionBgr,
  EMIRouteInstruction, EMINextInstructionBgr, EMIPrevInstructionBgr, EMITrafficSign,
  EMIDistanceToTrafficSign, EMITrafficInstruction, EMILaneInformationBgr, EMILaneInformation,
  EMINextStreetBgr, EMINextStreetName, EMIEmptySpace, EMISignPostBgr, EMISignPostBgrWhenTraffic,
  EMINextTurn, EMIDistanceToNextTurn, EMINextTurnMute, EMIStatusText, EMIArrivalTimeBgr,
  EMIArrivalTime, EMIDistanceBgr, EMIDistance, EMIDistanceBgrMax, EMIDistanceMax, EMISpeedAlarmBgr,
  EMIStatusTextBgr, EMICurrentStreetName, EMICurrentStreetBgr, EMITrafficIncident,
  EMINextStreetNameWhenTraffic, EMIDistanceToTrafficIncident, EMIUnitsToTrafficIncident,
  EMITrafficDelay, EMIMenu, EMIReserved43, EMIRouteInstructions, EMILeftArrow, EMIRightArrow,
  EMIDemoModePanel, EMINone = -1
};
constexpr int32 kMapItemCount = 48;
// The file tag of an item (null for 43 and out of range); the item of a tag
// (EMINone when unknown).
const char* MapItemTag(int32 item);
TMapItem MapItemFromTag(const char* tag);
}  // namespace cui

class CMapService;

// What the display styles ask of the instruction renderer, the navigation
// layout, the augmented-reality controller and the scene.
class INavInstructionsHost {
 public:
  virtual ~INavInstructionsHost() {}
  virtual double GetScreenDpi() = 0;
  // The view's size from the navigation layout.
  virtual void GetLayoutViewSize(int32& width, int32& height) = 0;
  // The screen size of the augmented-reality controller.
  virtual void GetScreenSize(int32& width, int32& height) = 0;
  virtual bool IsARViewOn() = 0;
  virtual bool IsMenuFlagSet() = 0;
  virtual bool IsMainMapService(CMapService* mapService) = 0;
  virtual int32 GetMapServiceViewWidth(CMapService* mapService) = 0;
  // The bottom of the auto-zoom-off button for that screen height.
  virtual int32 GetAutoZoomOffBottom(int32 screenHeight) = 0;
  // Instruction renderer and main map service.
  virtual void RelayoutInstructionLayer() = 0;
  virtual bool MainMapShowsRoutes() = 0;
  virtual bool RoutesFit() = 0;
  virtual void UpdateRoutesOnTheMap() = 0;
  virtual void RefitMap() = 0;
};

// The layout record of GetItemRect.
struct TItemLayout {
  int32 screenWidth = 0, screenHeight = 0;
  int32 left = 0, top = 0, right = 0, bottom = 0;
  int32 fontSize = 0;
  int32 yArrowPoint = 0;
};

struct TResolutionEntry {
  int32 item = -1;  // -1: empty entry
  double screenWidth = 0, screenHeight = 0;  // millimetres
  int32 corner = 0;
  double x = 0, y = 0, width = 0, height = 0;
  int32 keepRatio = 0;
  double font = 0;
  int32 yArrowPoint = 0;
  bool valid = false;
  int32 left = 0, top = 0, right = 0, bottom = 0, fontSize = 0;
};

class CNavInstructionsDisplayStyle : public tq7Alloc {
 public:
  enum { kEntries = 5 };

  CNavInstructionsDisplayStyle(int32 id, const wchar* fileName, CNavInstructionsDisplayStyle* alternate);

  bool LoadFromXML();
  int32 GetClosestResolutionIndex(cui::TMapItem item, int32 width, int32 height);
  bool GetItemRect(cui::TMapItem item, CMapService* mapService, TItemLayout& record);
  int32 GetId() const { return m_id; }
  const tq7PWString& GetFileName() const { return m_fileName; }
  const tq7PAString& GetProblems() const { return m_problems; }
  CNavInstructionsDisplayStyle* GetAlternate() const { return m_pAlternate; }
  const TResolutionEntry& GetEntry(int32 item, int32 index) const { return m_entries[item][index]; }
  void CopyEntriesFrom(const CNavInstructionsDisplayStyle& other);
  // Along the alternate chain.
  void ResetCachedLayout();
  void ResetScreenSize();

 private:
  void ParseLine(const tq7PAString& line, int32& item, int32& entry, bool& failed);
  void ParseResolution(const char* text, TResolutionEntry& e);
  bool ReadAttribute(const char* text, const char* name, bool required, int32& value);
  void AddProblem(const char* format, const char* arg);
  void ClearCache();

  CNavInstructionsDisplayStyle* m_pAlternate;
  TResolutionEntry m_entries[cui::kMapItemCount][kEntries];
  int32 m_id;
  tq7PWString m_fileName;
  tq7PAString m_problems;
  int32 m_chosen = -1;
  int32 m_chosenSize[2] = {-1, -1};
  int32 m_layoutSize[4] = {-1, -1, -1, -1};
  int32 m_margins[4] = {0, 0, 0, 0};
};

// Loads each style file once and hands out copies.
class CDisplayStyleProducer : public tq7Alloc {
 public:
  static CDisplayStyleProducer* Instance();
  // Destroys every prototype and the singleton.
  static void Release();
  CNavInstructionsDisplayStyle* Produce(int32 id, const wchar* fileName, CNavInstructionsDisplayStyle* alternate);
  uint32 GetPrototypeCount() const { return m_prototypes.size(); }
  virtual ~CDisplayStyleProducer();

 private:
  CDisplayStyleProducer() {}
  tq7std::vector<CNavInstructionsDisplayStyle*> m_prototypes;
};

// The instruction renderer's styles (at most 20).
class CNavInstructionsStyleList : public tq7Alloc {
 public:
  enum { kMaxStyles = 20 };
  static CNavInstructionsStyleList* Create();
  bool Add(int32 id, const wchar* fileName, const wchar* alternateFileName);
  CNavInstructionsDisplayStyle* FindById(int32 id);
  void Destroy();
  void ResetCachedLayout();
  void ResetScreenSize();
  int32 GetCount() const { return m_count; }

 private:
  CNavInstructionsStyleList() {}
  CNavInstructionsDisplayStyle* m_styles[kMaxStyles] = {};
  int32 m_count = 0;
};

// round(mm x dpi / 25.4), half away from zero; 10 when the DPI is below 1.
int32 MmToPixels(double mm);

class CNavInstructionsOrganizer {
 public:
  static void SetHost(INavInstructionsHost* host);
  static INavInstructionsHost* GetHost();
  static void SetTopMargin(int32 v);
  static void SetBottomMargin(int32 v);
  static void SetLeftMargin(int32 v);
  static void SetRightMargin(int32 v);
  static int32 GetTopMargin();
  // top, bottom, left, right.
  static void GetMargins(int32 out[4]);
  static void ZoomToRoutes();
};
