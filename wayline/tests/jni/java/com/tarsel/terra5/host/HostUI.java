package com.tarsel.terra5.host;

/** The engine's UI listener towards Java, asked as the engine asks it. */
public final class HostUI {
  private HostUI() {}

  /** "ok level mode", the out values starting at 7 and 8. */
  public static native String brightness();

  /** "result a b c", the out values starting at 0. */
  public static native String touch();

  /** "result text" of the date-time {year, month (from 1), day, hour, minute, second}. */
  public static native String formatDate(int[] fields, int flags);

  public static native String oldLandmarks(boolean internal);

  /** 0 listener-only question, 1 yes/no, 2 network needed, 3 social request of id; for recorder k. */
  public static native void ask(int kind, int recorder, int id, String text);

  public static native String answers(int recorder);

  /** Full-screen mode; then the engine's status-bar-hidden flag. */
  public static native boolean fullScreen(boolean on);

  /** A valid fix to the listener; last known latitude, current latitude, last known valid, method. */
  public static native double[] positionFix(double lat, double lon);

  /** Message, backlight, account, share, brightness; "type name id apiLevel emailCount". */
  public static native String misc();

  /** A map screenshot queued through the common UI's utility; its result. */
  public static native int queueScreenshot(double lat, double lon, String path, int width, int height);

  /** "result path" lines of the queued screenshots the utility's listener was told of. */
  public static native String screenshotsTold();
}
