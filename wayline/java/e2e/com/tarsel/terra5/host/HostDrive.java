package com.tarsel.terra5.host;

/** What the drive's host asks the started engine beside the bridge. */
public final class HostDrive {
  private HostDrive() {}

  /** The installed maps as "id name" lines; null without an engine. */
  public static native String installedMaps();

  /** The id of the installed map at the position, -1 for none, -2 without an engine. */
  public static native int mapAtPosition(double lat, double lon);

  /**
   * The place the map's bubble shows: "name TAB lat TAB lon TAB x TAB y", x and y the screen point (from the top left)
   * the map brings a shown place to; null without a bubble.
   */
  public static native String shownPlace();

  /** The navigation control's destination: "name TAB lat TAB lon"; null without one. */
  public static native String destination();

  /**
   * Routing, route count, waypoints, navigating, simulating, the current route's id (-1 none), guidance running, the
   * current route's length (m, -1 none).
   */
  public static native int[] routeState();

  /** The current route's length (m), duration (s), then its vertices (lat, lon) through the public route interface. */
  public static native double[] routeShape();

  /** The current route's instructions: "turn TAB street TAB metres from the start TAB lat TAB lon" lines. */
  public static native String routeInstructions();

  /** What the guidance reported to its navigation listener since the last call, one event a line. */
  public static native String navigationEvents();

  /** The guidance started as the user's "go" does. */
  public static native void startGuidance();

  /** The screen point (x, y from the top left) of the position in the map drawn; null when not in front. */
  public static native int[] screenPoint(double lat, double lon);

  /**
   * The guidance's progress: its state (7 following the route), navigation active, the waypoint-reached flag, the
   * metres to the next waypoint and the matched route link (-1 off the route); null without guidance.
   */
  public static native int[] guidance();

  /**
   * The current route's manoeuvres as guidance speaks them: "lat TAB lon TAB words" lines, the words those of the
   * manoeuvre's last spoken phrase in the voice's language; null without a route.
   */
  public static native String turnWords();

  /**
   * The road labels placed or drawn in the last frame, one a line: "alpha TAB marked TAB text TAB corners", the alpha
   * it was drawn with (0: placed, not drawn yet), 1 when its boxes are marked in the collision mask, and its glyph
   * runs' boxes, four "x,y" screen corners a run apart by spaces; null without a label manager.
   */
  public static native String placedRoadLabels();

  /**
   * The names placed in screen rectangles in the last frame (settlement, point and area names) in the lines of
   * placedRoadLabels(), each box as four corners; null without a label manager.
   */
  public static native String placedNames();

  /**
   * The guidance panel's box of the distance to the turn (value and unit) in the last frame: {left, top, right,
   * bottom} from the top left; null without the navigation screen's panel.
   */
  public static native int[] panelDistanceBox();

  /**
   * The road colours the map is drawn with, as colour words with red in their lowest byte: the fills of the eleven
   * road classes, their casings, then the tunnels' colour; null without an engine.
   */
  public static native int[] roadColours();

  /** The voice's words of the destination reached; null without a voice. */
  public static native String destinationWords();

  /** The voice's words of a sound id (a phrase, a number, a unit); null without a voice. */
  public static native String soundWords(int id);

  /**
   * The instruction layer over the drawn map: {display-style kind, guidance instruction held 1/0, layout, the
   * navigation screen's panel on the screen 1/0, its background box left, top, right, bottom}; null without it.
   */
  public static native int[] instructionLayer();

  /**
   * The guidance panel's texts of the last frame, one a line: distance to the turn and unit, next street, current
   * street, speed (or distance left) and unit, arrival and unit; null without the navigation screen's renderer.
   */
  public static native String panelTexts();

  /**
   * The distance units: {the settings store's "UnitSystem", the engine's unit system}, each 0 metric, 1 miles and
   * yards, 2 miles and feet, -1 when it cannot be read.
   */
  public static native int[] unitSystems();

  /** Forgets the probe (before the engine stops). */
  public static native void release();

  /**
   * The next turn's icon the guidance panel drew in its last frame: {icon id (-1 without one), its rectangle's left,
   * top, right, bottom}; null without the navigation screen's renderer.
   */
  public static native int[] panelTurnIcon();
}
