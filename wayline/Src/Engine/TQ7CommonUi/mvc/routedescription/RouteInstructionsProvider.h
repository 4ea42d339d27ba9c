// The instructions of the route the common UI's navigation control holds,
// read from the route's segments: their texts, street names, warning
// properties, distances and icons, by index.
#pragma once
#include <ApiString.h>
#include <RouteApi.h>

#include "Engine/ApiImpl/Routes.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class CTQ7CommonUiNavigation;
}
struct TBrowsedRoute;

class RouteInstructionsProvider {
 public:
  typedef tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> TInstructions;

  // Reads the instructions of the control's current route again; without a
  // control or route there is no description.
  void Refresh(tq7Api::CTQ7CommonUiNavigation* navigation);
  bool HasDescription() const { return m_hasDescription; }
  // 0 without a description.
  int32 GetCount() const { return m_hasDescription ? m_instructions.Count() : 0; }
  // The instruction's turn text and its follow-road text: 0, -15 without a
  // description, -12 for an index outside 0 .. count - 1.
  int32 FillTexts(int32 index, tq7Api::IString& simple, tq7Api::IString& detailed) const;
  // The street text and the two warning properties (a ferry on the
  // instruction's links; a flagged link), with the same results.
  int32 FillStreet(int32 index, tq7Api::IString& street, bool& ferry, bool& flagged) const;
  // The instruction of an index, or null.
  const tq7Api::IRouteInstruction* GetInstruction(int32 index) const;
  // The instructions as the step-by-step view browses them: one segment,
  // each at its junction (longitude, latitude) with its distance from the
  // start, signpost text and the two warning properties.
  void FillBrowsedRoute(TBrowsedRoute& out) const;

 private:
  int32 Check(int32 index) const;
  bool m_hasDescription = false;
  TInstructions m_instructions;
};
