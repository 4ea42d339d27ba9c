// The path shape: SVG-style sub-commands drawn through cairo, with the path's
// bounding box and the last control point that smooth curves reflect.
#pragma once
#include "Platform/CVG/CVGElements.h"

class CPathElement : public IGraphicsElement {
 public:
  enum { kCommandCount = CVG_OP_LAST_PATH_COMMAND - CVG_OP_FIRST_PATH_COMMAND + 1 };

  class ICommand : public tq7Alloc {
   public:
    virtual ~ICommand() {}
    // Reads the operands and extends the path; false ends the path.
    virtual bool Execute(CCairoMgr& context, tq7PBinMem& stream, CPathElement& path) = 0;
  };
  class IMove {};
  class ILine {};
  class ICurve {};

  explicit CPathElement(CElementsMgr& table);
  ~CPathElement() override;

  // Clears the bounds; the point record and the curve state carry over.
  void Reset() override;
  bool GetBounds(rectf& bounds) override;
  bool Draw(CCairoMgr& context, tq7PBinMem& stream) override;

  // State shared with the sub-commands.
  void AddPoint(float x, float y);
  // Samples the cubic from the point record through p1, p2 to p3 into the
  // bounds; the point record becomes p3.
  void AddCurve(const vec2& p1, const vec2& p2, const vec2& p3);
  void SetPoint(float x, float y) { m_point = vec2(x, y); }
  const vec2& GetPoint() const { return m_point; }
  void SetLastControl(const vec2& p) { m_lastControl = p; }
  const vec2& GetLastControl() const { return m_lastControl; }
  void SetCurve(bool curve) { m_curve = curve; }
  bool IsCurve() const { return m_curve; }

 private:
  ICommand* GetCommand(uint32 code);
  static ICommand* MakeCommand(uint32 code);

  ICommand* m_commands[kCommandCount];
  rectf m_bounds;
  bool m_firstPoint;
  vec2 m_point;
  vec2 m_lastControl;
  bool m_curve;
};
