package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The Andorra drive as a user makes it, through the Java bridge: the engine
 * started over the fixture's root, the first fix of drive.nmea with its
 * satellites, the map found at it, Encamp found through the search screen's
 * searcher, the route to it from the current position (the details page's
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
  static final Map<String, String> expected = new java.util.HashMap<>();
  static int leaveFix = -1, rejoinFix = -1;  // the fixes nearest where the drive leaves and rejoins the route
  static String found;  // the place the search found: "name TAB lat TAB lon"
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
    for (Native.Call c : Native.calls()) names.add(c.toString());
    return names;
  }

  static Map<String, Integer> threadsBefore;
  static final StringBuilder spoken = new StringBuilder(), events = new StringBuilder();
  static final boolean demo = System.getProperty("wayline.demo") != null;

  static void theEngineStartsOverTheRoot() throws Exception {
    // Java's location service starts and is available.
    Native.answer("JNICallback_EnableGpsService", true);
    Native.answer("JNICallback_IsPositionSourceAvailable", true);
    HostLog.start();
    startEngine(root);
    String log = HostLog.drain();
    List<String> calls = callNames();
    // The start-up callbacks in their order: Java's GL context made current,
    // its position source switched on, the end of the start-up, then the
    // last known position Java keeps asked for.
    equal(List.of("EglIsInitialize()", "EglMakeCurrent()", "JNICallback_EnableGpsService()", "OnEngineInitFinished(0)",
        "GetLastKnownPosition()"), calls, "the start-up callbacks");
    check(log.contains("engine initialization successfully finished"), "the start-up's log line:\n" + log);
    // The device's language, then Java's speech engine, ready after the
    // start-up, speaks British and American English: the voice is chosen
    // again.
    Native.selectedLocale = java.util.Locale.UK;
    Native.supportedLocales = new java.util.Locale[] {java.util.Locale.UK, java.util.Locale.US};
    Native.currentLocale = null;
    Native.clearCalls();
    Native.JNISetAPILanguage("eng", "GBR");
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
    long t = System.currentTimeMillis();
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
    long t = System.currentTimeMillis();
    double worst = 0;
    int withoutFix = 0, navigationFixes = 0;
    boolean speaking = false;
    Native.clearCalls();
    if (guided != null) {
      // The user's "go" on the route shown.
      HostDrive.startGuidance();
      check(tickUntil(() -> HostDrive.routeState()[6] == 1, 10000), "guidance runs: " + java.util.Arrays.toString(HostDrive.routeState()));
      frames.put(0, "drive_route.png");
      routeTurns.put(0, HostDrive.turnWords());
    }
    int firstTurn = -1;
    if (instructions.length > 1) {
      String[] j = instructions[1].split("\t");
      firstTurn = Math.max(1, nearestFix(new double[] {Double.parseDouble(j[3]), Double.parseDouble(j[4])}) - 8);
      frames.put(firstTurn, "drive_turn.png");
    }
    if (leaveFix > 0) frames.put(leaveFix + 12, "drive_detour.png");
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
      for (Native.Call c : Native.calls()) {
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
      Native.clearCalls();
      double[] s = HostSources.sensorLocation();
      double[] f = fixes.get(i);
      recordProbe(i);
      // A new route: the guided route's length changed.
      int[] state = HostDrive.routeState();
      if (state[7] != lastLength && lastLength >= 0 && state[7] >= 0) {
        recalculations.add(i);
        routeTurns.put(i, HostDrive.turnWords());
        events.append("fix ").append(i).append(": a new route of ").append(state[7]).append(" m\n");
        if (i > leaveFix && recalculatedFrame < 0 && leaveFix > 0) {
          recalculatedFrame = Math.min(i + 5, fixes.size() - 2);
          frames.put(recalculatedFrame, "drive_recalculated.png");
        }
      }
      if (state[7] >= 0) lastLength = state[7];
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
  static final Map<String, String> frameRoutes = new java.util.HashMap<>();  // frame name, route share drawn

  static void recordProbe(int fix) {
    for (String e : HostDrive.navigationEvents().split("\n")) {
      if (e.isEmpty()) continue;
      probe.add(fix + "\t" + e);
      events.append("fix ").append(fix).append(" navigation: ").append(e).append('\n');
    }
  }

  /** The frame after a few ticks at this fix, written as a PNG; the share of the route's samples drawn in its colour. */
  static void writeFrame(int fix) throws Exception {
    tick(3);
    String name = frames.get(fix);
    File frame = new File(out, name);
    check(HostGL.writePng(frame.getPath()), "written: " + frame);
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
            if (x < 4 || y < 4 || x >= 796 || y >= 476) continue;
            ++samples;
            if (routeColourNear(x, y)) ++coloured;
          }
        }
        last = p;
      }
    }
    frameRoutes.put(name, coloured + " of " + samples);
    if (demo)
      System.out.println("java drive frame at fix " + fix + " (" + (samples == 0
              ? "the map where it was, the route not in view: nothing moves the map with the drive yet"
              : "the route in its colour at " + coloured + " of " + samples + " points along it") + "): " + frame);
    events.append("frame ").append(name).append(" at fix ").append(fix).append(": route colour at ").append(coloured)
        .append(" of ").append(samples).append(" samples of the route on screen\n");
  }

  /** A pixel of the route's fill colour (orange) within 3 px. */
  static boolean routeColourNear(int x, int y) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        int c = HostGL.pixel(x + dx, 479 - (y + dy));
        int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        if (r > 200 && g > 70 && g < 170 && b < 90) return true;
      }
    return false;
  }

  /** The user's two ways to Encamp handed over as links; what Java heard goes into events.txt. */
  static void sendTheLinks() throws Exception {
    Native.clearCalls();
    for (String uri : new String[] {"geo:0,0?daddr=Encamp", "tarsel://?open_search"}) {
      Native.JNIHandleIntentURI(uri);
      // past the links' start-up wait of 4 s
      for (int i = 0; i < 50; ++i) {
        Native.JNIEngineNotifyObservers();
        Thread.sleep(100);
      }
      for (Native.Call c : Native.calls())
        if (!c.method.startsWith("Egl")) events.append("link ").append(uri).append(": ").append(c).append('\n');
      Native.clearCalls();
    }
  }


  /** expected.txt: its single values by key, the route's vertices and the detour's points (map units). */
  static void readExpected(Path file) throws Exception {
    for (String line : Files.readAllLines(file)) {
      String[] f = line.split(" ");
      if (f[0].equals("vertex")) reference.add(new double[] {Integer.parseInt(f[2]) / 1e5, Integer.parseInt(f[1]) / 1e5});
      else if (f[0].equals("street")) streets.add(line.substring(7));
      else if (f[0].equals("detour")) detour.add(new double[] {Integer.parseInt(f[2]) / 1e5, Integer.parseInt(f[1]) / 1e5});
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
    List<String> calls = com.tarsel.terra5.mvc.ViewCalls.calls();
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
    com.tarsel.terra5.mvc.ViewCalls.clear();
    Native.JNIHandleIntentURI(link);
    String disclaimerTitle = HostDialogs.text(179), modeTitle = HostDialogs.text(431);
    check(tickUntil(() -> dialogTitled(disclaimerTitle) >= 0 || dialogTitled(modeTitle) >= 0, 10000),
        "a question asked for " + link + ": " + com.tarsel.terra5.mvc.ViewCalls.calls());
    long disclaimer = dialogTitled(disclaimerTitle);
    if (disclaimer >= 0) {
      answer(disclaimer, 0);
      events.append("question: the disclaimer, accepted\n");
    }
    check(tickUntil(() -> dialogTitled(modeTitle) >= 0, 10000), "the travel mode asked: "
        + com.tarsel.terra5.mvc.ViewCalls.calls());
    long mode = dialogTitled(modeTitle);
    equal(HostDialogs.text(517), com.tarsel.terra5.mvc.GenericDialogData.jniGetButtonLabel(mode, 0), "the first mode");
    answer(mode, 0);
    events.append("question: the travel mode, answered ").append(HostDialogs.text(517)).append('\n');
  }

  /** "Encamp" typed into the search screen's searcher around the first fix: the town's place, by name. */
  static void theSearchFindsEncamp() throws Exception {
    double[] f = fixes.get(0);
    check(HostDrive.search("Encamp", f[0], f[1]), "the search started");
    check(tickUntil(() -> HostDrive.searchState() != -1, 20000), "the search ended");
    equal(0, HostDrive.searchState(), "the search's end");
    String results = HostDrive.searchResults();
    check(results != null && !results.isEmpty(), "results");
    found = results.split("\n")[0];
    String[] r = found.split("\t");
    equal("Encamp", r[0], "the first result's name");
    double d = metres(42.5343, 1.5805, Double.parseDouble(r[1]), Double.parseDouble(r[2]));
    check(d < 500, "the place lies within 500 m of 1.5805 E, 42.5343 N: " + Math.round(d) + " m");
    events.append("search \"Encamp\": ").append(results.replace("\t", " ").replace("\n", "; ")).append('\n');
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
    // The result tapped in the search screen's list: the map shows the place.
    equal(1, HostDrive.showFoundPlace(), "the found place shown on the map");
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
      check(fix >= leaveFix || fix < kStartFixes, "no new route while the drive was on the route: fix " + fix);
  }

  // The drive's first fixes follow the reference route round a loop of
  // streets that guidance's route from the first fix need not take (see the
  // skip naming them).
  static final int kStartFixes = 20;

  static String startRecalculations() {
    List<Integer> at = new ArrayList<>();
    for (int fix : recalculations) if (fix < kStartFixes) at.add(fix);
    return at.isEmpty() ? "none this run" : "at fixes " + at;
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

  /** The navigation listener counts the instructions passed while the drive follows the route to the detour. */
  static void theInstructionsArePassedInOrder() {
    int most = 0;
    for (String p : probe) {
      String[] f = p.split("\t", 2);
      if (!f[1].startsWith("passed ")) continue;
      String[] w = f[1].split(" ", 4);
      String next = w.length > 3 ? w[3] : "";
      check(!next.matches("(?i)text [0-9]+"), "fix " + f[0] + ": the next street is no interface text: " + next);
      if (Integer.parseInt(f[0]) >= leaveFix) continue;
      most = Math.max(most, Integer.parseInt(w[1]));
    }
    check(most >= 2, "instructions passed on the way to the detour: " + instructionProgress());
  }

  static String instructionProgress() {
    List<String> passed = new ArrayList<>();
    for (String p : probe)
      if (p.split("\t", 2)[1].startsWith("passed ")) passed.add("fix " + p.replace("\t", ": "));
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

  /**
   * Every manoeuvre of each guided route that the drive reached while that route was guided is announced by a spoken
   * text with its words in the 450 m before its junction (the medium and the near announcement fall there at 10 m/s,
   * whatever the wall clock did to the fixes).
   */
  static void eachTurnIsSpokenBeforeItsJunction() {
    check(!spokenAt.isEmpty(), "Java's speech was asked to speak");
    List<Integer> starts = new ArrayList<>(routeTurns.keySet());
    int checked = 0;
    List<String> missed = new ArrayList<>();
    for (int r = 0; r < starts.size(); ++r) {
      int from = starts.get(r), to = r + 1 < starts.size() ? starts.get(r + 1) : fixes.size() - 1;
      String turns = routeTurns.get(from);
      if (turns == null) continue;
      for (String line : turns.split("\n")) {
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
        // (A junction just after the new route came may have been announced before it.)
        if (at < 0 || at - from < 8) continue;
        ++checked;
        boolean heard = false;
        for (Map.Entry<Integer, String> e : spokenAt.subMap(Math.max(from, at - 45), true, at, true).entrySet())
          heard |= says(e.getValue(), t[2]);
        if (!heard) missed.add("\"" + t[2] + "\" at fix " + at);
      }
    }
    events.append("spoken turns: ").append(checked).append(" manoeuvres driven through along their routes, ")
        .append(missed.size()).append(" not announced\n");
    check(checked >= 3, "manoeuvres driven through: " + checked);
    check(missed.isEmpty(), "manoeuvres not announced in the 450 m before them: " + missed + "; spoken " + spokenAt);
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

  static void theStartFrameIsDrawn() throws Exception {
    check(HostGL.makeCurrent(), "current");
    HostGL.clear(1, 0, 1);
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    equal(true, Native.JNIIsRendererActive(), "rendering into Java's surface");
    tick(30);
    File frame = new File(out, "drive_start.png");
    check(HostGL.writePng(frame.getPath()), "written: " + frame);
    // A frame of the engine over the whole surface: no pixel of the clear colour left.
    int magenta = HostGL.pixel(0, 0);
    for (int y = 0; y < 480; y += 20)
      for (int x = 0; x < 800; x += 20)
        check(HostGL.pixel(x, y) != 0xFFFF00FF, "the engine drew at " + x + ", " + y);
    check(magenta != 0xFFFF00FF, "the corner was drawn");
    if (demo)
      System.out.println("java drive start frame (800 x 480 as Java's surface got it at the first fix: the world map's "
          + "sea at its default view with the 100 km scale bar, not yet the streets round the fix): " + frame);
  }

  static void theEngineStopsAndLeavesNoThread() throws Exception {
    HostDrive.release();
    Native.JNIUninitializePlatform();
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
    check("start: the engine starts over the root and draws into Java's surface", AndorraDrive::theEngineStartsOverTheRoot);
    check("position: the first fix and its satellites reach the engine", AndorraDrive::theFirstFixReachesTheEngine);
    check("start: the installed maps hold Andorra, found at the first fix", AndorraDrive::theInstalledMapsHoldAndorraAtTheFirstFix);
    check("frames: the start frame is drawn over the whole surface", AndorraDrive::theStartFrameIsDrawn);
    skip("frames: the start frame shows the streets round the first fix", 132,
        "the product start does not start the common UI's position listener, so nothing centres the map on a fix");
    sendTheLinks();
    check("search by name: \"Encamp\" typed into the search screen's searcher finds the town", AndorraDrive::theSearchFindsEncamp);
    skip("search by name: \"Encamp\" through the links geo:0,0?daddr=Encamp and tarsel://?open_search", 143,
        "nothing in the product sets the links' actions, so a link neither searches nor opens the search screen");
    check("route on streets: the details page's drive_to for the place found, from the current position, the travel "
        + "mode asked and answered through the dialog natives, is the reference route",
        AndorraDrive::theRouteIsTheReferenceRoute);
    check("position: the engine follows every fix of the drive", AndorraDrive::theEngineFollowsTheWholeDrive);
    check("recalculation: none while on the route after its first 200 m; leaving it is noticed and a new route "
        + "guided within 400 m", AndorraDrive::theDetourIsNoticed);
    skip("recalculation: none in the route's first 200 m", 146, startRecalculations() + "; the drive's first 80 m "
        + "follow the reference route round a loop of streets that guidance's route from the first fix does not "
        + "take, so guidance may see the car off its route there: the drive's fixture should start the drive where "
        + "both routes agree");
    // (At format 363 the drive's detour runs back along the other
    // carriageway of the route's street and comes onto the route again some
    // 640 m behind where it left it: the first new route is more than
    // 1000 m longer than the shortest remaining route guidance saw, so
    // guidance asks for the full recalculation at once; it gives the same
    // way.)
    check("recalculation: exactly one for the detour (or the full one guidance asks right after it), the new route "
        + "followed back to the destination", () -> check(theDetourGetsOneNewRoute(), onRouteRecalculations()));
    check("instruction events: the navigation listener counts the route's instructions passed, the next street named",
        AndorraDrive::theInstructionsArePassedInOrder);
    check("instruction events: the navigation listener hears the destination reached at the end of the drive",
        AndorraDrive::theDestinationIsReached);
    skip("instruction events: the navigation listener sees the route's instructions in order", 146,
        "each new route counts its instructions passed from 0 again, which no check reads yet: " + instructionProgress());
    check("prompts in words: each turn of the guided routes announced before its junction",
        AndorraDrive::eachTurnIsSpokenBeforeItsJunction);
    check("prompts in words: the destination announced last", AndorraDrive::theDestinationIsSpokenLast);
    skip("frames a person can read: route colour, labels read by OCR, the instruction panel", 132,
        "the map keeps its default view during the drive (nothing centres it on the position), so no frame shows the "
            + "route: route colour at " + frameRoutes);
    check("end: the engine stops and leaves no thread", AndorraDrive::theEngineStopsAndLeavesNoThread);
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
