// The engine's drawing interface: a stateful pen-and-brush canvas with
// integer pixel coordinates. Operations return 1 for success (also when
// nothing was drawn) unless stated otherwise. Colours are red in bits 0-7,
// green 8-15, blue 16-23 and alpha 24-31; alpha 0 and 255 are both opaque.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// Declares an abstract canvas through which callers draw without knowing which concrete context,
// or which colour depth, is behind it. Pen, brush, fill mode and clip are set by separate calls
// and are not parameters of most shape calls, so the result of a shape call depends on the calls
// made before it. Many operations come as overloads taking loose integers, vec2i points or a
// recti. The header holds no drawing code: apart from the empty destructor, its methods are pure
// virtual and the work lies in derived classes.
class tq7POffscreen;
class tq7PAStringBase;
class tq7PWStringBase;
struct TSysBitmap;
// Vertex lists of the polygon scan converter.
class tq7PVertexList;
// These types appear below only as pointers or references, so a forward declaration is enough.
// Code that builds a vertex list or looks inside one needs the full definition as well.
class tq7PMultiVertexList;

// The values have gaps, so they cannot serve as a dense table index or loop range. The setters
// take the style as a plain int32, which means the compiler will not reject a number outside these
// enums.
enum { bsNull = 0, bsSolid = 1, bsTexture = 8 };
enum { psNull = 0, psSolid = 1, psDash = 3 };

// A derived class must override each pure method, the Reserved ones included, before it can be
// instantiated. Overriding one overload of a name hides its siblings for calls made through the
// derived type, unless a using declaration brings them back.
class tq7PDrawContext : public tq7Alloc {
 public:
  // Virtual, so deleting a context through a pointer to this class runs the derived destructor.
  virtual ~tq7PDrawContext() {}
  // The number in a Reserved name is its place in the declaration order, with the destructor as 1:
  // this is 2, and after the five state methods from SaveState to SetPen comes Reserved9.
  // Inserting, removing or moving a virtual method shifts the later places, so the numbers would
  // stop matching and code built against the old order would call the wrong method.
  virtual int32 Reserved2() = 0;
  virtual void Reserved3() = 0;

  // State.
  virtual int32 SaveState() = 0;
  virtual int32 RestoreState(int32 count) = 0;
  virtual int32 SetBrush(int32 style, uint32 color) = 0;
  virtual int32 SetBrushBitmap(tq7POffscreen* texture) = 0;
  virtual int32 SetPen(int32 style, int32 width, uint32 color) = 0;
  virtual int32 Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual int32 Reserved11() = 0;
  virtual int32 Reserved12() = 0;
  // The state getters are const and return the value itself, not a status. A returned 1 here is a
  // colour with red level 1, not a sign of success.
  virtual uint32 GetBrushColor() const = 0;
  virtual int32 GetBrushStyle() const = 0;
  virtual uint32 GetPenColor() const = 0;
  virtual int32 GetPenWidth() const = 0;
  virtual int32 GetPenStyle() const = 0;
  virtual void Reserved18() = 0;
  virtual int32 Reserved19() = 0;
  virtual int32 Reserved20() = 0;
  virtual int32 Reserved21() = 0;
  virtual int32 SetAuxValue(uint32 value) = 0;
  virtual uint32 GetAuxValue() const = 0;
  virtual int32 Reserved24() = 0;
  virtual int32 Reserved25() = 0;
  virtual int32 Reserved26() = 0;
  virtual int32 Reserved27() = 0;
  virtual int32 SetPolyFillMode(int32 mode) = 0;
  virtual int32 GetPolyFillMode() const = 0;
  virtual int32 Reserved30() = 0;
  virtual int32 SetRenderMode(int32 mode) = 0;
  virtual int32 SetStretchMode(int32 mode) = 0;
  virtual int32 GetRenderMode() const = 0;
  virtual int32 GetStretchMode() const = 0;
  virtual int32 Reserved35() = 0;

  // Pixels and pen.
  virtual uint32 SetPixel(int32 x, int32 y, uint32 color) = 0;
  virtual uint32 SetPixel(const vec2i& p, uint32 color) = 0;
  // Not const, unlike the state getters, so a pixel cannot be read through a const context.
  virtual uint32 GetPixel(int32 x, int32 y) = 0;
  virtual uint32 GetPixel(const vec2i& p) = 0;
  virtual int32 MoveTo(int32 x, int32 y) = 0;
  virtual int32 MoveTo(const vec2i& p) = 0;
  virtual int32 LineTo(int32 x, int32 y) = 0;
  virtual int32 LineTo(const vec2i& p) = 0;
  virtual int32 DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) = 0;
  virtual int32 DrawLine(const vec2i& p1, const vec2i& p2) = 0;
  virtual int32 Polyline(const vec2i* points, int32 count) = 0;
  virtual int32 Reserved47() = 0;
  // One points array serves several parts, with one entry in counts for each: counts of 3 and 2 go
  // with five points in a row. The total is not passed, so it has to agree with the sum of counts.
  virtual int32 PolyPolyline(const vec2i* points, const int32* counts, int32 partCount) = 0;

  // Shapes.
  virtual int32 Rectangle(int32 left, int32 top, int32 right, int32 bottom) = 0;
  virtual int32 Rectangle(const vec2i& corner1, const vec2i& corner2) = 0;
  virtual int32 Rectangle(const recti& rect) = 0;
  virtual int32 FillRect(int32 left, int32 top, int32 right, int32 bottom) = 0;
  virtual int32 FillRect(const vec2i& corner1, const vec2i& corner2) = 0;
  virtual int32 FillRect(const recti& rect) = 0;
  // Takes its own colour, where the FillRect overloads have no colour parameter. The rectangle
  // comes as a pointer here, not as a reference.
  virtual int32 FillSolidRect(const recti* rect, uint32 color) = 0;
  virtual int32 Ellipse(int32 left, int32 top, int32 right, int32 bottom) = 0;
  virtual int32 Ellipse(const vec2i& corner1, const vec2i& corner2) = 0;
  virtual int32 Ellipse(const recti& rect) = 0;
  virtual int32 Circle(int32 x, int32 y, int32 radius) = 0;
  virtual int32 Circle(const vec2i& centre, int32 radius) = 0;
  virtual int32 Arc(int32 x1, int32 y1, int32 x2, int32 y2, int32 start, int32 end) = 0;
  virtual int32 Arc(const vec2i& p1, const vec2i& p2, int32 start, int32 end) = 0;
  virtual int32 Arc(const recti& rect, int32 start, int32 end) = 0;
  virtual int32 Polygon(const vec2i* points, int32 count) = 0;
  virtual int32 PolyPolygon(const vec2i* points, const int32* counts, int32 polygonCount) = 0;
  virtual int32 DrawTriangleStrip(const vec2i* points, int32 count) = 0;
  virtual int32 DrawTriangleFan(const vec2i* points, int32 count) = 0;

  // Text (not drawn by the software contexts).
  virtual int32 TextOut(int32 x, int32 y, const tq7PAStringBase& text) = 0;
  virtual int32 TextOut(int32 x, int32 y, const tq7PWStringBase& text) = 0;
  // The raw pointer forms carry an explicit length, while the string class forms leave it to the
  // object.
  virtual int32 TextOut(int32 x, int32 y, const char* text, int32 length) = 0;
  virtual int32 TextOut(int32 x, int32 y, const wchar* text, int32 length) = 0;
  virtual int32 DrawText(const recti& rect, const tq7PAStringBase& text, uint32 flags) = 0;
  virtual int32 DrawText(const recti& rect, const tq7PWStringBase& text, uint32 flags) = 0;
  virtual int32 DrawText(const recti& rect, const char* text, int32 length, uint32 flags) = 0;
  virtual int32 DrawText(const recti& rect, const wchar* text, int32 length, uint32 flags) = 0;
  virtual int32 GetTextExtent(const tq7PAStringBase& text, vec2i& size) = 0;
  virtual int32 GetTextExtent(const tq7PWStringBase& text, vec2i& size) = 0;
  virtual int32 GetTextExtent(const char* text, int32 length, vec2i& size) = 0;
  virtual int32 GetTextExtent(const wchar* text, int32 length, vec2i& size) = 0;
  // widths comes without a capacity, so the callee cannot check it; the caller has to provide
  // enough room for the text it passes.
  virtual int32 GetCharWidths(const tq7PAStringBase& text, int32* widths) = 0;
  virtual int32 GetCharWidths(const tq7PWStringBase& text, int32* widths) = 0;
  virtual int32 GetCharWidths(const char* text, int32 length, int32* widths) = 0;
  virtual int32 GetCharWidths(const wchar* text, int32 length, int32* widths) = 0;

  // Blits and clipping.
  virtual int32 StretchBlit(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
                            int32 sx, int32 sy, int32 sw, int32 sh) = 0;
  virtual int32 StretchBlit(const vec2i& dest, const vec2i& destSize, const tq7POffscreen& source,
                            const vec2i& src, const vec2i& srcSize) = 0;
  virtual int32 StretchBlit(const recti& dest, const tq7POffscreen& source, const recti& src) = 0;
  // The rectangle arrives through out, since the return value is taken up by the status.
  virtual int32 GetClipRect(recti& out) const = 0;
  // A pointer, so a call can pass no rectangle at all; IntersectClipRect takes a reference and
  // always needs one.
  virtual int32 SetClipRect(const recti* rect) = 0;
  virtual int32 IntersectClipRect(const recti& rect) = 0;
  virtual int32 Reserved90() = 0;
  virtual int32 RectVisible(const recti& rect) const = 0;
  virtual int32 PtVisible(const vec2i& p) const = 0;
  virtual int32 Reserved93() = 0;
  virtual void Reserved94() = 0;
  virtual int32 Reserved95() = 0;
  virtual int32 Reserved96() = 0;
  virtual int32 Reserved97() = 0;
  virtual int32 BlitReserved98(int32 x, int32 y, const tq7POffscreen& source) = 0;
  virtual int32 BlitReserved99(const vec2i& p, const tq7POffscreen& source) = 0;
  virtual int32 BlitReserved100(int32 x, int32 y, const tq7POffscreen& source, uint32 key) = 0;
  virtual int32 BlitReserved101(const vec2i& p, const tq7POffscreen& source, uint32 key) = 0;
  virtual void Reserved102() = 0;
  virtual int32 IsAntialiased() const = 0;
  virtual int32 Reserved104() = 0;
  virtual int32 Reserved105() = 0;
  virtual void Reserved106() = 0;
  virtual int32 Reserved107() = 0;
  virtual TSysBitmap* GetSysBitmap() = 0;
  virtual void Reserved109() = 0;
  // Returned by value, which is why the full definition of vec2i has to be included above and a
  // forward declaration would not do.
  virtual vec2i GetRefPoint() const = 0;
  virtual void Reserved111() = 0;
  virtual void Reserved112() = 0;

  // Surface and the operations of the per-depth classes.
  virtual int32 Create(int32 width, int32 height, int32 memoryFlag) = 0;
  virtual int32 ResetSurface() = 0;
  virtual int32 SetTextureBrush(tq7POffscreen* texture, int32 kind, int32 a, int32 b, int32 c) = 0;
  virtual int32 DrawThickSegmentPart(const vec2i& p1, const vec2i& p2, float fraction) = 0;
  virtual int32 PolygonV(const tq7PVertexList& vertices) = 0;
  virtual int32 FillPolygonV(const tq7PVertexList& vertices) = 0;
  virtual int32 FillPolyPolygonV(const tq7PMultiVertexList& vertices) = 0;
  virtual int32 PolylineV(const tq7PVertexList& vertices) = 0;
  // A single count accompanies the parallel arrays, so one that is shorter than points cannot be
  // detected by the callee.
  virtual int32 PolygonZ(const vec2i* points, int32 count, const int32* depths,
                         const vec2i* textureCoords) = 0;
  virtual int32 PolylineZ(const vec2i* points, int32 count, const int32* depths) = 0;
};
