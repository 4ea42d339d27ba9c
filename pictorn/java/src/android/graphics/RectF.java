package android.graphics;

public class RectF {
  public float left;
  public float top;
  public float right;
  public float bottom;

  public RectF() {}

  public RectF(float left, float top, float right, float bottom) {
    set(left, top, right, bottom);
  }

  public void set(float left, float top, float right, float bottom) {
    this.left = left;
    this.top = top;
    this.right = right;
    this.bottom = bottom;
  }

  public final float width() {
    return right - left;
  }

  public final float height() {
    return bottom - top;
  }

  @Override
  public boolean equals(Object o) {
    if (!(o instanceof RectF)) {
      return false;
    }
    RectF r = (RectF) o;
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }

  @Override
  public int hashCode() {
    return java.util.Objects.hash(left, top, right, bottom);
  }

  @Override
  public String toString() {
    return "RectF(" + left + ", " + top + ", " + right + ", " + bottom + ")";
  }
}
