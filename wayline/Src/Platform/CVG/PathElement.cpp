/*
 * Replays a path stored in a binary stream on the cairo context. Draw reads one code byte at a
 * time, fetches the matching sub-command object and lets it read its own operands. The drawing
 * sub-commands extend cairo's path and hand the same points, made absolute, to the element, which
 * gathers them into the bounding box. What one sub-command leaves for the next (point record, last
 * control point, curve flag) lives in the element, so the objects can be reused, but they must run
 * in stream order.
 */
#include "Platform/CVG/PathElement.h"

#include <cmath>

#include "Platform/CVG/CVGLog.h"
#include "Platform/Imaging/Geometry2D.h"

namespace {

typedef CPathElement::ICommand ICommand;

// Relative operands are measured from cairo's own current point, not from the element's point
// record. The result is in user space, narrowed from double to float.
vec2 CurrentPoint(CCairoMgr& context) {
  double x = 0, y = 0;
  context.GetCurrentPoint(x, y);
  return vec2(float(x), float(y));
}

// A repeat count is a number truncated toward zero; below 1 it means no
// segments. Every segment takes bytes of the image, so a count beyond the
// bytes left (or not a number at all) is refused.
bool ReadCount(tq7PBinMem& stream, int32& count) {
  float v = 0;
  if (!stream.ReadFloat(&v) || !std::isfinite(v)) return false;
  if (v < 1) {
    count = 0;
    return true;
  }
  // Compared in double before the cast, as converting a float beyond the range of int32 is
  // undefined. With 40 bytes left, 3.7 gives 3 segments and 41 is refused.
  if (double(v) > double(stream.GetSize() - stream.GetPosition())) return false;
  count = int32(v);
  return true;
}

bool ReadPair(tq7PBinMem& stream, vec2& p) {
  return stream.ReadFloat(&p.x) && stream.ReadFloat(&p.y);
}

class CMoveTo : public ICommand, public CPathElement::IMove {
 public:
  // Nothing changes until both numbers are read. The start point counts toward the bounds even
  // when no segment follows it.
  bool Execute(CCairoMgr& context, tq7PBinMem& stream, CPathElement& path) override {
    vec2 p;
    if (!ReadPair(stream, p)) return false;
    path.SetPoint(p.x, p.y);
    path.AddPoint(p.x, p.y);
    context.MoveTo(p.x, p.y);
    path.SetCurve(false);
    return true;
  }
};

class CRelativeMoveTo : public ICommand, public CPathElement::IMove {
 public:
  bool Execute(CCairoMgr& context, tq7PBinMem& stream, CPathElement& path) override {
    vec2 d;
    if (!ReadPair(stream, d)) return false;
    // Has to be worked out before RelativeMoveTo shifts the current point.
    vec2 p = CurrentPoint(context) + d;
    path.SetPoint(p.x, p.y);
    path.AddPoint(p.x, p.y);
    context.RelativeMoveTo(d.x, d.y);
    path.SetCurve(false);
    return true;
  }
};

// The six line commands: count items of one or two numbers.
class CLineCommand : public ICommand, public CPathElement::ILine {
 public:
  enum Kind { kLine, kRelLine, kHorizontal, kRelHorizontal, kVertical, kRelVertical };
  explicit CLineCommand(Kind kind) : m_kind(kind) {}

  // A failed read in mid-list returns false but keeps the segments already added to cairo's path
  // and to the bounds.
  bool Execute(CCairoMgr& context, tq7PBinMem& stream, CPathElement& path) override {
    int32 count = 0;
    if (!ReadCount(stream, count)) return false;
    for (int32 i = 0; i < count; ++i) {
      vec2 v;
      bool pair = m_kind == kLine || m_kind == kRelLine;
      // The one-number kinds keep their operand in v.x, vertical lines included: at (10, 20) a
      // relative vertical 5 gives p = (10, 25).
      if (pair ? !ReadPair(stream, v) : !stream.ReadFloat(&v.x)) return false;
      // Read anew for each item, so that a relative offset counts from the end of the previous
      // segment.
      vec2 cur = CurrentPoint(context);
      vec2 p;
      switch (m_kind) {
        case kLine: p = v; context.LineTo(v.x, v.y); break;
        case kRelLine: p = cur + v; context.RelativeLineTo(v.x, v.y); break;
        case kHorizontal: p = vec2(v.x, cur.y); context.HorizontalLineTo(v.x); break;
        case kRelHorizontal: p = vec2(cur.x + v.x, cur.y); context.RelativeLineTo(v.x, 0); break;
        case kVertical: p = vec2(cur.x, v.x); context.VerticalLineTo(v.x); break;
        case kRelVertical: p = vec2(cur.x, cur.y + v.x); context.RelativeLineTo(0, v.x); break;
      }
      path.SetPoint(p.x, p.y);
      path.AddPoint(p.x, p.y);
    }
    // Also reached with a count of 0: a smooth curve that comes next has no control point to
    // reflect.
    path.SetCurve(false);
    return true;
  }

 private:
  Kind m_kind;
};

// The four curve commands: full or smooth (first control point reflected),
// absolute or relative.
class CCurveCommand : public ICommand, public CPathElement::ICurve {
 public:
  CCurveCommand(bool smooth, bool relative) : m_smooth(smooth), m_relative(relative) {}

  bool Execute(CCairoMgr& context, tq7PBinMem& stream, CPathElement& path) override {
    int32 count = 0;
    if (!ReadCount(stream, count)) return false;
    if (count < 1) {
      // Nothing drawn: a following smooth curve starts at the current point.
      path.SetLastControl(CurrentPoint(context));
      // Reflecting a control point that equals the current point gives that point again: cur * 2 -
      // cur.
      path.SetCurve(true);
      return true;
    }
    for (int32 i = 0; i < count; ++i) {
      vec2 c1, c2, end;
      // A full curve stores six numbers, a smooth one four, as its first control point is derived
      // below.
      if (!m_smooth && !ReadPair(stream, c1)) return false;
      if (!ReadPair(stream, c2) || !ReadPair(stream, end)) return false;
      vec2 cur = CurrentPoint(context);
      // Absolute coordinates of the two control points and the end point.
      vec2 a1, a2 = c2, a3 = end;
      // All relative operands are offsets from the start of the segment, not from one another.
      if (m_relative) {
        a2 = cur + c2;
        a3 = cur + end;
      }
      if (m_smooth) {
        // The last control point is mirrored through the current point: at (10, 10) with the
        // control at (8, 6) the result is (12, 14). A relative curve hands cairo the offset (2, 4)
        // instead.
        vec2 reflected = path.IsCurve() ? cur * 2.0f - path.GetLastControl() : cur;
        a1 = reflected;
        c1 = m_relative ? reflected - cur : reflected;
      } else {
        a1 = m_relative ? cur + c1 : c1;
      }
      path.AddCurve(a1, a2, a3);
      if (m_relative) {
        context.RelativeCurveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
      } else {
        context.CurveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
      }
      // Kept absolute even for relative curves, because the reflection works on absolute points.
      // Set inside the loop so that the next smooth segment of the same command reflects this one.
      path.SetLastControl(a2);
      path.SetCurve(true);
    }
    return true;
  }

 private:
  bool m_smooth;
  bool m_relative;
};

// This class and the seven after it only fix the constructor arguments, giving each code in
// MakeCommand a type of its own.
class CLineTo : public CLineCommand {
 public:
  CLineTo() : CLineCommand(kLine) {}
};
class CRelativeLineTo : public CLineCommand {
 public:
  CRelativeLineTo() : CLineCommand(kRelLine) {}
};
class CHorizontalLineTo : public CLineCommand {
 public:
  CHorizontalLineTo() : CLineCommand(kHorizontal) {}
};
class CRelativeHorizontalLineTo : public CLineCommand {
 public:
  CRelativeHorizontalLineTo() : CLineCommand(kRelHorizontal) {}
};
class CVerticalLineTo : public CLineCommand {
 public:
  CVerticalLineTo() : CLineCommand(kVertical) {}
};
class CRelativeVerticalLineTo : public CLineCommand {
 public:
  CRelativeVerticalLineTo() : CLineCommand(kRelVertical) {}
};
class CCurveTo : public CCurveCommand {
 public:
  CCurveTo() : CCurveCommand(false, false) {}
};
class CRelativeCurveTo : public CCurveCommand {
 public:
  CRelativeCurveTo() : CCurveCommand(false, true) {}
};
class CSmoothCurveTo : public CCurveCommand {
 public:
  CSmoothCurveTo() : CCurveCommand(true, false) {}
};
class CRelativeSmoothCurveTo : public CCurveCommand {
 public:
  CRelativeSmoothCurveTo() : CCurveCommand(true, true) {}
};

// Takes no operands and lets the path go on, so several subpaths can follow one another. It adds
// no point to the bounds.
class CClosePath : public ICommand {
 public:
  bool Execute(CCairoMgr& context, tq7PBinMem&, CPathElement& path) override {
    context.ClosePath();
    path.SetCurve(false);
    return true;
  }
};

// False is the stop signal for the loop in Draw, which still returns true and leaves the stream
// just behind this code byte.
class CEndOfPath : public ICommand {
 public:
  bool Execute(CCairoMgr&, tq7PBinMem&, CPathElement& path) override {
    path.SetCurve(false);
    return false;
  }
};

}  // namespace

CPathElement::CPathElement(CElementsMgr& table)
    : IGraphicsElement(table),
      m_firstPoint(true),
      m_point(0, 0),
      m_lastControl(-1, -1),
      m_curve(false) {
  // Null marks a sub-command that has not been made yet.
  for (ICommand*& c : m_commands) c = nullptr;
}

// The element owns its sub-commands; deleting an empty slot does nothing.
CPathElement::~CPathElement() {
  for (ICommand* c : m_commands) delete c;
}

void CPathElement::Reset() {
  m_bounds = rectf();
  // Makes the next point start a new box instead of extending the cleared one.
  m_firstPoint = true;
}

// Succeeds even when no point was added. The box is in path coordinates, without line width or
// transformation.
bool CPathElement::GetBounds(rectf& bounds) {
  bounds = m_bounds;
  return true;
}

// The first point sets all four edges, so a box never includes an origin the path did not touch.
void CPathElement::AddPoint(float x, float y) {
  if (m_firstPoint) {
    m_bounds = rectf(x, y, x, y);
    m_firstPoint = false;
    return;
  }
  m_bounds.ExtendByPoint(vec2(x, y));
}

// The point record must hold the start of the curve on entry. The box grows by points on the
// curve, not by the control points, which may lie far outside it.
void CPathElement::AddCurve(const vec2& p1, const vec2& p2, const vec2& p3) {
  const vec2 control[4] = {m_point, p1, p2, p3};
  for (double t = 0.0; t <= 1.0; t += 0.1) {
    vec2 p = tq7PGeometry2D::CubicBezierPoint(control, t);
    AddPoint(p.x, p.y);
  }
  // Adding 0.1 ten times in double ends just below 1, so the exact end point is added separately.
  m_point = p3;
  AddPoint(p3.x, p3.y);
}

// The caller owns the new object; null means that no sub-command has this code.
CPathElement::ICommand* CPathElement::MakeCommand(uint32 code) {
  switch (code) {
    case 7: return new CMoveTo();
    case 8: return new CRelativeMoveTo();
    case 9: return new CLineTo();
    case 10: return new CRelativeLineTo();
    case 11: return new CHorizontalLineTo();
    case 12: return new CRelativeHorizontalLineTo();
    case 13: return new CVerticalLineTo();
    case 14: return new CRelativeVerticalLineTo();
    case 15: return new CCurveTo();
    case 16: return new CRelativeCurveTo();
    case 17: return new CSmoothCurveTo();
    case 18: return new CRelativeSmoothCurveTo();
    case 19: return new CClosePath();
    case 20: return new CEndOfPath();
    default: return nullptr;
  }
}

// Makes each sub-command on first use and keeps it for later paths. The range check must come
// before the subtraction, which would otherwise index outside the table.
CPathElement::ICommand* CPathElement::GetCommand(uint32 code) {
  if (code < CVG_OP_FIRST_PATH_COMMAND || code > CVG_OP_LAST_PATH_COMMAND) return nullptr;
  ICommand*& slot = m_commands[code - CVG_OP_FIRST_PATH_COMMAND];
  if (!slot) slot = MakeCommand(code);
  return slot;
}

bool CPathElement::Draw(CCairoMgr& context, tq7PBinMem& stream) {
  if (!ReadFlags(stream)) return false;
  for (;;) {
    uint8 code = 0;
    if (!stream.ReadUInt8(&code)) return false;
    ICommand* command = GetCommand(code);
    if (!command) {
      // An unknown code cannot be skipped, because the length of its operands is unknown too.
      CVG_LOG_ERROR("Platform/PathElement", CVG_MSG_HANDLING, int32(code));
      return false;
    }
    if (!command->Execute(context, stream, *this)) break;
    // A path may end with the stream, without an end code.
    if (stream.IsEof()) break;
  }
  return true;
}
