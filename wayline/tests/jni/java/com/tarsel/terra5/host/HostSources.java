package com.tarsel.terra5.host;

/** What the engine holds of the positions, satellites and compass readings Java fed it. */
public final class HostSources {
  private HostSources() {}

  /**
   * The current position of Java's source: method, state, valid, course flag and value, speed flag
   * and value, time, latitude, longitude, altitude, accuracy, reserved count, source time, fix
   * count, status, update interval, has address. Null without a source.
   */
  public static native double[] current();

  /** The current position's 32 satellites: in use, a, b, number, c each. */
  public static native int[] satellites();

  /** One sensor update, then latitude, longitude, fix flag, navigation has a fix. */
  public static native double[] sensorLocation();

  /** The last known position Java's source answers the engine: latitude, longitude, valid. */
  public static native double[] sourceLastKnown();

  /**
   * The position the screen controller's position service hands the sensor system: latitude,
   * longitude, valid, 1 when Java's source feeds that service. Null without one.
   */
  public static native double[] servicePosition();

  /** The common UI's last known position: latitude, longitude, valid. */
  public static native double[] lastKnown();

  /** Starts (true) or stops the compass source with a recording listener. */
  public static native int compassRecord(boolean on);

  /** The recorded listener calls: "{a, b, c, d} " readings and "N " availabilities. */
  public static native String compassEvents();

  /** The compass service (started when asked): status, heading, accuracy, two values. */
  public static native double[] compassService(boolean start);
}
