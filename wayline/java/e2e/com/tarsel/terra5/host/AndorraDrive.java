package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The Andorra drive as a user makes it, through the Java bridge: the engine
 * started over the fixture's root, the first fix of drive.nmea with its
 * satellites, the map found at it, Encamp found by a map link and typed into
 * the search screen a link opens, the route to it from the current position (the details page's
 * "drive to", the travel mode asked as a Java dialog and answered) compared
 * with the fixture's reference route, the drive guided fix by fix with what the navigation
 * listener hears, and frames read back. Each check is named; a check whose
 * product side is not there yet says which issue it waits for instead of
 * passing.
 */
public final class AndorraDrive extends HostTestBase {
  static String root;
  static File out;
  static int skipped = 0;
  static final List<double[]> fixes = new ArrayList<>();  // lat, lon, speed (m/s), course, satellites
  static final List<double[]> reference = new ArrayList<>();  // the fixture's route: lat, lon
  static final List<double[]> detour = new ArrayList<>();  // the drive off the route: lat, lon
  static final List<String> streets = new ArrayList<>();  // the names of the reference route's ways
  // The extract's named streets near the drive: the polylines (lat, lon) of their ways by name.
  static final Map<String, List<List<double[]>>> namedStreets = new java.util.TreeMap<>();
  static final Map<String, String> expected = new java.util.HashMap<>();
  static int leaveFix = -1, rejoinFix = -1;  // the fixes nearest where the drive leaves and rejoins the route
  static String found;  // the place the search screen found: "name TAB lat TAB lon"
  static String linkPlace;  // the destination of the map link's route: "name TAB lat TAB lon"
  static double[] guided;  // the guided route: length, duration, then lat, lon pairs
  static String[] instructions = new String[0];  // the guided route's instructions
  static final List<String> probe = new ArrayList<>();  // "fix TAB event" lines of the navigation listener
  static final List<Integer> recalculations = new ArrayList<>();  // the fixes at which a new route was guided

  static void check(String name, Body body) {
    run(name, body, () -> {}, null);
  }

  static void skip(String name, int issue, String why) {
    ++skipped;
    System.out.println("[ skip ] " + name + ": waits for issue " + issue + " (" + why + ")");
  }

  /** ddmm.mmmm / dddmm.mmmm with its hemisphere as degrees. */
  static double degrees(String value, String hemisphere, int degreeDigits) {
    double d = Integer.parseInt(value.substring(0, degreeDigits)) + Double.parseDouble(value.substring(degreeDigits)) / 60.0;
    return hemisphere.equals("S") || hemisphere.equals("W") ? -d : d;
  }

  /** The drive's fixes: position and satellites from GGA, speed and course from the RMC after it. */
  static void readDrive(Path nmea) throws Exception {
    double[] fix = null;
    for (String line : Files.readAllLines(nmea)) {
      String[] f = line.split("\\*")[0].split(",");
      if (f[0].equals("$GPGGA")) {
        fix = new double[] {degrees(f[2], f[3], 2), degrees(f[4], f[5], 3), 0, 0, Integer.parseInt(f[7])};
      } else if (f[0].equals("$GPRMC") && fix != null) {
        fix[2] = Double.parseDouble(f[7]) * 1852.0 / 3600.0;
        fix[3] = f[8].isEmpty() ? 0 : Double.parseDouble(f[8]);
        fixes.add(fix);
        fix = null;
      }
    }
  }

  static double metres(double lat0, double lon0, double lat1, double lon1) {
    double n = (lat1 - lat0) * 111132.9;
    double e = (lon1 - lon0) * 111132.9 * Math.cos(Math.toRadians(lat0));
    return Math.sqrt(n * n + e * e);
  }

  // The time of drive.nmea's first fix (2026-06-01 10:00:00 UTC): the fixes
  // carry the log's times and the host runs under a system clock that starts
  // at it (the test's command), so the drive runs by day whenever it runs.
  static final long kDriveStart = 1780308000000L;

  /** Fix i through the bridge: its satellites (as many as the GGA counts), then the position. */
  static void feed(int i, long time) {
    double[] f = fixes.get(i);
    Native.JNIStartGpsSatellite();
    for (int sat = 1; sat <= (int) f[4]; ++sat) Native.JNISetGpsSatellite(sat, sat * 40.0, 20.0 + 5 * sat, 35.0, true);
    Native.JNISetGpsPosition(time, time, f[0], f[1], true, 1050.0, true, 5.0, true, f[3], true, f[2], 1);
  }

  static void tick(int n) throws InterruptedException {
    for (int i = 0; i < n; ++i) {
      Native.JNIEngineNotifyObservers();
      Thread.sleep(10);  // (the engine's timers follow the wall clock)
    }
  }

  static List<String> callNames() {
    List<String> names = new ArrayList<>();
    for (ScriptedHost.Call c : ScriptedHost.calls()) names.add(c.toString());
    return names;
  }

  static Map<String, Integer> threadsBefore;
  static final StringBuilder spoken = new StringBuilder(), events = new StringBuilder();
  static final boolean demo = System.getProperty("wayline.demo") != null;
  /** The region of the handset's English (GBR by default): its first language chooses the distance units. */
  static final String region = System.getProperty("wayline.region", "GBR");

  static void theEngineStartsOverTheRoot() throws Exception {
    // Java's location service starts and is available.
    ScriptedHost.answer("JNICallback_EnableGpsService", true);
    ScriptedHost.answer("JNICallback_IsPositionSourceAvailable", true);
    HostLog.start();
    startEngine(root, ".", ",");
    String log = HostLog.drain();
    List<String> calls = callNames();
    // The start-up callbacks in their order: Java's GL context made current,
    // its position source switched on, the screen controller asking its host
    // whether alerts are supported, the end of the start-up, then the last
    // known position Java keeps asked for.
    equal(List.of("EglIsInitialize()", "EglMakeCurrent()", "JNICallback_EnableGpsService()", "IsFeatureSupported(4)",
        "OnEngineInitFinished(0)", "GetLastKnownPosition()"), calls, "the start-up callbacks");
    check(log.contains("engine initialization successfully finished"), "the start-up's log line:\n" + log);
    // The device's language, then Java's speech engine, ready after the
    // start-up, speaks British and American English: the voice is chosen
    // again.
    ScriptedHost.selectedLocale = java.util.Locale.UK;
    ScriptedHost.supportedLocales = new java.util.Locale[] {java.util.Locale.UK, java.util.Locale.US};
    ScriptedHost.currentLocale = null;
    ScriptedHost.clearCalls();
    Native.JNISetAPILanguage("eng", region);
    Native.JNITTSVoiceUpdated();
  }

  static void theInstalledMapsHoldAndorraAtTheFirstFix() {
    String maps = HostDrive.installedMaps();
    check(maps != null, "an installed-maps list");
    check(maps.startsWith("20 ") || maps.contains("\n20 "), "the installed maps hold the Andorra map (20): <" + maps + ">");
    double[] f = fixes.get(0);
    equal(20, HostDrive.mapAtPosition(f[0], f[1]), "the installed map at the first fix " + f[0] + ", " + f[1]);
  }

  static void theFirstFixReachesTheEngine() throws Exception {
    double[] f = fixes.get(0);
    long t = kDriveStart;
    feed(0, t);
    tick(2);
    double[] p = HostSources.current();
    check(p != null, "Java's position source");
    equal(1.0, p[2], "the position is valid");
    check(metres(f[0], f[1], p[8], p[9]) < 1.0, "the source holds the fix: " + p[8] + ", " + p[9]);
    equal(1.0, p[3], "a course");
    check(Math.abs(p[4] - f[3]) < 0.5, "the course of the fix: " + p[4]);
    equal(1.0, p[5], "a speed");
    check(Math.abs(p[6] - 10.0) < 0.1, "10 m/s: " + p[6]);
    int[] sats = HostSources.satellites();
    int used = 0;
    for (int i = 0; i + 4 < sats.length; i += 5) used += sats[i];
    equal((int) f[4], used, "satellites in use (the GGA count)");
    double[] s = HostSources.sensorLocation();
    equal(1.0, s[2], "the engine's sensors have the fix");
    check(metres(f[0], f[1], s[0], s[1]) < 10.0, "the engine's location is the fix: " + s[0] + ", " + s[1]);
  }

  /** The rest of the drive, a fix a second of the fixes' clock with the engine's ticks between, guided when routed. */
  static void theEngineFollowsTheWholeDrive() throws Exception {
    long t = kDriveStart;
    double worst = 0;
    int withoutFix = 0, navigationFixes = 0;
    boolean speaking = false;
    ScriptedHost.clearCalls();
    if (guided != null) {
      // The user's "go" on the route shown.
      equal(false, Native.JNIEngineIsNavigationActive(), "Java hears of no guidance before the go");
      HostDrive.startGuidance();
      check(tickUntil(() -> HostDrive.routeState()[6] == 1, 10000), "guidance runs: " + java.util.Arrays.toString(HostDrive.routeState()));
      equal(true, Native.JNIEngineIsNavigationActive(), "Java hears that guidance runs");
      equal(false, Native.JNIEngineIsSimulationActive(), "Java hears of no simulation");
      frames.put(0, "drive_route.png");
      routeTurns.put(0, HostDrive.turnWords());
      routeLists.put(0, HostDrive.routeShape()[0] + "\n" + HostDrive.routeInstructions());
    }
    int firstTurn = -1;
    if (instructions.length > 1) {
      String[] j = instructions[1].split("\t");
      firstTurn = Math.max(1, nearestFix(new double[] {Double.parseDouble(j[3]), Double.parseDouble(j[4])}) - 8);
      frames.put(firstTurn, "drive_turn.png");
    }
    boolean detourFrame = false;
    frames.put(fixes.size() - 1, "drive_arrival.png");
    int recalculatedFrame = -1;
    int lastLength = HostDrive.routeState()[7];
    recordProbe(0);
    if (frames.containsKey(0)) writeFrame(0);
    for (int i = 1; i < fixes.size(); ++i) {
      t += 1000;
      feed(i, t);
      // (the guidance's timers follow the wall clock: 20 ms of them a fix)
      tick(2);
      // Java's speech engine ends a text one tick after it began.
      if (speaking) {
        Native.JNITTSPlayerNotifyFinished();
        speaking = false;
      }
      for (ScriptedHost.Call c : ScriptedHost.calls()) {
        if (c.method.equals("JNICallback_TTS_OnPlayerSpeak")) {
          spoken.append("t+").append(i).append(" s, fix ").append(i).append(": ").append(c.args[0]).append('\n');
          String text = String.valueOf(c.args[0]);
          spokenAt.put(i, text);
          check(!text.isEmpty() && !text.contains("%") && !text.matches("[0-9 ]+"), "a spoken text in words: <" + text + ">");
          speaking = true;
        } else if (!c.method.startsWith("Egl")) {
          events.append("t+").append(i).append(" s: ").append(c).append('\n');
        }
      }
      ScriptedHost.clearCalls();
      double[] s = HostSources.sensorLocation();
      double[] f = fixes.get(i);
      recordProbe(i);
      // A new route: the guided route's length changed.
      int[] state = HostDrive.routeState();
      if (state[7] != lastLength && lastLength >= 0 && state[7] >= 0) {
        recalculations.add(i);
        routeTurns.put(i, HostDrive.turnWords());
        // (the navigation control takes the new route over from the routing
        // worker, which runs in real time: on a loaded machine a few ticks
        // later)
        double[] shape = HostDrive.routeShape();
        for (int k = 0; shape == null && k < 300; ++k) {
          tick(1);
          shape = HostDrive.routeShape();
        }
        check(shape != null, "the new route of fix " + i + " through the public route interface");
        routeLists.put(i, shape[0] + "\n" + HostDrive.routeInstructions());
        events.append("fix ").append(i).append(": a new route of ").append(state[7]).append(" m\n");
        if (i > leaveFix && recalculatedFrame < 0 && leaveFix > 0) {
          // (a few fixes on: the new route drawn from the car's place on)
          recalculatedFrame = Math.min(i + 2, fixes.size() - 2);
          frames.put(recalculatedFrame, "drive_recalculated.png");
        }
      }
      if (state[7] >= 0) lastLength = state[7];
      // The detour's frame: at the first fix of the detour 15 m or more off
      // the route guided then once guidance heard the car off it (till then
      // the car is shown matched to the route), before a new route came.
      if (!detourFrame && leaveFix > 0 && i > leaveFix && i <= rejoinFix && recalculations.isEmpty()) {
        double[] now = HostDrive.routeShape();
        double away = now == null ? -1 : toLine(f, vertices(now));
        events.append("fix ").append(i).append(": ").append(Math.round(away)).append(" m off the route guided\n");
        if (away >= 15.0 && eventFixes("off route").stream().anyMatch(k -> k > leaveFix)) {
          detourFrame = true;
          frames.put(i, "drive_detour.png");
          events.append("fix ").append(i).append(": ").append(Math.round(toLine(f, vertices(now))))
              .append(" m off the route guided, no new route yet: the detour's frame\n");
        }
      }
      if (frames.containsKey(i)) writeFrame(i);
      if (s[2] != 1.0) {
        ++withoutFix;
        continue;
      }
      worst = Math.max(worst, metres(f[0], f[1], s[0], s[1]));
      if (s[3] == 1.0) ++navigationFixes;
    }
    equal(0, withoutFix, "fixes the engine's sensors did not take");
    check(worst < 10.0, "the engine's location follows the drive within 10 m: " + worst + " m");
    check(navigationFixes >= fixes.size() - 10, "navigation has a fix along the drive: " + navigationFixes + " of " + fixes.size());
    equal(20, HostDrive.mapAtPosition(fixes.get(fixes.size() - 1)[0], fixes.get(fixes.size() - 1)[1]),
        "the installed map at the last fix (Encamp)");
  }

  static final java.util.TreeMap<Integer, String> frames = new java.util.TreeMap<>();
  static final java.util.TreeMap<Integer, String> spokenAt = new java.util.TreeMap<>();
  // The guided routes' manoeuvres ("lat TAB lon TAB words" lines) by the fix each route came at.
  static final java.util.TreeMap<Integer, String> routeTurns = new java.util.TreeMap<>();
  // The guided routes' lengths and instruction lists (a length line, then routeInstructions()) by the fix each came at.
  static final java.util.TreeMap<Integer, String> routeLists = new java.util.TreeMap<>();
  static final Map<String, String> frameRoutes = new java.util.HashMap<>();  // frame name, route share drawn
  static final Map<String, int[]> frameLayers = new java.util.HashMap<>();  // frame name: HostDrive.instructionLayer()
  static final Map<String, String> framePanels = new java.util.HashMap<>();  // frame name: HostDrive.panelTexts()
  static final Map<String, int[]> frameTurnIcons = new java.util.HashMap<>();  // frame name: HostDrive.panelTurnIcon()
  static final Map<String, int[]> frameSamples = new java.util.HashMap<>();  // frame name: route samples coloured, all

  static void recordProbe(int fix) {
    for (String e : HostDrive.navigationEvents().split("\n")) {
      if (e.isEmpty()) continue;
      probe.add(fix + "\t" + e);
      events.append("fix ").append(fix).append(" navigation: ").append(e).append('\n');
    }
  }

  /** The frame after a few ticks at this fix, written as a PNG; the share of the route's samples drawn in its colour. */
  static void writeFrame(int fix) throws Exception {
    // The camera glides to the car (its zoom and tilt animate round the
    // car's place) and a route just guided is drawn anew: ticks until the
    // screen place of a point 100 m north of the car and the current route
    // stay put between two frames, so the frame read back shows the view and
    // the route the route's points are projected with.
    double[] car = fixes.get(fix);
    int[] before = HostDrive.screenPoint(car[0] + 0.0009, car[1]);
    double[] routeBefore = HostDrive.routeShape();
    for (int k = 0; k < 600; ++k) {
      tick(1);
      int[] now = HostDrive.screenPoint(car[0] + 0.0009, car[1]);
      double[] route = HostDrive.routeShape();
      boolean still = before != null && now != null && Math.abs(now[0] - before[0]) <= 1
          && Math.abs(now[1] - before[1]) <= 1 && java.util.Arrays.equals(route, routeBefore);
      before = now;
      routeBefore = route;
      // (the shown position glides towards the last fix at the car's speed
      // on the engine's clock, slower than this host gives fixes: the view
      // is read once the car is shown at its fix, the follow point)
      int[] fixAt = HostDrive.screenPoint(car[0], car[1]);
      boolean shown = fixAt != null && Math.abs(fixAt[0] - CAR_X) <= 6 && Math.abs(fixAt[1] - CAR_Y) <= 6;
      // (once guidance runs, the navigation screen draws its panel from
      // its own next frame on: a loaded machine can take a few ticks)
      int[] layer = HostDrive.instructionLayer();
      boolean laidOut = layer == null || layer[0] != 2 || layer[3] > 0;
      if (still && k >= 5 && laidOut && (shown || k >= 500)) break;
    }
    tick(1);
    String name = frames.get(fix);
    File frame = new File(out, name);
    int[] layer = HostDrive.instructionLayer();
    String panel = HostDrive.panelTexts();
    // (The current street's bar along the bottom while guided.)
    boolean streetBar = layer != null && layer[0] == 2 && panel != null && panel.split("\n", -1).length > 2
        && !panel.split("\n", -1)[2].isEmpty();
    frameLayers.put(name, layer);
    framePanels.put(name, panel);
    frameTurnIcons.put(name, HostDrive.panelTurnIcon());
    events.append(name).append(": instruction layer ").append(java.util.Arrays.toString(layer)).append(", panel texts ")
        .append(String.valueOf(panel).replace('\n', '|')).append('\n');
    check(HostGL.writePng(frame.getPath()), "written: " + frame);
    frameLabels.put(name, HostDrive.placedRoadLabels() + "names\n" + HostDrive.placedNames());
    double[] shape = HostDrive.routeShape();
    int samples = 0, coloured = 0;
    if (shape != null) {
      int[] last = null;
      for (double[] v : vertices(shape)) {
        int[] p = HostDrive.screenPoint(v[0], v[1]);
        if (p == null) {
          last = null;
          continue;
        }
        if (last != null) {
          double len = Math.hypot(p[0] - last[0], p[1] - last[1]);
          for (double d = 0; d < len; d += 20) {
            int x = (int) Math.round(last[0] + (p[0] - last[0]) * d / len), y = (int) Math.round(last[1] + (p[1] - last[1]) * d / len);
            if (x < 4 || y < 4 || x >= 796 || y >= 476 || underTheLayer(layer, streetBar, x, y)) continue;
            ++samples;
            if (routeColourNear(x, y)) ++coloured;
          }
        }
        last = p;
      }
    }
    frameRoutes.put(name, coloured + " of " + samples);
    frameSamples.put(name, new int[] {coloured, samples});
    frameDistanceBoxes.put(name, HostDrive.panelDistanceBox());
    streetColours(name, layer, streetBar);
    if (name.equals("drive_detour.png") || name.equals("drive_recalculated.png")) carAndRoute(name, fix, shape, layer, streetBar);
    events.append(name).append(": the car's fix at ")
        .append(java.util.Arrays.toString(HostDrive.screenPoint(fixes.get(fix)[0], fixes.get(fix)[1]))).append('\n');
    if (name.equals("drive_arrival.png")) arrivalStreets(fix, layer, streetBar);
    if (demo)
      System.out.println("java drive frame at fix " + fix + " (" + (samples == 0
              ? "the map following the car, no route left ahead"
              : "the route in its colour at " + coloured + " of " + samples + " points along it") + "): " + frame);
    events.append("frame ").append(name).append(" at fix ").append(fix).append(": route colour at ").append(coloured)
        .append(" of ").append(samples).append(" samples of the route on screen\n");
  }

  // The arrival frame: the car's fix on the screen (x, y; null when not in
  // front of the camera), then the samples along the streets the route ends
  // on that show a street's colour, and all of them.
  static int[] arrivalCar;
  static int[] arrivalStreetSamples;

  /**
   * In the frame just drawn at the destination: where the car's fix lies on the screen, and along the reference
   * route's last 250 m (the streets the drive ends on, projected with the frame's camera, every 20 px, beside the
   * car's square and the layer's boxes) how many samples have a pixel of a street within 4 px: a colour other than
   * the land's (the frame's commonest colour).
   */
  static void arrivalStreets(int fix, int[] layer, boolean streetBar) {
    double[] car = fixes.get(fix);
    arrivalCar = HostDrive.screenPoint(car[0], car[1]);
    int land = landColour();
    List<double[]> tail = new ArrayList<>();
    double along = 0;
    for (int i = reference.size() - 1; i >= 0 && along < 250; --i) {
      if (!tail.isEmpty()) {
        double[] a = tail.get(tail.size() - 1), b = reference.get(i);
        along += metres(a[0], a[1], b[0], b[1]);
      }
      tail.add(reference.get(i));
    }
    int samples = 0, street = 0;
    int[] last = null;
    for (double[] v : tail) {
      int[] p = HostDrive.screenPoint(v[0], v[1]);
      if (p != null && last != null) {
        double len = Math.hypot(p[0] - last[0], p[1] - last[1]);
        for (double d = 0; d < len; d += 20) {
          int x = (int) Math.round(last[0] + (p[0] - last[0]) * d / len), y = (int) Math.round(last[1] + (p[1] - last[1]) * d / len);
          if (x < 8 || y < 8 || x >= 792 || y >= 472 || underTheLayer(layer, streetBar, x, y)) continue;
          ++samples;
          int far = 0;
          for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) far = Math.max(far, colourDistance(HostGL.pixel(x + dx, y + dy), land));
          // (the land is drawn flat: the lightest streets differ from it by
          // about 20 in the colour sum, the main roads by far more)
          if (far > 12) ++street;
        }
      }
      last = p;
    }
    arrivalStreetSamples = new int[] {street, samples};
    events.append("drive_arrival.png: the car's fix at ").append(java.util.Arrays.toString(arrivalCar))
        .append(", land colour ").append(Integer.toHexString(land)).append(", a street's colour at ").append(street)
        .append(" of ").append(samples).append(" samples along the route's last 250 m\n");
  }

  // The frames' street colours: per frame, "street TAB samples in a road's colour TAB samples" of the two named
  // streets of the extract checked in it.
  static final Map<String, List<String>> frameStreets = new java.util.LinkedHashMap<>();
  static final Map<String, Integer> frameStreetsInView = new java.util.HashMap<>();  // the named streets in view
  // The guided frames' distance boxes: HostDrive.panelDistanceBox() of each.
  static final Map<String, int[]> frameDistanceBoxes = new java.util.HashMap<>();
  // The detour's and the new route's frames: {the car's fix x, y on the screen, its least distance (px) to the
  // route drawn, the metres from the car's fix to the route's first vertex, route samples near the car in the
  // route's colour, those samples, the follow point's (where the car is drawn) least distance to the route}.
  static final Map<String, double[]> frameCarRoutes = new java.util.HashMap<>();

  /** A colour word (red in its lowest byte) as an RGBA pixel. */
  static int rgba(int word) {
    return (word & 0xFF) << 24 | ((word >>> 8) & 0xFF) << 16 | ((word >>> 16) & 0xFF) << 8 | 0xFF;
  }

  /**
   * The screen points every 20 px along the polyline (lat, lon) projected with the frame's camera, on the screen
   * (8 px in from its edges), beside what the instruction layer draws over the map and the placed labels' boxes.
   */
  static List<int[]> screenSamples(List<double[]> line, int[] layer, boolean streetBar, List<PlacedLabel> labels) {
    List<int[]> out = new ArrayList<>();
    int[] last = null;
    for (double[] v : line) {
      int[] p = HostDrive.screenPoint(v[0], v[1]);
      if (p != null && last != null) {
        double len = Math.hypot(p[0] - last[0], p[1] - last[1]);
        for (double d = 0; d < len && len < 4000; d += 20) {
          int x = (int) Math.round(last[0] + (p[0] - last[0]) * d / len), y = (int) Math.round(last[1] + (p[1] - last[1]) * d / len);
          if (x < 8 || y < 8 || x >= 792 || y >= 472 || underTheLayer(layer, streetBar, x, y)) continue;
          boolean hidden = false;
          for (PlacedLabel l : labels) hidden |= l.inBoxes(x + 0.5, y + 0.5, 3);
          if (!hidden) out.add(new int[] {x, y});
        }
      }
      last = p;
    }
    return out;
  }

  /**
   * A pixel within 3 px of a road's colour: nearer one of the map's road colours than a third of that colour's
   * distance from the land (the frame's commonest colour), and within 30.
   */
  static boolean roadColourNear(int x, int y, List<Integer> roads, int land) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        int c = HostGL.pixel(x + dx, y + dy);
        for (int road : roads)
          if (colourDistance(c, road) <= Math.min(30, colourDistance(road, land) / 3)) return true;
      }
    return false;
  }

  /** The frame's commonest colour (the land), as RGBA with its alpha cleared. */
  static int landColour() {
    Map<Integer, Integer> counts = new java.util.HashMap<>();
    for (int y = 2; y < 476; y += 8)
      for (int x = 2; x < 796; x += 8) counts.merge(HostGL.pixel(x, y) & 0xFFFFFF00, 1, Integer::sum);
    int land = 0, most = 0;
    for (Map.Entry<Integer, Integer> e : counts.entrySet())
      if (e.getValue() > most) {
        most = e.getValue();
        land = e.getKey();
      }
    return land;
  }

  /**
   * In the frame just drawn: two named streets of the extract in view (those with the most samples on the screen,
   * streets the route does not take first), each sampled every 20 px along its ways as the frame's camera projects
   * them, and how many of the samples have a pixel of a road's colour near them (or, where the guided route is drawn
   * over the street, of the route's).
   */
  static void streetColours(String name, int[] layer, boolean streetBar) {
    int[] table = HostDrive.roadColours();
    List<Integer> roads = new ArrayList<>();
    if (table != null)
      for (int c : table) roads.add(rgba(c));
    int land = landColour();
    List<PlacedLabel> labels = placedLabels(frameLabels.get(name));
    java.util.Set<String> routeStreets = new java.util.HashSet<>(streets);
    String panel = framePanels.get(name);
    if (panel != null)
      for (String t : panel.split("\n")) routeStreets.add(t.trim());
    // The route drawn over the streets: its segments on the screen.
    List<int[]> route = new ArrayList<>();
    double[] shape = HostDrive.routeShape();
    if (shape != null && HostDrive.routeState()[6] == 1) {
      int[] last = null;
      for (double[] v : vertices(shape)) {
        int[] p = HostDrive.screenPoint(v[0], v[1]);
        if (p != null && last != null) route.add(new int[] {last[0], last[1], p[0], p[1]});
        last = p;
      }
    }
    java.util.function.BiPredicate<Integer, Integer> underRoute = (x, y) -> {
      for (int[] s : route) {
        double dx = s[2] - s[0], dy = s[3] - s[1], l = dx * dx + dy * dy;
        double t = l == 0 ? 0 : Math.max(0, Math.min(1, ((x - s[0]) * dx + (y - s[1]) * dy) / l));
        if (Math.hypot(s[0] + t * dx - x, s[1] + t * dy - y) <= 12) return true;
      }
      return false;
    };
    List<Object[]> inView = new ArrayList<>();  // name, samples, taken by the route
    for (Map.Entry<String, List<List<double[]>>> street : namedStreets.entrySet()) {
      List<int[]> samples = new ArrayList<>();
      for (List<double[]> way : street.getValue()) samples.addAll(screenSamples(way, layer, streetBar, labels));
      if (samples.size() < 3) continue;
      int under = 0;
      for (int[] p : samples)
        if (underRoute.test(p[0], p[1])) ++under;
      inView.add(new Object[] {street.getKey(), samples, routeStreets.contains(street.getKey()) || 2 * under >= samples.size()});
    }
    inView.sort((a, b) -> a[2] != b[2] ? ((Boolean) a[2] ? 1 : -1)
                                        : Integer.compare(((List<?>) b[1]).size(), ((List<?>) a[1]).size()));
    List<String> out = new ArrayList<>();
    for (int k = 0; k < inView.size() && k < 2; ++k) {
      @SuppressWarnings("unchecked")
      List<int[]> samples = (List<int[]>) inView.get(k)[1];
      int coloured = 0;
      for (int[] p : samples)
        if (roadColourNear(p[0], p[1], roads, land) || (underRoute.test(p[0], p[1]) && routeColourNear(p[0], p[1])))
          ++coloured;
      out.add(inView.get(k)[0] + "\t" + coloured + "\t" + samples.size());
    }
    frameStreets.put(name, out);
    frameStreetsInView.put(name, inView.size());
    List<String> said = new ArrayList<>();
    for (String line : out) {
      String[] f = line.split("\t");
      said.add(f[0] + " (" + f[1] + " of " + f[2] + " samples)");
    }
    StringBuilder colours = new StringBuilder();
    for (int c : roads) colours.append(' ').append(Integer.toHexString(c >>> 8));
    events.append(name).append(": land ").append(Integer.toHexString(land >>> 8)).append(", road colours")
        .append(colours).append("; ").append(inView.size()).append(" named streets of the extract in view, checked ")
        .append(said).append('\n');
  }

  /**
   * In the detour's or the new route's frame just drawn: where the car's fix lies on the screen, how far (px) from
   * the route drawn (every segment of it projected), how far (m) the route's first vertex lies from the fix, and
   * along the route from its vertex nearest the car its first five samples beyond the car's square in the route's
   * colour.
   */
  static void carAndRoute(String name, int fix, double[] shape, int[] layer, boolean streetBar) {
    double[] car = fixes.get(fix);
    int[] at = HostDrive.screenPoint(car[0], car[1]);
    double nearest = 1e9, drawn = 1e9, start = -1;
    int near = 0, coloured = 0;
    if (at != null && shape != null) {
      List<double[]> line = vertices(shape);
      start = metres(car[0], car[1], line.get(0)[0], line.get(0)[1]);
      int[] last = null;
      for (double[] v : line) {
        int[] p = HostDrive.screenPoint(v[0], v[1]);
        if (p != null && last != null) {
          double dx = p[0] - last[0], dy = p[1] - last[1], l = dx * dx + dy * dy;
          double t = l == 0 ? 0 : Math.max(0, Math.min(1, ((at[0] - last[0]) * dx + (at[1] - last[1]) * dy) / l));
          nearest = Math.min(nearest, Math.hypot(last[0] + t * dx - at[0], last[1] + t * dy - at[1]));
          double u = l == 0 ? 0 : Math.max(0, Math.min(1, ((CAR_X - last[0]) * dx + (CAR_Y - last[1]) * dy) / l));
          drawn = Math.min(drawn, Math.hypot(last[0] + u * dx - CAR_X, last[1] + u * dy - CAR_Y));
        }
        last = p;
      }
      int from = 0;
      for (int k = 1; k < line.size(); ++k)
        if (metres(car[0], car[1], line.get(k)[0], line.get(k)[1])
            < metres(car[0], car[1], line.get(from)[0], line.get(from)[1]))
          from = k;
      List<int[]> ahead = screenSamples(line.subList(Math.max(0, from - 1), line.size()), layer, streetBar, List.of());
      for (int[] p : ahead) {
        if (near == 5) break;
        if (Math.hypot(p[0] - at[0], p[1] - at[1]) > 250) continue;
        ++near;
        if (routeColourNear(p[0], p[1])) ++coloured;
      }
    }
    frameCarRoutes.put(name, new double[] {at == null ? -1e9 : at[0], at == null ? -1e9 : at[1], nearest, start, coloured, near, drawn});
    events.append(name).append(String.format(": the car's fix at %s, %.0f px from the route drawn (the car drawn at "
            + "the follow point %.0f px from it), whose first vertex lies %.0f m from the fix; %d of %d route samples "
            + "near the car in the route's colour%n", java.util.Arrays.toString(at), nearest, drawn, start, coloured, near));
  }

  /**
   * Each frame shows two named streets of the extract in view (both where the extract has only one there: in Encamp
   * it names few) in a road's colour along their places.
   */
  static void theFramesShowTheirStreetsInRoadColours() {
    for (String name : new String[] {"drive_start.png", "drive_route.png", "drive_turn.png", "drive_detour.png",
             "drive_recalculated.png", "drive_arrival.png"}) {
      List<String> checked = frameStreets.get(name);
      check(checked != null && !checked.isEmpty() && checked.size() == Math.min(2, frameStreetsInView.get(name)),
          name + ": two named streets of the extract in view: " + checked);
      for (String line : checked) {
        String[] f = line.split("\t");
        int coloured = Integer.parseInt(f[1]), samples = Integer.parseInt(f[2]);
        check(coloured >= 0.75 * samples, name + ": the street \"" + f[0] + "\" in a road's colour along it: " + coloured
            + " of " + samples + " samples");
      }
    }
  }

  /**
   * What tesseract reads (one line of text) in each line of the box cut out of the frame: its rows of text (where
   * pixels differ from the box's commonest colour) one after the other, each turned black on white, scaled up three
   * times; the lines read joined by a space. The cut-outs are written beside the frames.
   */
  static String readBox(java.awt.image.BufferedImage frame, int[] box, File cuts, String prefix) throws Exception {
    int x0 = Math.max(0, box[0]), y0 = Math.max(0, box[1]);
    int x1 = Math.min(frame.getWidth(), box[2]), y1 = Math.min(frame.getHeight(), box[3]);
    int w = x1 - x0, h = y1 - y0;
    if (w < 4 || h < 4) return "";
    Map<Integer, Integer> counts = new java.util.HashMap<>();
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) counts.merge(frame.getRGB(x, y) & 0xFFFFFF, 1, Integer::sum);
    int bg = java.util.Collections.max(counts.entrySet(), Map.Entry.comparingByValue()).getKey() << 8;
    int[][] ink = new int[h][w];
    int[] rowInk = new int[h];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ink[y][x] = colourDistance(frame.getRGB(x0 + x, y0 + y) << 8, bg);
        rowInk[y] = Math.max(rowInk[y], ink[y][x]);
      }
    List<String> lines = new ArrayList<>();
    for (int y = 0; y < h;) {
      if (rowInk[y] <= 120) {
        ++y;
        continue;
      }
      int top = y, most = 0;
      while (y < h && (rowInk[y] > 120 || (y + 1 < h && rowInk[y + 1] > 120))) most = Math.max(most, rowInk[y++]);
      int bottom = y, left = w, right = -1;
      for (int r = top; r < bottom; ++r)
        for (int x = 0; x < w; ++x)
          if (ink[r][x] > most / 2) {
            left = Math.min(left, x);
            right = Math.max(right, x);
          }
      if (right < left || bottom - top < 4) continue;
      int pad = 8, lw = right - left + 1 + 2 * pad, lh = bottom - top + 2 * pad;
      java.awt.image.BufferedImage small = new java.awt.image.BufferedImage(lw, lh, java.awt.image.BufferedImage.TYPE_BYTE_GRAY);
      for (int yy = 0; yy < lh; ++yy)
        for (int xx = 0; xx < lw; ++xx) {
          int sx = left + xx - pad, sy = top + yy - pad;
          int d = sx < 0 || sy < top || sx >= w || sy >= bottom ? 0 : ink[sy][sx];
          small.getRaster().setSample(xx, yy, 0, 255 - Math.min(255, d * 255 / Math.max(1, most)));
        }
      java.awt.image.BufferedImage big = new java.awt.image.BufferedImage(3 * lw, 3 * lh, java.awt.image.BufferedImage.TYPE_BYTE_GRAY);
      java.awt.Graphics2D g = big.createGraphics();
      g.setRenderingHint(java.awt.RenderingHints.KEY_INTERPOLATION, java.awt.RenderingHints.VALUE_INTERPOLATION_BICUBIC);
      g.drawImage(small, 0, 0, 3 * lw, 3 * lh, null);
      g.dispose();
      for (int yy = 0; yy < 3 * lh; ++yy)
        for (int xx = 0; xx < 3 * lw; ++xx)
          big.getRaster().setSample(xx, yy, 0, big.getRaster().getSample(xx, yy, 0) < 128 ? 0 : 255);
      File cut = new File(cuts, prefix + "_" + lines.size() + ".png");
      javax.imageio.ImageIO.write(big, "png", cut);
      Process p = new ProcessBuilder("tesseract", cut.getPath(), "-", "--psm", "7")
                      .redirectError(ProcessBuilder.Redirect.DISCARD).start();
      String text = new String(p.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8);
      check(p.waitFor() == 0, "tesseract read " + cut);
      lines.add(text.trim());
    }
    return String.join(" ", lines);
  }

  /**
   * In the guided frames OCR reads the guidance panel's distance box (the value and its unit) as the guidance's
   * distance text of that moment: its digits exactly, the unit's letters case and spaces aside; in the turn frame and
   * in at least one other.
   */
  static void thePanelsDistanceIsRead() throws Exception {
    File cuts = new File(out, "labels");
    cuts.mkdirs();
    List<String> read = new ArrayList<>(), right = new ArrayList<>();
    for (String name : new String[] {"drive_route.png", "drive_turn.png", "drive_detour.png", "drive_recalculated.png"}) {
      int[] box = frameDistanceBoxes.get(name);
      String panel = framePanels.get(name);
      if (box == null || panel == null) {
        read.add(name + ": no distance box");
        continue;
      }
      String wanted = panel.split("\n", -1)[0];
      java.awt.image.BufferedImage png = javax.imageio.ImageIO.read(new File(out, name));
      String got = readBox(png, box, cuts, name.replace(".png", "_distance"));
      read.add(name + " " + java.util.Arrays.toString(box) + ": \"" + wanted + "\" read \"" + got + "\"");
      if (!wanted.isBlank() && letters(got).equals(letters(wanted))) right.add(name);
    }
    events.append("guided frames: OCR of the panel's distance box: ").append(read).append('\n');
    if (demo) System.out.println("java drive panel distances read by OCR: " + read);
    check(right.contains("drive_turn.png"), "OCR reads the distance to the turn in the turn frame's panel: " + read);
    check(right.size() >= 2, "OCR reads the panel's distance in the turn frame and another guided frame: " + read);
  }

  /**
   * The detour's frame shows the car off the route guided then: its fix, where the car is drawn (the follow point),
   * more than 15 px from every segment of that route; the new route's frame shows the new route from the car: it
   * begins near the car, the car's fix on it, its first samples beyond the car in the route's colour.
   */
  static void theDetourAndTheNewRouteAreShown() {
    double[] d = frameCarRoutes.get("drive_detour.png");
    check(d != null, "the detour's frame was written while off the route before the new route came");
    // (the car is drawn matched to the street it drives, a few metres from the fix)
    check(Math.hypot(d[0] - CAR_X, d[1] - CAR_Y) <= 25, "drive_detour.png: the car drawn at its fix: the fix at "
        + (int) d[0] + ", " + (int) d[1] + ", the follow point " + CAR_X + ", " + CAR_Y);
    check(d[2] > 15 && d[6] > 15, "drive_detour.png: the car away from the route guided: its fix " + Math.round(d[2])
        + " px from it, the car drawn " + Math.round(d[6]) + " px from it");
    double[] r = frameCarRoutes.get("drive_recalculated.png");
    check(r != null, "the new route's frame was written");
    check(Math.hypot(r[0] - CAR_X, r[1] - CAR_Y) <= 25, "drive_recalculated.png: the car drawn at its fix: the fix at "
        + (int) r[0] + ", " + (int) r[1] + ", the follow point " + CAR_X + ", " + CAR_Y);
    check(r[3] >= 0 && r[3] < 120, "drive_recalculated.png: the new route begins near the car: its first vertex "
        + Math.round(r[3]) + " m from the car's fix");
    check(r[2] <= 15 && r[6] <= 15, "drive_recalculated.png: the car on the new route: its fix " + Math.round(r[2])
        + " px from it, the car drawn " + Math.round(r[6]) + " px from it");
    check(r[5] >= 3 && r[4] >= r[5] - 1, "drive_recalculated.png: the new route in its colour from the car on: " + (int) r[4]
        + " of the first " + (int) r[5] + " samples beyond the car");
  }

  /**
   * A pixel of the guided route's colours within 4 px: the common UI's guidance fill 0xFFFF7200 and border
   * 0xFFFFDB00 as colour words with red in their lowest byte, (0, 114, 255) and (0, 219, 255).
   */
  static boolean routeColourNear(int x, int y) {
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        int c = HostGL.pixel(x + dx, y + dy);  // RGBA, y from the top
        int r = c >>> 24, g = (c >> 16) & 255, b = (c >> 8) & 255;
        if (r < 40 && b > 220 && ((g > 90 && g < 140) || (g > 200 && g < 235))) return true;
        // (Guidance's arrow of the next turn drawn over the route: the
        // turn-arrow layer's black body and white head.)
        if (Math.max(r, Math.max(g, b)) < 40 || Math.min(r, Math.min(g, b)) > 245) return true;
      }
    return false;
  }

  /**
   * The map link to Encamp: after the links' start-up wait the engine searches the name and asks the route to the
   * place from the current position; the questions on the way (the disclaimer, the travel mode) come as Java dialogs
   * and are answered as a user would; the route ends in Encamp.
   */
  static void theMapLinkRoutesToEncamp() throws Exception {
    ViewCalls.clear();
    ScriptedHost.clearCalls();
    String uri = "geo:0,0?daddr=Encamp";
    Native.JNIHandleIntentURI(uri);
    String disclaimerTitle = HostDialogs.text(179), modeTitle = HostDialogs.text(431);
    // past the links' start-up wait of 4 s
    check(tickUntil(() -> dialogTitled(disclaimerTitle) >= 0 || dialogTitled(modeTitle) >= 0, 20000),
        "a question asked for " + uri + ": " + ViewCalls.calls());
    long disclaimer = dialogTitled(disclaimerTitle);
    if (disclaimer >= 0) {
      answer(disclaimer, 0);
      events.append("link ").append(uri).append(": the disclaimer, accepted\n");
      tickUntil(() -> dialogTitled(modeTitle) >= 0, 5000);
    }
    long mode = dialogTitled(modeTitle);
    if (mode >= 0) {
      answer(mode, 0);
      events.append("link ").append(uri).append(": the travel mode, answered with the first\n");
    }
    check(tickUntil(() -> {
      int[] st = HostDrive.routeState();
      return st[0] == 0 && st[1] > 0;
    }, 30000), "a route for " + uri + " within 30 s: " + java.util.Arrays.toString(HostDrive.routeState()));
    double[] shape = HostDrive.routeShape();
    check(shape != null && shape.length > 6, "the link's route through the public route interface");
    double lat = shape[shape.length - 2], lon = shape[shape.length - 1];
    double d = metres(42.5343, 1.5805, lat, lon);
    events.append(String.format("link %s: a route of %.0f m ending %.0f m from Encamp's centre%n", uri, shape[0], d));
    check(d < 500, "the link's route ends within 500 m of 1.5805 E, 42.5343 N: " + Math.round(d) + " m");
    linkPlace = HostDrive.destination();
    check(linkPlace != null, "the link's route has a destination");
    events.append("link ").append(uri).append(": the destination ").append(linkPlace.replace("\t", " ")).append('\n');
    double[] first = vertices(shape).get(0), f0 = fixes.get(0);
    check(metres(first[0], first[1], f0[0], f0[1]) < 30, "the link's route begins at the current position");
    for (ScriptedHost.Call c : ScriptedHost.calls())
      if (!c.method.startsWith("Egl")) events.append("link ").append(uri).append(": ").append(c).append('\n');
    ScriptedHost.clearCalls();
  }

  /** expected.txt: its single values by key, the route's vertices and the detour's points (map units). */
  static void readExpected(Path file) throws Exception {
    for (String line : Files.readAllLines(file)) {
      String[] f = line.split(" ");
      if (f[0].equals("vertex")) reference.add(new double[] {Integer.parseInt(f[2]) / 1e5, Integer.parseInt(f[1]) / 1e5});
      else if (f[0].equals("street")) streets.add(line.substring(7));
      else if (f[0].equals("detour")) detour.add(new double[] {Integer.parseInt(f[2]) / 1e5, Integer.parseInt(f[1]) / 1e5});
      else if (f[0].equals("named_way")) {
        String[] w = line.substring(10).split("\t", 2);
        List<double[]> points = new ArrayList<>();
        for (String xy : w[0].trim().split(" ")) {
          String[] v = xy.split(",");
          points.add(new double[] {Integer.parseInt(v[1]) / 1e5, Integer.parseInt(v[0]) / 1e5});
        }
        namedStreets.computeIfAbsent(w[1], k -> new ArrayList<>()).add(points);
      }
      else expected.put(f[0], line.substring(f[0].length()).trim());
    }
    leaveFix = nearestFix(detour.get(0));
    rejoinFix = nearestFix(detour.get(detour.size() - 1));
  }

  static int nearestFix(double[] p) {
    int best = -1;
    double d = 1e18;
    for (int i = 0; i < fixes.size(); ++i) {
      double m = metres(p[0], p[1], fixes.get(i)[0], fixes.get(i)[1]);
      if (m < d) {
        d = m;
        best = i;
      }
    }
    return best;
  }

  /** Metres from the point to the polyline (lat, lon vertices). */
  static double toLine(double[] p, List<double[]> line) {
    double best = 1e18;
    double k = Math.cos(Math.toRadians(p[0]));
    for (int i = 1; i < line.size(); ++i) {
      double[] a = line.get(i - 1), b = line.get(i);
      double ax = (a[1] - p[1]) * k, ay = a[0] - p[0], bx = (b[1] - p[1]) * k, by = b[0] - p[0];
      double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
      double t = l == 0 ? 0 : Math.max(0, Math.min(1, -(ax * dx + ay * dy) / l));
      double x = ax + t * dx, y = ay + t * dy;
      best = Math.min(best, Math.sqrt(x * x + y * y) * 111132.9);
    }
    return best;
  }

  static List<double[]> vertices(double[] shape) {
    List<double[]> out = new ArrayList<>();
    for (int i = 2; i + 1 < shape.length; i += 2) out.add(new double[] {shape[i], shape[i + 1]});
    return out;
  }

  /** Engine ticks until the condition holds, at most about ms of wall time; whether it held. */
  static boolean tickUntil(java.util.function.BooleanSupplier done, int ms) throws InterruptedException {
    for (int i = 0; i < ms / 10; ++i) {
      if (done.getAsBoolean()) return true;
      tick(1);
    }
    return done.getAsBoolean();
  }

  /** The last dialog Java was asked to open with that title, or -1. */
  static long dialogTitled(String title) {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i) {
      if (!calls.get(i).startsWith("createDialog(")) continue;
      long id = Long.parseLong(calls.get(i).replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
      if (title.equals(com.tarsel.terra5.mvc.GenericDialogData.jniGetTitle(id))) return id;
    }
    return -1;
  }

  static void answer(long dialog, int button) {
    com.tarsel.terra5.mvc.GenericDialogData.jniNotifyButtonPressed(dialog, button);
    com.tarsel.terra5.mvc.GenericDialogData.jniNotifyClosedDialog(dialog);
  }

  /**
   * The details page's "drive to" for the place found, from the current position (Java's fix), with the travel mode
   * to be asked at each start: the disclaimer and the travel mode come as Java dialogs, answered as a user would
   * (accept, the first mode: fastest).
   */
  static void theTravelModeIsAskedForTheRouteFromTheCurrentPosition() throws Exception {
    check(HostPlaces.setIntSetting(54 /* the travel mode: ask */, 2), "the travel mode to be asked");
    String[] r = found.split("\t");
    String link = "tarsel://?drive_to&name=" + r[0] + "&lat=" + r[1] + "&lon=" + r[2];
    ViewCalls.clear();
    Native.JNIHandleIntentURI(link);
    String disclaimerTitle = HostDialogs.text(179), modeTitle = HostDialogs.text(431);
    check(tickUntil(() -> dialogTitled(disclaimerTitle) >= 0 || dialogTitled(modeTitle) >= 0, 10000),
        "a question asked for " + link + ": " + ViewCalls.calls());
    long disclaimer = dialogTitled(disclaimerTitle);
    if (disclaimer >= 0) {
      answer(disclaimer, 0);
      events.append("question: the disclaimer, accepted\n");
    }
    check(tickUntil(() -> dialogTitled(modeTitle) >= 0, 10000), "the travel mode asked: "
        + ViewCalls.calls());
    long mode = dialogTitled(modeTitle);
    equal(HostDialogs.text(517), com.tarsel.terra5.mvc.GenericDialogData.jniGetButtonLabel(mode, 0), "the first mode");
    answer(mode, 0);
    events.append("question: the travel mode, answered ").append(HostDialogs.text(517)).append('\n');
  }

  /** Any question Java was asked to show since the last clear, answered with its first button and recorded. */
  static void answerQuestions(String step) {
    for (String c : ViewCalls.calls()) {
      if (!c.startsWith("createDialog(")) continue;
      long id = Long.parseLong(c.replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
      events.append(step).append(": question \"").append(com.tarsel.terra5.mvc.GenericDialogData.jniGetTitle(id))
          .append("\", answered ").append(com.tarsel.terra5.mvc.GenericDialogData.jniGetButtonLabel(id, 0)).append('\n');
      answer(id, 0);
    }
    ViewCalls.clear();
  }

  /** The list screen Java was last asked to open, by its view id; -1 for none. */
  static long openedList() {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i)
      if (calls.get(i).startsWith("startGenericActivity("))
        return Long.parseLong(calls.get(i).replaceAll("^[^,]*, ([0-9]+).*$", "$1"));
    return -1;
  }

  /**
   * The user's second way to Encamp: the link tarsel://?open_search opens the search screen as a Java list screen;
   * "Encamp" typed into its filter key by key through the list natives, the results read back through them once the
   * engine told Java the rows changed, the first one tapped: the map comes to the place and shows it in its bubble.
   * The place lies in Encamp and is the one the map link found.
   */
  static void theSearchScreenFindsEncamp() throws Exception {
    ViewCalls.clear();
    ScriptedHost.clearCalls();
    String uri = "tarsel://?open_search";
    Native.JNIHandleIntentURI(uri);
    check(tickUntil(() -> openedList() >= 0, 5000),
        "a list screen opened for " + uri + ": " + ViewCalls.calls());
    final long view = openedList();
    answerQuestions("link " + uri);
    events.append("link ").append(uri).append(": list screen ").append(view).append(" \"")
        .append(UIGenericViewData.JNIGetTitle(view)).append("\"\n");
    check(UIGenericViewData.JNISupportsFiltering(view), "the search screen takes typed text");
    // Its title and hint in the language file's words, as a user reads them.
    equal("Search", UIGenericViewData.JNIGetTitle(view), "the search screen's title");
    equal("Search", UIGenericViewData.JNIGetFilterHint(view), "the search screen's hint");
    // Before anything is typed: the menu of the kinds of search, history
    // first (alerts only while they are switched on).
    check(UIGenericViewData.JNIGetChaptersCount(view) == 1 && UIGenericViewData.JNIGetItemsCount(view, 0) > 0,
        "the search menu's rows");
    java.util.List<String> menu = new java.util.ArrayList<>();
    for (int i = 0; i < UIGenericViewData.JNIGetItemsCount(view, 0); ++i)
      menu.add(UIGenericViewData.JNIGetSimpleText(view, 0, i));
    events.append("search screen menu: ").append(String.join(", ", menu)).append('\n');
    java.util.List<String> kinds = new java.util.ArrayList<>(menu);
    kinds.remove("Alerts");
    equal(java.util.List.of("History", "Favourites", "Contacts", "Address", "Points of interest", "Coordinates"), kinds,
        "the search menu's rows");
    // Typed as a user types, a key every few ticks: the searches of the
    // shorter texts give way to the newest.
    String typed = "Encamp";
    for (int k = 1; k <= typed.length(); ++k) {
      if (k == typed.length()) ViewCalls.clear();
      UIGenericViewData.JNIDidChangeFilterValue(view, typed.substring(0, k));
      tick(3);
    }
    equal(typed, UIGenericViewData.JNIGetFilter(view), "the search screen's text");
    check(tickUntil(() -> ViewCalls.calls().contains("didUpdateAllItems(" + view + ")"), 20000),
        "the search screen's rows changed after the search: " + ViewCalls.calls());
    answerQuestions("search screen");
    int rows = UIGenericViewData.JNIGetChaptersCount(view) > 0 ? UIGenericViewData.JNIGetItemsCount(view, 0) : 0;
    check(rows > 0, "results in the search screen's list");
    StringBuilder shown = new StringBuilder();
    for (int i = 0; i < rows; ++i) {
      String detail = UIGenericViewData.JNIGetDetailedText(view, 0, i);
      shown.append(i == 0 ? "" : "; ").append(UIGenericViewData.JNIGetSimpleText(view, 0, i)).append(" (")
          .append(detail == null || detail.isEmpty() ? "" : detail + ", ")
          .append(UIGenericViewData.JNIGetSimpleStatusText(view, 0, i)).append(')');
    }
    events.append("search screen \"").append(typed).append("\": ").append(shown).append('\n');
    // Each row's distance in the units the settings say (the settings store
    // and the engine agree on them).
    int[] units = HostDrive.unitSystems();
    check(units != null && units[0] >= 0 && units[0] == units[1],
        "the settings store's units are the engine's: " + java.util.Arrays.toString(units));
    events.append("search screen: units setting ").append(units[0]).append('\n');
    java.util.List<String> words = units[0] == 0 ? java.util.List.of(HostDialogs.text(238), HostDialogs.text(239))
        : java.util.List.of(HostDialogs.text(units[0] == 1 ? 240 : 242), HostDialogs.text(241));
    for (int i = 0; i < rows; ++i) {
      String distance = UIGenericViewData.JNIGetSimpleStatusText(view, 0, i);
      String[] parts = distance == null ? new String[0] : distance.split(" ");
      check(parts.length == 2 && parts[0].matches("[0-9]+([.][0-9]+)?") && words.contains(parts[1]),
          "the distance of row " + i + " in " + words + " as units setting " + units[0] + " says: \"" + distance + "\"");
    }
    String name = UIGenericViewData.JNIGetSimpleText(view, 0, 0);
    equal("Encamp", name, "the first result's name");
    // The first row tapped: the map comes to the place, under the map's
    // position point, with the place in its bubble.
    ViewCalls.clear();
    ScriptedHost.clearCalls();
    UIGenericViewData.JNIOnTap(view, 0, 0);
    check(tickUntil(() -> HostDrive.shownPlace() != null, 5000), "the tapped result shown in the map's bubble");
    check(callNames().contains("popToMap()"), "the map in front after the tap: " + callNames());
    String[] place = HostDrive.shownPlace().split("\t");
    equal(name, place[0], "the bubble's place is the tapped row");
    double lat = Double.parseDouble(place[1]), lon = Double.parseDouble(place[2]);
    int x = Integer.parseInt(place[3]), y = Integer.parseInt(place[4]);
    double d = metres(42.5343, 1.5805, lat, lon);
    check(d < 500, "the place lies within 500 m of 1.5805 E, 42.5343 N: " + Math.round(d) + " m");
    check(tickUntil(() -> {
      int[] p = HostDrive.screenPoint(lat, lon);
      return p != null && Math.abs(p[0] - x) <= 2 && Math.abs(p[1] - y) <= 2;
    }, 5000), "the map centred on the place at " + x + ", " + y + ": "
        + java.util.Arrays.toString(HostDrive.screenPoint(lat, lon)));
    found = name + "\t" + place[1] + "\t" + place[2];
    events.append("search screen \"").append(typed).append("\": tapped ").append(found.replace("\t", " "))
        .append(", shown at ").append(x).append(", ").append(y).append('\n');
    for (ScriptedHost.Call c : ScriptedHost.calls())
      if (!c.method.startsWith("Egl") && !c.method.equals("GetLastKnownPosition"))
        events.append("search screen: ").append(c).append('\n');
    ScriptedHost.clearCalls();
    answerQuestions("search screen");
    // Java took its list screens away for the map: the search screen
    // reports its close.
    UIGenericViewData.jniNotifyCloseView(view);
    tick(5);
    // Both ways find the same place.
    check(linkPlace != null, "the map link's place");
    String[] link = linkPlace.split("\t");
    equal(link[0], name, "the map link's place and the search screen's have one name");
    double apart = metres(Double.parseDouble(link[1]), Double.parseDouble(link[2]), lat, lon);
    check(apart < 1, "the map link and the search screen find the same place: " + Math.round(apart) + " m apart");
  }

  /**
   * The place found, driven to from the current position (the first fix): the route the navigation control
   * computes, read through the public route interface, is the fixture's reference route.
   */
  static void theRouteIsTheReferenceRoute() throws Exception {
    check(found != null, "a place was found");
    theTravelModeIsAskedForTheRouteFromTheCurrentPosition();
    check(tickUntil(() -> {
      int[] st = HostDrive.routeState();
      return st[0] == 0 && st[1] > 0;
    }, 30000), "a route within 30 s: " + java.util.Arrays.toString(HostDrive.routeState()));
    guided = HostDrive.routeShape();
    check(guided != null && guided.length > 6, "the route's shape through the public route interface");
    List<double[]> line = vertices(guided);
    // The share of the route's length that runs along the reference route,
    // and the farthest the two part.
    double along = 0, total = 0, worst = 0;
    for (int i = 1; i < line.size(); ++i) {
      double[] p = line.get(i - 1), q = line.get(i);
      double l = metres(p[0], p[1], q[0], q[1]);
      double[] mid = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2};
      double d = Math.max(toLine(p, reference), Math.max(toLine(q, reference), toLine(mid, reference)));
      total += l;
      if (d < 20) along += l;
      worst = Math.max(worst, d);
    }
    double metres = Double.parseDouble(expected.get("route_metres"));
    double seconds = Double.parseDouble(expected.get("route_seconds"));
    double[] first = line.get(0), ref0 = reference.get(0);
    double[] last = line.get(line.size() - 1), refN = reference.get(reference.size() - 1);
    events.append(String.format("route: %.0f m, %.0f s, %d vertices (reference %s m, %s s); %.0f %% of it along the "
            + "reference (within 20 m), farthest %.0f m from it%n", guided[0], guided[1], line.size(),
        expected.get("route_metres"), expected.get("route_seconds"), 100 * along / total, worst));
    check(metres(first[0], first[1], ref0[0], ref0[1]) < 30, "the route begins where the reference route begins");
    check(metres(last[0], last[1], refN[0], refN[1]) < 150, "the route ends in Encamp where the reference route ends: "
        + Math.round(metres(last[0], last[1], refN[0], refN[1])) + " m apart");
    check(along > 0.97 * total, "the route runs along the reference route: " + Math.round(100 * along / total) + " % of it");
    check(Math.abs(guided[0] - metres) < 0.03 * metres, "the length of the reference route: " + guided[0] + " m");
    check(Math.abs(guided[1] - seconds) < 0.15 * seconds, "the time of the reference route: " + guided[1] + " s");
    String list = HostDrive.routeInstructions();
    check(list != null && !list.isEmpty(), "the route's instructions");
    instructions = list.split("\n");
    check(instructions.length >= 3, "instructions: " + instructions.length);
    Files.writeString(new File(out, "instructions.txt").toPath(), list);
    // Each instruction's street is a name of the map's streets along the
    // route (the arrival names the place), never a text of the interface.
    int named = 0;
    for (int i = 0; i < instructions.length; ++i) {
      String[] f = instructions[i].split("\t");
      String street = f.length > 1 ? f[1] : "";
      check(!street.matches("(?i)text [0-9]+"), "instruction " + i + "'s street is no interface text: " + street);
      if (street.isEmpty() || i == instructions.length - 1) continue;
      ++named;
      // The map's name, with the road's number after a comma where it has one.
      check(streets.contains(street.split(", ")[0]),
          "instruction " + i + "'s street is a street of the route: " + street + " in " + streets);
    }
    check(named >= 2, "named streets among the instructions: " + named);
    tick(20);
  }

  /** The fixes of the probe's events of this text. */
  static List<Integer> eventFixes(String text) {
    List<Integer> out = new ArrayList<>();
    for (String p : probe) {
      String[] f = p.split("\t", 2);
      if (f[1].equals(text)) out.add(Integer.parseInt(f[0]));
    }
    return out;
  }

  static void theDetourIsNoticed() {
    check(leaveFix > 0, "the drive's detour");
    int off = -1, recalculated = -1;
    for (int fix : eventFixes("off route")) if (off < 0 && fix >= leaveFix) off = fix;
    check(off >= 0 && off <= leaveFix + 40, "off the route within 400 m of leaving it (fix " + leaveFix + "): fix " + off);
    for (int fix : recalculations) if (recalculated < 0 && fix >= leaveFix) recalculated = fix;
    check(recalculated >= 0 && recalculated <= leaveFix + 40,
        "a new route within 400 m of leaving the route (fix " + leaveFix + "): fix " + recalculated);
    for (int fix : recalculations)
      check(fix >= leaveFix, "no new route while the drive was on the route: fix " + fix);
  }

  static String onRouteRecalculations() {
    int detour = 0, after = 0;
    for (int fix : recalculations)
      if (fix >= leaveFix && fix <= rejoinFix) ++detour;
      else if (fix > rejoinFix) ++after;
    return detour + " new routes during the detour (fixes " + leaveFix + "-" + rejoinFix + "), " + after
        + " after it (at fixes " + recalculations + ")";
  }

  /** One new route for the detour, none after it; a second one only right after the first (within 10 fixes), as
   *  the full recalculation guidance asks when the first came out much longer than what remained. */
  static boolean theDetourGetsOneNewRoute() {
    List<Integer> during = new ArrayList<>();
    int after = 0;
    for (int fix : recalculations) {
      if (fix >= leaveFix && fix <= rejoinFix) during.add(fix);
      else if (fix > rejoinFix) ++after;
    }
    boolean one = during.size() == 1 || (during.size() == 2 && during.get(1) - during.get(0) <= 10);
    return one && after == 0;
  }

  /**
   * Along each guided route the navigation listener hears the route's turns as its next turn one after the other in
   * the route's order: every new next turn (metres before the destination) is a turn of the route guided then, later
   * on the route than the one before. The next street it names is the map's, never an interface text.
   */
  static void theInstructionsComeInTheRoutesOrder() {
    for (String p : probe) {
      String[] f = p.split("\t", 2);
      if (!f[1].startsWith("passed ")) continue;
      String[] w = f[1].split(" ", 4);
      String next = w.length > 3 ? w[3] : "";
      check(!next.matches("(?i)text [0-9]+"), "fix " + f[0] + ": the next street is no interface text: " + next);
    }
    List<Integer> starts = new ArrayList<>(routeLists.keySet());
    int heard = 0;
    for (int r = 0; r < starts.size(); ++r) {
      int from = starts.get(r), to = r + 1 < starts.size() ? starts.get(r + 1) : fixes.size();
      String[] lines = routeLists.get(from).split("\n");
      double length = Double.parseDouble(lines[0]);
      List<Double> before = new ArrayList<>();  // each instruction's metres before the destination
      for (int k = 1; k < lines.length; ++k) before.add(length - Double.parseDouble(lines[k].split("\t")[2]));
      int last = -1;
      for (String p : probe) {
        String[] f = p.split("\t", 2);
        int fix = Integer.parseInt(f[0]);
        // (the first report of a new route may still be the old route's)
        if (fix <= from || fix >= to || !f[1].startsWith("next turn ")) continue;
        double at = Double.parseDouble(f[1].substring(10));
        int index = -1;
        for (int k = 0; k < before.size(); ++k)
          if (Math.abs(before.get(k) - at) < 40
              && (index < 0 || Math.abs(before.get(k) - at) < Math.abs(before.get(index) - at)))
            index = k;
        check(index >= 0, "fix " + fix + ": the next turn " + at + " m before the destination is a turn of the route "
            + "guided since fix " + from + " (turns at " + before + ")");
        check(index > last, "fix " + fix + ": the next turn (instruction " + index + ") comes after instruction " + last
            + " on the route guided since fix " + from);
        last = index;
        ++heard;
      }
    }
    check(heard >= 4, "next turns heard along the guided routes: " + heard + "; " + instructionProgress());
  }

  static String instructionProgress() {
    List<String> passed = new ArrayList<>();
    for (String p : probe)
      if (p.split("\t", 2)[1].startsWith("passed ") || p.split("\t", 2)[1].startsWith("next turn "))
        passed.add("fix " + p.replace("\t", ": "));
    return instructions.length + " instructions on the route; the passed-instructions count went " + passed
        + "; destination reached at fixes " + eventFixes("destination");
  }

  /** At the end of the drive the navigation listener hears the destination reached, and guidance ends. */
  static void theDestinationIsReached() {
    List<Integer> at = eventFixes("destination");
    check(at.size() == 1, "the destination reached once: at fixes " + at);
    check(!at.isEmpty() && at.get(0) >= fixes.size() - 15,
        "the destination reached in the drive's last 150 m: at fixes " + at + " of " + fixes.size());
    int[] g = HostDrive.guidance();
    check(g != null && g[1] == 0, "guidance ended: " + (g == null ? "no guidance" : java.util.Arrays.toString(g)));
  }

  /** The words stand in the text as words of their own (not inside a longer word or number). */
  static boolean says(String text, String words) {
    return !words.isEmpty()
        && java.util.regex.Pattern.compile("(?<![\\p{Alnum}])" + java.util.regex.Pattern.quote(words) + "(?![\\p{Alnum}])")
               .matcher(text).find();
  }

  /** The distance words the voice speaks in one unit system, with the metres each stands for. */
  static final class SpokenDistances {
    final Map<String, Double> phrases = new java.util.LinkedHashMap<>();  // "In three hundred yards" -> 274.32
    final List<String> otherUnits = new ArrayList<>();  // the unit words of the two other systems

    SpokenDistances(int units) {
      // Short distances: the number phrases 72 (fifty) to 83 (nine hundred) and the unit word metres 100, yards
      // 104 or feet 108; long ones: one kilometre 66 or one mile 67, two to five (68-71) with kilometres 102 or
      // miles 106; with speech synthesis the unit sounds after a number: kilometre(s) 128, 129, mile(s) 130, 131,
      // metres 132.
      int[] hundreds = {50, 100, 150, 200, 250, 300, 400, 500, 600, 700, 800, 900};
      double unit = units == 0 ? 1.0 : units == 1 ? 0.9144 : 0.3048, mile = units == 0 ? 1000.0 : 1609.344;
      String shortWord = HostDrive.soundWords(units == 0 ? 100 : units == 1 ? 104 : 108);
      String longWord = HostDrive.soundWords(units == 0 ? 102 : 106);
      for (int k = 0; k < hundreds.length; ++k)
        phrases.put(HostDrive.soundWords(72 + k) + " " + shortWord, hundreds[k] * unit);
      phrases.put(HostDrive.soundWords(units == 0 ? 66 : 67), mile);
      for (int n = 2; n <= 5; ++n) phrases.put(HostDrive.soundWords(66 + n) + " " + longWord, n * mile);
      int[][] systems = {{100, 102, 66, 128, 129, 132}, {104, 106, 67, 130, 131}, {108, 106, 67, 130, 131}};
      java.util.Set<String> own = new java.util.HashSet<>();
      for (int id : systems[units]) own.add(HostDrive.soundWords(id));
      for (int[] system : systems)
        for (int id : system) {
          String w = HostDrive.soundWords(id);
          if (!own.contains(w) && !otherUnits.contains(w)) otherUnits.add(w);
        }
    }

    /** The metres of the distance the text says in these units; -1 when it says none. */
    double in(String text) {
      for (Map.Entry<String, Double> e : phrases.entrySet())
        if (says(text, e.getKey())) return e.getValue();
      return -1;
    }
  }

  /** Metres along the drive's fixes from one fix to a later one. */
  static double along(int from, int to) {
    double d = 0;
    for (int i = from; i < to; ++i)
      d += metres(fixes.get(i)[0], fixes.get(i)[1], fixes.get(i + 1)[0], fixes.get(i + 1)[1]);
    return d;
  }

  /**
   * The distances are in the units the handset's first language gives (miles and yards in Britain, miles and feet in
   * the USA, metres elsewhere): the units setting, the guidance panel's distance in the turn frame and the spoken
   * prompts.
   */
  static void theDistancesAreInTheHostsUnits() {
    int expected = region.equals("GBR") ? 1 : region.equals("USA") ? 2 : 0;
    int[] units = HostDrive.unitSystems();
    check(units != null && units[0] == expected && units[1] == expected,
        "the units of English of " + region + ": " + java.util.Arrays.toString(units));
    String panel = framePanels.get("drive_turn.png");
    check(panel != null, "the turn frame's panel");
    String distance = panel.split("\n", -1)[0];
    List<String> words = expected == 0 ? List.of(HostDialogs.text(238), HostDialogs.text(239))
        : List.of(HostDialogs.text(expected == 1 ? 240 : 242), HostDialogs.text(241));
    check(words.stream().anyMatch(w -> says(distance.toLowerCase(java.util.Locale.ROOT), w.toLowerCase(java.util.Locale.ROOT))),
        "the turn frame's panel distance in " + words + ": " + distance);
    String shortWord = HostDrive.soundWords(expected == 0 ? 100 : expected == 1 ? 104 : 108);
    check(spokenAt.values().stream().anyMatch(t -> says(t, shortWord)),
        "a prompt says \"" + shortWord + "\": " + spokenAt.values());
    events.append("units: English of ").append(region).append(" gives units setting ").append(expected)
        .append(", the turn frame's panel shows \"").append(distance).append("\"\n");
  }

  /**
   * Every manoeuvre of each guided route that the drive reached while that route was guided is announced by a spoken
   * text with its words in the 450 m before its junction (the medium and the near announcement fall there at 10 m/s,
   * whatever the wall clock did to the fixes), and one of them (in the 600 m before it) tells its distance in the
   * units the settings store and the engine hold (a UK user's miles and yards), near the distance still to drive,
   * unless the manoeuvre is told chained to the one before it; no spoken text names a unit of another system.
   */
  static void eachTurnIsSpokenBeforeItsJunction() {
    check(!spokenAt.isEmpty(), "Java's speech was asked to speak");
    int[] units = HostDrive.unitSystems();
    check(units != null && units[0] >= 0 && units[0] <= 2 && units[0] == units[1],
        "the settings store's units are the engine's: " + java.util.Arrays.toString(units));
    SpokenDistances distances = new SpokenDistances(units[0]);
    String then = HostDrive.soundWords(22), andThen = HostDrive.soundWords(23);
    String roundabout = HostDrive.soundWords(62), exitWords = HostDrive.soundWords(37);
    for (Map.Entry<Integer, String> e : spokenAt.entrySet())
      for (String other : distances.otherUnits)
        check(!says(e.getValue(), other), "fix " + e.getKey() + ": no \"" + other + "\" spoken with units setting "
            + units[0] + ": " + e.getValue());
    List<Integer> starts = new ArrayList<>(routeTurns.keySet());
    int checked = 0;
    List<String> missed = new ArrayList<>(), withoutDistance = new ArrayList<>();
    for (int r = 0; r < starts.size(); ++r) {
      int from = starts.get(r), to = r + 1 < starts.size() ? starts.get(r + 1) : fixes.size() - 1;
      String turns = routeTurns.get(from);
      if (turns == null) continue;
      int roundaboutAt = -1000;  // the fix of the route's last roundabout manoeuvre passed
      String[] lines = turns.split("\n");
      for (int k = 0; k < lines.length; ++k) {
        String line = lines[k];
        String[] t = line.split("\t", 3);
        if (t.length < 3) continue;
        double lat = Double.parseDouble(t[0]), lon = Double.parseDouble(t[1]);
        // The fix at the junction while this route was guided (none: not driven along this route).
        int at = -1;
        double best = 30;
        for (int i = from; i <= to; ++i) {
          double d = metres(lat, lon, fixes.get(i)[0], fixes.get(i)[1]);
          if (d < best) {
            best = d;
            at = i;
          }
        }
        // Guidance counts a roundabout's links as exit lanes: a manoeuvre that comes in reach while the car is
        // still round the roundabout before it gets its near announcement only, without a distance.
        final boolean afterRoundabout = at >= 0 && at > roundaboutAt && at - roundaboutAt <= 45;
        if (at >= 0 && (says(t[2], roundabout) || t[2].equals(exitWords))) roundaboutAt = at;
        // (A junction just after the new route came may have been announced before it.)
        if (at < 0 || at - from < 8) continue;
        ++checked;
        boolean heard = false, distance = false, chained = false;
        StringBuilder said = new StringBuilder();
        // (the announcement that tells the distance may come up to 600 m before: "In five hundred yards")
        for (Map.Entry<Integer, String> e : spokenAt.subMap(Math.max(from, at - 60), true, at, true).entrySet()) {
          if (!says(e.getValue(), t[2])) continue;
          heard |= e.getKey() >= at - 45;
          // A manoeuvre close after another is told chained to it ("turn right, then turn left"), without a
          // distance of its own.
          chained |= says(e.getValue(), then + " " + t[2]) || says(e.getValue(), andThen + " " + t[2]);
          double told = distances.in(e.getValue()), left = along(e.getKey(), at);
          said.append(" fix ").append(e.getKey()).append(" (").append(Math.round(left)).append(" m before): \"")
              .append(e.getValue().trim()).append('"');
          // The distance told against the distance still to drive: the announcement comes a little before the
          // distance it tells (about 80 m and two seconds), the told distance is rounded to its phrase.
          distance |= told > 0 && left > told * 0.6 - 40 && left < told * 1.25 + 120;
        }
        // A roundabout's exit close after its entry is told by the entry's announcements, which name the exit
        // to take ("In three hundred yards at the roundabout take the first exit").
        // An entry whose exit cannot be counted out is told by the turn of the manoeuvre after it ("at the
        // roundabout turn left"), the exit's own words.
        boolean byEntry = false;
        String[] after = k + 1 < lines.length ? lines[k + 1].split("\t", 3) : new String[0];
        String exitTurn = after.length == 3 && !after[2].equals(exitWords) ? roundabout + " " + after[2] : null;
        if (t[2].equals(exitWords))
          for (String told : spokenAt.subMap(Math.max(from, at - 45), true, at, true).values())
            byEntry |= says(told, roundabout) && told.indexOf(exitWords.substring(exitWords.lastIndexOf(' ') + 1),
                told.indexOf(roundabout)) > 0 || exitTurn != null && says(told, exitTurn);
        if (!heard && !byEntry) missed.add("\"" + t[2] + "\" at fix " + at);
        else if (!distance && !chained && !byEntry && !afterRoundabout)
          withoutDistance.add("\"" + t[2] + "\" at fix " + at + ":" + said);
      }
    }
    events.append("spoken turns: ").append(checked).append(" manoeuvres driven through along their routes, ")
        .append(missed.size()).append(" not announced, ").append(withoutDistance.size())
        .append(" without their distance in the units setting ").append(units[0]).append('\n');
    check(checked >= 3, "manoeuvres driven through: " + checked);
    check(missed.isEmpty(), "manoeuvres not announced in the 450 m before them: " + missed + "; spoken " + spokenAt);
    check(withoutDistance.isEmpty(), "manoeuvres announced without their distance in " + distances.phrases.keySet()
        + " (units setting " + units[0] + "): " + withoutDistance);
  }

  /**
   * What the voice says and the instruction lists show are English words, never a numbered placeholder of the
   * language file: every spoken text, each manoeuvre's turn words (a turn, a side, keeping or following), and the
   * instruction texts, which name the streets the route turns into.
   */
  static void theTextsAreEnglishWords() {
    java.util.regex.Pattern placeholder = java.util.regex.Pattern.compile("(?i)\\btext ?[0-9]");
    java.util.regex.Pattern manoeuvre = java.util.regex.Pattern.compile(
        "(?i)\\b(turn|left|right|keep|bear|follow|roundabout|exit|destination|u-turn)\\b");
    check(!spokenAt.isEmpty(), "Java's speech was asked to speak");
    for (Map.Entry<Integer, String> e : spokenAt.entrySet()) {
      check(!placeholder.matcher(e.getValue()).find(), "a spoken text without placeholders: " + e);
      check(e.getValue().matches("(?s).*\\p{L}{3,}.*"), "a spoken text in words: " + e);
    }
    check(spokenAt.values().stream().anyMatch(t -> says(t, "turn right") || says(t, "turn left")),
        "a turn to a side spoken: " + spokenAt.values());
    int turns = 0, named = 0;
    for (String list : routeTurns.values())
      for (String line : list.split("\n")) {
        String[] t = line.split("\t", 3);
        if (t.length < 3) continue;
        ++turns;
        check(manoeuvre.matcher(t[2]).find() && !placeholder.matcher(t[2]).find(), "a manoeuvre's turn words: " + line);
      }
    check(turns >= 3, "manoeuvres with turn words: " + turns);
    for (String list : routeLists.values())
      for (String line : list.split("\n")) {
        String[] t = line.split("\t");
        if (t.length < 3) continue;
        check(!placeholder.matcher(t[0]).find(), "an instruction text without placeholders: " + line);
        // An instruction into a named street says the name.
        if (!t[1].isEmpty() && manoeuvre.matcher(t[0]).find()) {
          ++named;
          check(t[0].contains(t[1]), "the instruction names its street: " + line);
        }
      }
    check(named >= 2, "instructions into named streets: " + named);
  }

  /** The destination is announced last, in the drive's last 400 m, and nothing speaks of it before. */
  static void theDestinationIsSpokenLast() {
    String destination = HostDrive.destinationWords();
    check(destination != null && !destination.isEmpty(), "the voice's destination words");
    check(!spokenAt.isEmpty(), "Java's speech was asked to speak");
    Map.Entry<Integer, String> last = spokenAt.lastEntry();
    check(last.getValue().startsWith(destination), "the last text spoken announces the destination: " + last);
    check(last.getKey() >= fixes.size() - 40, "the destination announced in the drive's last 400 m: fix " + last.getKey()
        + " of " + fixes.size());
    for (Map.Entry<Integer, String> e : spokenAt.headMap(last.getKey(), false).entrySet())
      check(!says(e.getValue(), destination), "no destination announced before the end: " + e);
  }

  /** In each frame of the guided drive the map follows the car: the guided route lies on screen in its colours. */
  // The car's arrow: the display style's arrow box round the position
  // point (400, 360) of the 800 x 480 screen.
  static final int CAR_X = 400, CAR_Y = 360, CAR_HALF = 40;
  // The icon file's manoeuvre arrows that point to the right and to the left:
  // turn, bear and sharp turn, the dog-legs, the exits and keep right or left.
  static final java.util.Set<Integer> RIGHT_TURN_ICONS = java.util.Set.of(16028, 16030, 16031, 16024, 16025, 16026,
      16029, 16040, 16041, 16042, 16009, 16010, 16011, 16015);
  static final java.util.Set<Integer> LEFT_TURN_ICONS = java.util.Set.of(16017, 16019, 16020, 16021, 16022, 16023,
      16018, 16037, 16038, 16039, 16005, 16006, 16007, 16014);

  /** The point lies under what the instruction layer draws over the map: the panel, the car's arrow, the street bar. */
  static boolean underTheLayer(int[] layer, boolean streetBar, int x, int y) {
    boolean panel = layer != null && layer[6] > layer[4] && x >= layer[4] - 4 && x <= layer[6] + 4 && y <= layer[7] + 4;
    boolean car = Math.abs(x - CAR_X) <= CAR_HALF + 4 && Math.abs(y - CAR_Y) <= CAR_HALF + 4;
    return panel || car || (streetBar && y >= 436);
  }

  static int grey(int rgba) {
    return ((rgba >>> 24) + ((rgba >>> 16) & 0xFF) + ((rgba >>> 8) & 0xFF)) / 3;
  }

  static int colourDistance(int a, int b) {
    int d = 0;
    for (int k = 8; k < 32; k += 8) d += Math.abs(((a >>> k) & 0xFF) - ((b >>> k) & 0xFF));
    return d;
  }

  /**
   * While guided, each frame Java reads back shows the navigation screen over the map: the guidance panel centred at
   * the top (its box, the turn icon at its left, the distance to the turn in words of the interface strings) and the
   * car's arrow at the follow point.
   */
  static void theGuidedFramesShowThePanelAndTheCar() throws Exception {
    java.util.regex.Pattern distance = java.util.regex.Pattern.compile("[0-9]+([.][0-9]+)? (M|KM|YD|MI|FT)");
    java.util.regex.Pattern placeholder = java.util.regex.Pattern.compile("(?i)text ?[0-9]");
    for (String name : new String[] {"drive_route.png", "drive_turn.png", "drive_detour.png", "drive_recalculated.png"}) {
      int[] l = frameLayers.get(name);
      check(l != null, name + ": the instruction layer exists");
      check(l[0] == 2 && l[1] == 1 && l[2] == 0 && l[3] > 0, name + ": the navigation style, the guidance instruction and "
          + "the navigation layout drawn: " + java.util.Arrays.toString(l));
      int left = l[4], top = l[5], right = l[6], bottom = l[7];
      check(right - left >= 100 && top <= 10 && bottom > top + 40 && Math.abs((left + right) / 2 - 400) <= 20,
          name + ": the panel's box centred at the top: " + java.util.Arrays.toString(l));
      String[] texts = framePanels.get(name).split("\n", -1);
      check(distance.matcher(texts[0]).matches(), name + ": the distance to the turn with its unit: <" + texts[0] + ">");
      check(!placeholder.matcher(framePanels.get(name)).find(), name + ": the panel's texts are words: "
          + framePanels.get(name));
      // The frame itself, read again from its PNG.
      java.awt.image.BufferedImage png = javax.imageio.ImageIO.read(new File(out, name));
      java.util.function.BiFunction<Integer, Integer, Integer> at = (x, y) -> png.getRGB(x, y) << 8;  // as RGBA
      // The box: most of it in one colour (beside the icon and the texts).
      Map<Integer, Integer> colours = new java.util.HashMap<>();
      int samples = 0;
      // (its right half: the turn icon fills much of the left one)
      int half = (left + right) / 2;
      for (int y = top + 3; y < bottom - 2; y += 6)
        for (int x = half; x < right - 3; x += 6, ++samples) colours.merge(at.apply(x, y) & 0xF0F0F000, 1, Integer::sum);
      int boxColour = 0, same = 0;
      for (Map.Entry<Integer, Integer> e : colours.entrySet())
        if (e.getValue() > same) {
          boxColour = e.getKey();
          same = e.getValue();
        }
      check(same >= 0.25 * samples, name + ": the panel's box in one colour: " + same + " of " + samples);
      // The panel's colour is white by day and black by night, nine tenths
      // over the map: the box is near white or near black, and lighter (by
      // day) or darker (by night) than the map just below it, or of another
      // colour.
      boolean day = true, night = true;
      for (int k = 8; k < 32; k += 8) {
        day &= ((boxColour >>> k) & 0xFF) >= 0xD0;
        night &= ((boxColour >>> k) & 0xFF) <= 0x30;
      }
      check(day || night, name + ": the panel's box white by day or black by night: " + Integer.toHexString(boxColour));
      // (the box's own grey, from its pixels of that colour)
      long greys = 0;
      for (int y = top + 3; y < bottom - 2; y += 6)
        for (int x = half; x < right - 3; x += 6)
          if ((at.apply(x, y) & 0xF0F0F000) == boxColour) greys += grey(at.apply(x, y));
      int boxGrey = (int) (greys / same);
      int differ = 0, below = 0;
      for (int x = half; x < right - 3; x += 6, ++below) {
        int map = at.apply(x, bottom + 8);
        if (colourDistance(map, boxColour) > 40 || (day ? boxGrey - grey(map) : grey(map) - boxGrey) >= 4)
          ++differ;
      }
      check(differ >= 0.7 * below, name + ": the map below the box in other colours or "
          + (day ? "darker" : "lighter") + ": " + differ + " of " + below);
      // The turn icon at the box's left: the icon file's arrow of the next
      // turn's manoeuvre (blue with a white rim), to the right of the
      // icon's middle for a manoeuvre to the right and to its left for one
      // to the left.
      // (While the panel fades in the icon is drawn at its alpha: a light
      // blue over the white box.)
      int[] ti = frameTurnIcons.get(name);
      check(ti != null && ti[3] - ti[1] >= 16 && ti[4] - ti[2] >= 16 && ti[1] >= left && ti[3] <= right,
          name + ": the turn icon's place in the panel: " + java.util.Arrays.toString(ti));
      int turnIcon = ti[0], iconLeft = ti[1], iconTop = ti[2], side = Math.min(ti[3] - ti[1], ti[4] - ti[2]), arrow = 0;
      long sumX = 0;
      for (int y = iconTop; y < iconTop + side; ++y)
        for (int x = iconLeft; x < iconLeft + side; ++x) {
          int c = at.apply(x, y), r = c >>> 24, g = (c >>> 16) & 0xFF, b = (c >>> 8) & 0xFF;
          if (b > 150 && b - r > 45 && b - g > 20) {
            ++arrow;
            sumX += x;
          }
        }
      check(arrow >= 0.04 * side * side && arrow <= 0.5 * side * side,
          name + ": the next turn's arrow (icon " + turnIcon + ") at the panel's left: " + arrow + " arrow pixels of "
              + side * side);
      double arrowX = (double) sumX / Math.max(1, arrow) - (iconLeft + side / 2.0);
      if (RIGHT_TURN_ICONS.contains(turnIcon) || LEFT_TURN_ICONS.contains(turnIcon))
        check(RIGHT_TURN_ICONS.contains(turnIcon) ? arrowX > 0.05 * side : arrowX < -0.05 * side,
            name + ": the arrow of icon " + turnIcon + " points " + (RIGHT_TURN_ICONS.contains(turnIcon) ? "right" : "left")
                + ": its pixels " + String.format("%.1f", arrowX) + " px from the icon's middle");
      events.append(name).append(": the next turn's icon ").append(turnIcon).append(", ").append(arrow)
          .append(" arrow pixels ").append(String.format("%.1f", arrowX)).append(" px right of its middle\n");
      // The car's arrow (red with a white rim) round the follow point, where
      // the map shows neither colour.
      int red = 0;
      long redX = 0, redY = 0;
      for (int y = CAR_Y - CAR_HALF; y < CAR_Y + CAR_HALF; ++y)
        for (int x = CAR_X - CAR_HALF; x < CAR_X + CAR_HALF; ++x) {
          int c = at.apply(x, y), r = c >>> 24, g = (c >>> 16) & 0xFF, b = (c >>> 8) & 0xFF;
          if (r > 170 && g < 110 && b < 110 && r - g > 100) {
            ++red;
            redX += x;
            redY += y;
          }
        }
      int box = 4 * CAR_HALF * CAR_HALF;
      double carDx = (double) redX / Math.max(1, red) - CAR_X, carDy = (double) redY / Math.max(1, red) - CAR_Y;
      check(red >= 0.03 * box && red <= 0.6 * box && Math.hypot(carDx, carDy) <= 25,
          name + ": the car's arrow at the follow point: " + red + " arrow pixels of " + box + ", their middle "
              + String.format("%.1f, %.1f", carDx, carDy) + " px from it");
    }
    // Once the destination is reached the map screen comes back.
    int[] end = frameLayers.get("drive_arrival.png");
    check(end != null && end[0] == 0 && end[1] == 0, "after the arrival the map style without an instruction: "
        + java.util.Arrays.toString(end));
    // ... with the map round the car: its fix near the follow point, the
    // streets the route ended on drawn along their places. (The shown
    // position glides to a new fix over a second of the engine's clock; this
    // host gives a fix every few ticks, so it trails the last fix by tens of
    // metres when the frame is read.)
    check(arrivalCar != null && Math.hypot(arrivalCar[0] - CAR_X, arrivalCar[1] - CAR_Y) <= 100,
        "drive_arrival.png: the car's fix within 100 px of the follow point (" + CAR_X + ", " + CAR_Y + "): "
            + java.util.Arrays.toString(arrivalCar));
    check(arrivalStreetSamples[1] >= 3 && arrivalStreetSamples[0] >= 0.8 * arrivalStreetSamples[1],
        "drive_arrival.png: the streets the route ended on in a street's colour: " + arrivalStreetSamples[0] + " of "
            + arrivalStreetSamples[1] + " samples along them");
  }

  static void theFramesShowTheRoute() {
    for (String name : new String[] {"drive_route.png", "drive_turn.png", "drive_detour.png", "drive_recalculated.png"}) {
      int[] c = frameSamples.get(name);
      check(c != null, "the frame " + name + " was written");
      check(c[1] >= 3 && c[0] >= 0.8 * c[1], name + ": the route in its colour along it: " + c[0] + " of " + c[1]
          + " samples of the route on screen");
    }
  }

  /** Letters and digits of the text in lower case (case, spaces and marks aside). */
  static String letters(String text) {
    return java.text.Normalizer.normalize(text, java.text.Normalizer.Form.NFD).toLowerCase().replaceAll("[^a-z0-9]", "");
  }

  static int editDistance(String a, String b) {
    int[] prev = new int[b.length() + 1], cur = new int[b.length() + 1];
    for (int j = 0; j <= b.length(); ++j) prev[j] = j;
    for (int i = 1; i <= a.length(); ++i) {
      cur[0] = i;
      for (int j = 1; j <= b.length(); ++j)
        cur[j] = Math.min(Math.min(cur[j - 1] + 1, prev[j] + 1), prev[j - 1] + (a.charAt(i - 1) == b.charAt(j - 1) ? 0 : 1));
      int[] t = prev;
      prev = cur;
      cur = t;
    }
    return prev[b.length()];
  }

  /**
   * A road label of a frame as the label manager placed it: its text, the screen boxes of its glyph runs (four
   * corners each) and the rectangle round them along its reading direction.
   */
  static final class PlacedLabel {
    int alpha;  // as drawn (0: placed, not drawn yet)
    boolean marked;  // its boxes taken in the collision mask
    String text;
    boolean street;  // a road's name (else a settlement, point or area name)
    int colour, outline;  // its text and halo colours, as RGBA pixels
    final List<double[]> boxes = new ArrayList<>();  // x0, y0, .. x3, y3
    double ux = 1, uy = 0;  // the reading direction on the screen
    double cx, cy, length, height;  // the rectangle's centre, its extent along and across

    double angle() {
      return Math.atan2(uy, ux);
    }

    /** (x, y) in the rectangle's frame: along the reading direction and across it, from its centre. */
    double[] local(double x, double y) {
      return new double[] {(x - cx) * ux + (y - cy) * uy, -(x - cx) * uy + (y - cy) * ux};
    }

    /** Some corner of its boxes lies on a screen of the size. */
    boolean onScreen(int w, int h) {
      for (double[] q : boxes)
        for (int k = 0; k < 4; ++k)
          if (q[2 * k] >= 0 && q[2 * k] < w && q[2 * k + 1] >= 0 && q[2 * k + 1] < h) return true;
      return false;
    }

    /** The point lies in one of the runs' boxes grown by grow pixels. */
    boolean inBoxes(double x, double y, double grow) {
      for (double[] b : boxes)
        if (inQuad(b, x, y, grow)) return true;
      return false;
    }

    @Override
    public String toString() {
      return String.format((street ? "" : "the name ") + "\"%s\" at (%.0f, %.0f) %.0f x %.0f px, %.0f deg, alpha %d%s, text %06X in %06X", text, cx,
          cy, length, height, Math.toDegrees(angle()), alpha, marked ? "" : ", not marked", colour >>> 8, outline >>> 8);
    }
  }

  /** The quad (x0, y0 .. x3, y3, convex, either turn) holds the point, its edges moved out by grow. */
  static boolean inQuad(double[] q, double x, double y, double grow) {
    double area = 0;
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) % 4;
      area += q[2 * i] * q[2 * j + 1] - q[2 * j] * q[2 * i + 1];
    }
    double sign = area >= 0 ? 1 : -1;
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) % 4;
      double ex = q[2 * j] - q[2 * i], ey = q[2 * j + 1] - q[2 * i + 1], len = Math.hypot(ex, ey);
      if (len == 0) continue;
      double side = sign * (ex * (y - q[2 * i + 1]) - ey * (x - q[2 * i])) / len;
      if (side < -grow) return false;
    }
    return true;
  }

  /** How deep two convex quads overlap: the least overlap of their projections on any edge normal (<= 0 apart). */
  static double quadOverlap(double[] a, double[] b) {
    double least = Double.MAX_VALUE;
    for (double[] q : new double[][] {a, b})
      for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        double nx = -(q[2 * j + 1] - q[2 * i + 1]), ny = q[2 * j] - q[2 * i], len = Math.hypot(nx, ny);
        if (len == 0) continue;
        nx /= len;
        ny /= len;
        double minA = Double.MAX_VALUE, maxA = -Double.MAX_VALUE, minB = Double.MAX_VALUE, maxB = -Double.MAX_VALUE;
        for (int k = 0; k < 4; ++k) {
          double pa = a[2 * k] * nx + a[2 * k + 1] * ny, pb = b[2 * k] * nx + b[2 * k + 1] * ny;
          minA = Math.min(minA, pa);
          maxA = Math.max(maxA, pa);
          minB = Math.min(minB, pb);
          maxB = Math.max(maxB, pb);
        }
        least = Math.min(least, Math.min(maxA, maxB) - Math.max(minA, minB));
      }
    return least;
  }

  /** HostDrive.placedRoadLabels() and placedNames() read: each label with its runs' boxes and its rectangle. */
  static List<PlacedLabel> placedLabels(String lines) {
    List<PlacedLabel> labels = new ArrayList<>();
    if (lines == null) return labels;
    boolean street = true;
    for (String line : lines.split("\n")) {
      if (line.equals("names")) street = false;  // (the names after the road labels)
      String[] f = line.split("\t", -1);
      if (f.length < 4 || f[3].isBlank()) continue;
      PlacedLabel l = new PlacedLabel();
      l.alpha = Integer.parseInt(f[0]);
      l.marked = f[1].equals("1");
      l.text = f[2];
      l.street = street;
      String[] xy = f[3].trim().split(" ");
      for (int i = 0; i + 3 < xy.length; i += 4) {
        double[] q = new double[8];
        for (int k = 0; k < 4; ++k) {
          String[] v = xy[i + k].split(",");
          q[2 * k] = Double.parseDouble(v[0]);
          q[2 * k + 1] = Double.parseDouble(v[1]);
        }
        l.boxes.add(q);
      }
      if (l.boxes.isEmpty()) continue;
      if (f.length > 4) {
        String[] c = f[4].split(" ");
        l.colour = Integer.parseUnsignedInt(c[0], 16) << 8 | 0xFF;
        l.outline = Integer.parseUnsignedInt(c[1], 16) << 8 | 0xFF;
      }
      // The reading direction: from the first run's start to the last run's end (the top corners).
      double[] first = l.boxes.get(0), last = l.boxes.get(l.boxes.size() - 1);
      double dx = last[2] - first[0], dy = last[3] - first[1], len = Math.hypot(dx, dy);
      if (len > 0) {
        l.ux = dx / len;
        l.uy = dy / len;
      }
      double minU = Double.MAX_VALUE, maxU = -Double.MAX_VALUE, minV = Double.MAX_VALUE, maxV = -Double.MAX_VALUE;
      for (double[] q : l.boxes)
        for (int k = 0; k < 4; ++k) {
          double u = q[2 * k] * l.ux + q[2 * k + 1] * l.uy, v = -q[2 * k] * l.uy + q[2 * k + 1] * l.ux;
          minU = Math.min(minU, u);
          maxU = Math.max(maxU, u);
          minV = Math.min(minV, v);
          maxV = Math.max(maxV, v);
        }
      double u = (minU + maxU) / 2, v = (minV + maxV) / 2;
      l.cx = u * l.ux - v * l.uy;
      l.cy = u * l.uy + v * l.ux;
      l.length = maxU - minU;
      l.height = maxV - minV;
      labels.add(l);
    }
    return labels;
  }

  // The labels the label manager placed in each frame written: HostDrive.placedRoadLabels(), a line "names" and
  // HostDrive.placedNames() of its last frame.
  static final Map<String, String> frameLabels = new java.util.LinkedHashMap<>();

  /** How far apart the pixel's colours are: 0 for a grey. */
  static int spread(int rgba) {
    int r = rgba >>> 24, g = (rgba >>> 16) & 0xFF, b = (rgba >>> 8) & 0xFF;
    return Math.max(r, Math.max(g, b)) - Math.min(r, Math.min(g, b));
  }

  /**
   * A pixel of the name's text as drawn at its alpha: in a stroke at most 5 px thick, nearer its text colour than the
   * pixels 3 px to both sides of it in some direction (its halo, the map round it) by a margin that grows with the
   * alpha, and no paler than the text's blend halfway to white at that alpha; unlike a road, the map's ground or a
   * road's edge.
   */
  static boolean glyphPixel(java.awt.image.BufferedImage png, int x, int y, PlacedLabel l) {
    java.util.function.BiFunction<Integer, Integer, Integer> away = (u, v) -> u >= 0 && v >= 0 && u < png.getWidth()
        && v < png.getHeight() ? colourDistance(png.getRGB(u, v) << 8, l.colour) : -1;
    int here = away.apply(x, y), margin = 20 + 100 * l.alpha / 255;
    if (here > 765 * (1 - 0.5 * l.alpha / 255.0)) return false;
    for (int[] d : new int[][] {{1, 0}, {0, 1}, {1, 1}, {1, -1}})
      if (away.apply(x + 3 * d[0], y + 3 * d[1]) > here + margin && away.apply(x - 3 * d[0], y - 3 * d[1]) > here + margin)
        return true;
    return false;
  }

  /** Names drawn in the last frame still fading in (or placed and not drawn yet). */
  static boolean labelsFadingIn() {
    for (PlacedLabel l : placedLabels(HostDrive.placedRoadLabels()))
      if (l.alpha < 255 && l.marked) return true;
    return false;
  }

  /**
   * The glyphs of each name drawn lie inside the rectangle the label manager placed it in (the road names' glyph
   * runs' boxes, the settlement, point and area names' boxes): its boxes hold text-coloured pixels, and along its line
   * just beyond its ends (its height across, 3 to 15 px out) they are few; and no two placed names' boxes overlap
   * (the mask's 2 px cells aside).
   */
  static void theLabelGlyphsLieInTheirRectangles() throws Exception {
    int checked = 0;
    for (Map.Entry<String, String> e : frameLabels.entrySet()) {
      String name = e.getKey();
      java.awt.image.BufferedImage png = javax.imageio.ImageIO.read(new File(out, name));
      // (names placed off the screen, as the settlements far ahead of a tilted view, are not seen)
      List<PlacedLabel> labels = new ArrayList<>(), away = new ArrayList<>();
      for (PlacedLabel l : placedLabels(e.getValue()))
        (l.onScreen(png.getWidth(), png.getHeight()) ? labels : away).add(l);
      if (!away.isEmpty()) events.append(name).append(": names placed off the screen ").append(away).append('\n');
      int[] layer = frameLayers.get(name);
      String panel = framePanels.get(name);
      boolean streetBar = layer != null && layer[0] == 2 && panel != null && panel.split("\n", -1).length > 2
          && !panel.split("\n", -1)[2].isEmpty();
      java.util.function.BiPredicate<Integer, Integer> seen = (x, y) -> x >= 0 && y >= 0 && x < png.getWidth()
          && y < png.getHeight() && !underTheLayer(layer, streetBar, x, y);
      events.append(name).append(": labels placed ").append(labels).append('\n');
      for (PlacedLabel l : labels) {
        if (l.alpha < 64) continue;  // (fading: too faint to tell from the map)
        // the label's own pixels, and those along its line beyond its ends
        int inside = 0, area = 0, beyond = 0, strip = 0, hidden = 0;
        int x0 = (int) Math.floor(l.cx - l.length / 2 - l.height - 20), x1 = (int) Math.ceil(l.cx + l.length / 2 + l.height + 20);
        int y0 = (int) Math.floor(l.cy - l.length / 2 - l.height - 20), y1 = (int) Math.ceil(l.cy + l.length / 2 + l.height + 20);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            double[] uv = l.local(x + 0.5, y + 0.5);
            boolean own = l.inBoxes(x + 0.5, y + 0.5, 0);
            boolean end = !own && Math.abs(uv[1]) <= l.height / 2 && Math.abs(uv[0]) >= l.length / 2 + 3
                && Math.abs(uv[0]) <= l.length / 2 + 15;
            if (!own && !end) continue;
            if (!seen.test(x, y)) {
              ++hidden;
              continue;
            }
            if (own) {
              ++area;
              if (glyphPixel(png, x, y, l)) ++inside;
              continue;
            }
            // (another label's glyphs there are its own)
            boolean other = false;
            for (PlacedLabel o : labels)
              if (o != l && o.inBoxes(x + 0.5, y + 0.5, 2)) other = true;
            if (other) continue;
            ++strip;
            if (glyphPixel(png, x, y, l)) ++beyond;
          }
        if (area < 0.5 * (area + hidden)) continue;  // (mostly under the guidance panel or off the screen)
        ++checked;
        events.append(name).append(": \"").append(l.text).append("\" ").append(inside).append(" text pixels of ")
            .append(area).append(" inside, ").append(beyond).append(" of ").append(strip).append(" beyond its ends\n");
        check(inside >= 0.04 * area, name + ": the rectangle of " + l + " holds its text: " + inside + " text pixels of "
            + area);
        double density = inside / (double) area;
        check(beyond <= 3 + 0.25 * density * strip, name + ": the text of " + l + " stays inside its rectangle: " + beyond
            + " text pixels of " + strip + " along its line beyond its ends (" + inside + " of " + area + " inside)");
      }
      for (int i = 0; i < labels.size(); ++i)
        for (int j = i + 1; j < labels.size(); ++j) {
          PlacedLabel a = labels.get(i), b = labels.get(j);
          if (!a.marked || !b.marked) continue;
          for (double[] qa : a.boxes)
            for (double[] qb : b.boxes) {
              double depth = quadOverlap(qa, qb);
              check(depth <= 2.0, name + ": the placed labels " + a + " and " + b + " overlap by " + String.format("%.1f", depth)
                  + " px");
            }
        }
    }
    check(checked >= 3, "road labels drawn and checked in the frames: " + checked + " in " + frameLabels.keySet());
  }

  /**
   * What tesseract reads (one line of text) in the label's rectangle cut out of the frame, turned upright by its
   * angle, in grey and scaled up three times; the cut-out is written beside the frames.
   */
  static String readLabel(java.awt.image.BufferedImage frame, PlacedLabel l, File cut) throws Exception {
    int pad = 4, w = (int) Math.ceil(l.length) + 2 * pad, h = (int) Math.ceil(l.height) + 2 * pad;
    java.awt.image.BufferedImage turned =
        new java.awt.image.BufferedImage(3 * w, 3 * h, java.awt.image.BufferedImage.TYPE_INT_RGB);
    java.awt.Graphics2D g = turned.createGraphics();
    g.setColor(java.awt.Color.WHITE);
    g.fillRect(0, 0, 3 * w, 3 * h);
    g.setRenderingHint(java.awt.RenderingHints.KEY_INTERPOLATION, java.awt.RenderingHints.VALUE_INTERPOLATION_BICUBIC);
    g.scale(3, 3);
    g.translate(w / 2.0, h / 2.0);
    g.rotate(-l.angle());
    g.translate(-l.cx, -l.cy);
    g.drawImage(frame, 0, 0, null);
    g.dispose();
    // In grey, the coloured pixels (the roads under the name) white.
    java.awt.image.BufferedImage big =
        new java.awt.image.BufferedImage(3 * w, 3 * h, java.awt.image.BufferedImage.TYPE_BYTE_GRAY);
    for (int y = 0; y < 3 * h; ++y)
      for (int x = 0; x < 3 * w; ++x) {
        int c = turned.getRGB(x, y) << 8, v = spread(c) < 50 ? grey(c) : 255;
        big.getRaster().setSample(x, y, 0, v);
      }
    javax.imageio.ImageIO.write(big, "png", cut);
    Process p = new ProcessBuilder("tesseract", cut.getPath(), "-", "--psm", "7")
                    .redirectError(ProcessBuilder.Redirect.DISCARD).start();
    String text = new String(p.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8);
    check(p.waitFor() == 0, "tesseract read " + cut);
    return text.trim();
  }

  /**
   * The start frame's street labels can be read: OCR reads one of the road labels the label manager placed, cut out
   * by its rectangle and turned upright, as its street's name, case, spaces and a single misread letter aside.
   */
  static void theStartFramesLabelsAreRead() throws Exception {
    List<PlacedLabel> labels = placedLabels(frameLabels.get("drive_start.png"));
    List<PlacedLabel> names = new ArrayList<>();
    for (PlacedLabel l : labels)
      if (l.street && l.alpha == 255 && letters(l.text).length() >= 8) names.add(l);
    check(!names.isEmpty(), "road labels of 8 letters or more drawn in the start frame: " + labels);
    java.awt.image.BufferedImage frame = javax.imageio.ImageIO.read(new File(out, "drive_start.png"));
    File cuts = new File(out, "labels");
    cuts.mkdirs();
    String found = null;
    List<String> read = new ArrayList<>();
    for (int i = 0; i < names.size(); ++i) {
      PlacedLabel l = names.get(i);
      String line = readLabel(frame, l, new File(cuts, "drive_start_label_" + i + ".png"));
      read.add(l.text + " -> \"" + line + "\"");
      if (found == null && editDistance(letters(line), letters(l.text)) <= 1) found = l.text + " (read \"" + line + "\")";
    }
    events.append("start frame: OCR of the placed street labels cut out: ").append(read).append('\n');
    check(found != null, "OCR reads a placed street label cut out of the start frame as its name: " + read);
    events.append("start frame: OCR read the label ").append(found).append('\n');
    if (demo) System.out.println("java drive start frame label read by OCR: " + found);
  }

  static void theStartFrameIsDrawn() throws Exception {
    check(HostGL.makeCurrent(), "current");
    HostGL.clear(1, 0, 1);
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    equal(true, Native.JNIIsRendererActive(), "rendering into Java's surface");
    tick(30);
    for (int k = 0; k < 100 && labelsFadingIn(); ++k) tick(1);
    File frame = new File(out, "drive_start.png");
    check(HostGL.writePng(frame.getPath()), "written: " + frame);
    frameLabels.put("drive_start.png", HostDrive.placedRoadLabels() + "names\n" + HostDrive.placedNames());
    streetColours("drive_start.png", HostDrive.instructionLayer(), false);
    // A frame of the engine over the whole surface: no pixel of the clear
    // colour (magenta, as RGBA) left.
    for (int y = 0; y < 480; y += 20)
      for (int x = 0; x < 800; x += 20)
        check(HostGL.pixel(x, y) != 0xFF00FFFF, "the engine drew at " + x + ", " + y);
    check(HostGL.pixel(0, 0) != 0xFF00FFFF, "the corner was drawn");
    // The first fix at the screen's position point (the middle of the
    // width, a quarter of the height above the bottom), the streets round
    // it.
    double[] f = fixes.get(0);
    int[] at = HostDrive.screenPoint(f[0], f[1]);
    check(at != null && Math.abs(at[0] - 400) < 100 && Math.abs(at[1] - 360) < 100,
        "the first fix near the position point (400, 360): " + (at == null ? "not in front" : at[0] + ", " + at[1]));
    if (demo)
      System.out.println("java drive start frame (800 x 480 as Java's surface got it at the first fix: the streets "
          + "round the roundabout of the start, centred on the fix, with their names): " + frame);
  }

  static void theEngineStopsAndLeavesNoThread() throws Exception {
    // After the destination Java hears what the navigation says of its guidance.
    equal(HostDrive.routeState()[6] == 1, Native.JNIEngineIsNavigationActive(), "guidance as Java hears of it at the end");
    HostDrive.release();
    Native.JNIUninitializePlatform();
    equal(false, Native.JNIEngineIsNavigationActive(), "no guidance without the engine");
    HostLog.drain();
    HostLog.stop();
    Map<String, Integer> after = BridgeTests.engineThreads();
    for (int wait = 0; wait < 3000 && !after.equals(threadsBefore); ++wait) {
      Thread.sleep(10);
      after = BridgeTests.engineThreads();
    }
    equal(threadsBefore, after, "threads left after the engine went");
  }

  public static void main(String[] argv) throws Exception {
    root = System.getProperty("wayline.root");
    out = new File(System.getProperty("wayline.out"));
    out.mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    System.loadLibrary("wayline_e2e_host");
    readDrive(Path.of(root, "drive.nmea"));
    readExpected(Path.of(root, "expected.txt"));
    check(fixes.size() > 100, "the drive's fixes: " + fixes.size());
    check(HostGL.create(800, 480), "an 800 x 480 off-screen GL context");
    threadsBefore = BridgeTests.engineThreads();
    if (ShopInstall.on())
      check("maps list: the loopback shop and content server run beside the host", () -> ShopInstall.startServers(root, out));
    check("start: the engine starts over the root and draws into Java's surface", AndorraDrive::theEngineStartsOverTheRoot);
    if (ShopInstall.on()) {
      // The map from the maps list: the loopback shop lists it, the tap
      // downloads it from the content server.
      check("maps list: Andorra listed from the content server", () -> ShopInstall.theMapsListShowsAndorra(events));
      check("maps list: the tap downloads and installs Andorra", () -> ShopInstall.theTapInstallsAndorra(events));
    }
    check("position: the first fix and its satellites reach the engine", AndorraDrive::theFirstFixReachesTheEngine);
    check("start: the installed maps hold Andorra, found at the first fix", AndorraDrive::theInstalledMapsHoldAndorraAtTheFirstFix);
    check("frames: the start frame is drawn over the whole surface", AndorraDrive::theStartFrameIsDrawn);
    check("frames a person can read: OCR reads a placed street label of the start frame, cut out by its rectangle and "
        + "turned upright, as its name", AndorraDrive::theStartFramesLabelsAreRead);
    check("search by name: the map link geo:0,0?daddr=Encamp searches the town and routes to it",
        AndorraDrive::theMapLinkRoutesToEncamp);
    check("search by name: \"Encamp\" typed into the search screen tarsel://?open_search opens finds the town, the "
        + "place the map link found; its first result tapped shows it on the map", AndorraDrive::theSearchScreenFindsEncamp);
    check("route on streets: the details page's drive_to for the place found, from the current position, the travel "
        + "mode asked and answered through the dialog natives, is the reference route",
        AndorraDrive::theRouteIsTheReferenceRoute);
    check("position: the engine follows every fix of the drive", AndorraDrive::theEngineFollowsTheWholeDrive);
    check("recalculation: none while on the route; leaving it is noticed and a new route guided within 400 m",
        AndorraDrive::theDetourIsNoticed);
    // (At format 363 the drive's detour runs back along the other
    // carriageway of the route's street and comes onto the route again some
    // 640 m behind where it left it: the first new route is more than
    // 1000 m longer than the shortest remaining route guidance saw, so
    // guidance asks for the full recalculation at once; it gives the same
    // way.)
    check("recalculation: exactly one for the detour (or the full one guidance asks right after it), the new route "
        + "followed back to the destination", () -> check(theDetourGetsOneNewRoute(), onRouteRecalculations()));
    check("instruction events: the navigation listener hears each guided route's turns in the route's order, the "
        + "next street named", AndorraDrive::theInstructionsComeInTheRoutesOrder);
    check("instruction events: the navigation listener hears the destination reached at the end of the drive",
        AndorraDrive::theDestinationIsReached);
    check("prompts in words: each turn of the guided routes announced before its junction",
        AndorraDrive::eachTurnIsSpokenBeforeItsJunction);
    check("prompts in words: the destination announced last", AndorraDrive::theDestinationIsSpokenLast);
    check("prompts in words: the spoken texts, the turn words and the instruction texts are English words that name the "
        + "route's streets, no numbered placeholder", AndorraDrive::theTextsAreEnglishWords);
    check("frames a person can read: the map follows the car, the guided route in its colour along it",
        AndorraDrive::theFramesShowTheRoute);
    check("frames a person can read: the guided frames show the guidance panel (its box, the turn icon, the distance) "
        + "and the car's arrow; the map screen after the arrival", AndorraDrive::theGuidedFramesShowThePanelAndTheCar);
    check("frames a person can read: two named streets of the extract in view in each frame in a road's colour along "
        + "their places", AndorraDrive::theFramesShowTheirStreetsInRoadColours);
    check("frames a person can read: OCR reads the guidance panel's distance box as the guidance's distance to the turn",
        AndorraDrive::thePanelsDistanceIsRead);
    check("frames a person can read: the detour's frame shows the car off the route guided, the new route's frame the "
        + "new route from the car", AndorraDrive::theDetourAndTheNewRouteAreShown);
    check("frames a person can read: the glyphs of the road and place names lie inside the rectangles the label manager "
        + "placed, none overlapping", AndorraDrive::theLabelGlyphsLieInTheirRectangles);
    check("units: the guidance panel and the prompts give distances in the units of the handset's language",
        AndorraDrive::theDistancesAreInTheHostsUnits);
    check("end: the engine stops and leaves no thread", AndorraDrive::theEngineStopsAndLeavesNoThread);
    if (ShopInstall.on())
      check("end: the loopback shop and content server stop", () -> equal(0, ShopInstall.stopServers(), "their exit code"));
    Files.writeString(new File(out, "spoken.txt").toPath(),
        spoken.length() > 0 ? spoken.toString() : "(nothing spoken: the guidance asked for no instruction to be played)\n");
    Files.writeString(new File(out, "events.txt").toPath(),
        events.length() > 0 ? events.toString()
                            : "(no callback but the GL context's while the links were handled and during the drive)\n");
    if (demo) {
      for (String e : events.toString().split("\n"))
        if (e.startsWith("route: ") || e.startsWith("search ")) System.out.println("java drive " + e);
      System.out.println("java drive texts: " + new File(out, "spoken.txt") + ", " + new File(out, "instructions.txt") + ", "
          + new File(out, "events.txt"));
    }
    System.out.println(skipped + " skipped");
    finish();
  }
}
