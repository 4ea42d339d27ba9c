// Screen areas a map service is given for its screen elements, seen on
// their way in: a test program that links wayline_test_element_areas has
// the conversion of such an area into the device's orientation
// (CMapService::ToDeviceRect, which setting an element's area and placing
// the speed-alarm sign call; its inverse form is not noted) routed through this stand-in by the linker
// (--wrap), noted and then made.
#pragma once

namespace wayline_test {

// How many areas of that place and size were converted since the last Clear.
int ElementAreasSet(int x, int y, int width, int height);
void ClearElementAreas();

}  // namespace wayline_test
