// Wide antialiased polylines with round ends and joined corners: a sparse
// scan converter over packed crossing records.
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

// The work area all engines share: record buffers of their own (never the
// scratch buffers other code borrows), the radix-sort tables, the polyline's
// points and the direction table. Drawing holds its lock.
class _PThickLineShared : public tq7Alloc {
 public:
  enum : uint32 { kRecords = 0x10000 };
  // Unit vectors in 16.16 at 22.5 degree steps, (cos, sin).
  static const int32 kDirections[7][2];

  _PThickLineShared();
  ~_PThickLineShared();
  // Makes the record buffers and the point array; 1 on success.
  int32 Init();
  void Release();

  // The process-wide area, made at platform start-up.
  static int32 StartUp();
  static void ShutDown();
  static _PThickLineShared* Get();

  uint32* records[2];
  uint32 histogram[256];
  uint32 offsets[256];
  tq7std::vector<vec2l> points;
  vec2l capPoints[10];
  uint32 count;
  tq7PCriticalSection lock;
};

class _PThickLineEngine : public tq7Alloc {
 public:
  // Largest surface whose rows and columns fit the crossing records.
  enum { kMaxWidth = 4095, kMaxHeight = 2047 };

  explicit _PThickLineEngine(tq7POffscreen* target);
  virtual ~_PThickLineEngine();
  virtual void SetColor(uint32 color) = 0;
  // alpha 0 ... 256 over count pixels from (x, y) to the right.
  virtual void BlendSpan(int32 x, int32 y, int32 count, int32 alpha) = 0;

  // Links the engine to the shared area; false when there is none.
  bool Link(_PThickLineShared* shared);
  // From the context's inclusive clip rectangle.
  void SetClip(const recti& clip);
  // Whether the target is small enough for the crossing records.
  bool CanDraw() const;
  // 0 when the polyline could not be drawn, else 1.
  int32 DrawPolyline(const vec2i* points, int32 count, int32 width, uint32 color);
  int32 DrawSegmentPart(const vec2i& p1, const vec2i& p2, float fraction, int32 width, uint32 color);

 protected:
  struct Fixed {
    int64 x, y;
  };
  bool AddEdge(const Fixed& a, const Fixed& b);
  bool AddPolygon(const Fixed* pts, int32 n);
  bool AddQuad(const Fixed& p, const Fixed& q, const Fixed& n);
  bool AddCap(const Fixed& s, const Fixed& e, int64 halfWidth);
  bool AddJoint(const Fixed& o, const Fixed& p, const Fixed& q, const Fixed& nPrev,
                const Fixed& nCur);
  void Flush();
  void SortRecords();
  void RenderRecords();
  Fixed Normal(const Fixed& p, const Fixed& q, int64 halfWidth) const;

  tq7POffscreen* m_pTarget;
  _PThickLineShared* m_pShared;
  int32 m_clipLeft, m_clipRight, m_clipTop, m_clipBottom;  // x in 1/16, y in 1/4 pixel
  int32 m_rowPitch;
  int32 m_bytesPerPixel;
  uint8 m_color[4];  // channels in pixel order, then alpha
  uint32 m_pixel;
  uint8 m_translucent;
};

// 24- and 32-bit surfaces: three colour bytes per pixel.
class _PThickLineEngine24 : public _PThickLineEngine {
 public:
  explicit _PThickLineEngine24(tq7POffscreen* target) : _PThickLineEngine(target) {}
  void SetColor(uint32 color) override;
  void BlendSpan(int32 x, int32 y, int32 count, int32 alpha) override;
};

// 16-bit 5-6-5 surfaces.
class _PThickLineEngine16 : public _PThickLineEngine {
 public:
  explicit _PThickLineEngine16(tq7POffscreen* target) : _PThickLineEngine(target) {}
  void SetColor(uint32 color) override;
  void BlendSpan(int32 x, int32 y, int32 count, int32 alpha) override;
};

// Length of a 16.16 vector: two Newton steps from a cheap estimate.
int64 TQ7FixedLength(int64 x, int64 y);
// Cosine in 16.16 of the angle between two 16.16 vectors.
int64 TQ7FixedCosine(int64 ax, int64 ay, int64 bx, int64 by);
