package com.tarsel.terra5.host;

/** The cloud storage the engine was handed, asked as the engine asks it. */
public final class HostCloud {
  private HostCloud() {}

  static final int CHECK = 0, CREATE = 1, UPDATE = 2, AUTHORIZE = 3, DISCONNECT = 4, ADD = 5, REMOVE = 6;

  public static native boolean exists();

  /** A request of the kind for listener k (0 to 2; 3 none). */
  public static native void request(int kind, int listener, String text);

  /** Listener k's calls since the last look: "ok ", "error N ", "updated TEXT ". */
  public static native String events(int listener);

  /** Pending requests of a kind (check, create, update). */
  public static native int pending(int kind);

  /** An alert zone the screen controller adds (or removes). */
  public static native void alertZone(boolean add, double latitude, double longitude, int radius, String id);
  /** The screen controller's notices as its sound player and status-bar texts give them. */
  public static native void controllerNotices(String text, int duration);
  /** The controller's debug setter, as the search screen's debug word calls it. */
  public static native void debugMode(boolean on);
}
