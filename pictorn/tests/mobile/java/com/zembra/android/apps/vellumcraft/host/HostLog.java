package com.zembra.android.apps.vellumcraft.host;

/** What native code wrote to the Android log, for tests. */
public final class HostLog {
  static {
    System.loadLibrary("pictorn_testhost");
  }

  private HostLog() {}

  /** Starts keeping the log lines (earlier kept lines are dropped). */
  public static native void start();

  /** Stops keeping lines. */
  public static native void stop();

  /** The "<letter>/<tag>: <text>" lines kept since start or the last drain. */
  public static native String drain();
}
