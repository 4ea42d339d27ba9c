package android.os;

public class Build {
  public static class VERSION {
    /** The platform's API level; settable on the host (below 16 is the compatibility mode). */
    public static int SDK_INT = 21;
  }
}
