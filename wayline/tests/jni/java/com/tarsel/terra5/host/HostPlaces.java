package com.tarsel.terra5.host;

/** What the started engine's map and navigation show (place_natives.cpp). */
final class HostPlaces {
  private HostPlaces() {}

  /** "name@lat,lon" of the bubble's place while one is shown, else "". */
  static native String bubble();

  static native void hideBubble();

  /** The position under a screen point of the main map, or null. */
  static native double[] mapPoint(int x, int y);

  /** "waypoints destination car|foot routing=0|1 route=0|1", "" without navigation. */
  static native String route();

  /** A boolean UI setting: 1, 0, or -1 when it cannot be read. */
  static native int boolSetting(int id);

  /** An integer UI setting, or -1 when it cannot be read. */
  static native int intSetting(int id);

  /** Stores an integer UI setting; false when it cannot be stored. */
  static native boolean setIntSetting(int id, int value);

  static native int zoomLevel();

  /** "text@x,y" of each settlement label of the last frame (its point on the screen), one a line. */
  static native String cityLabels();

  /** The common UI's current position (latitude, longitude), or null. */
  static native double[] position();

  static native boolean addContact(String name, String address, double latitude, double longitude);

  /** The names of a store's places (0 favourites), one a line. */
  static native String storeNames(int store);
}
