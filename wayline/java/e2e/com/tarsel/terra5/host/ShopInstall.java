package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * The Andorra map installed as a user installs it, through the Java bridge: the loopback shop and content server run
 * as a process of their own (wayline_e2e_content_server); the host's online configuration under the phone data path
 * names their services directory and the authority of the shop's certificate before the engine starts, Java reports
 * Wi-Fi, the main menu is opened as Java's background view and its
 * "Maps" row tapped; the maps screen lists the shop's maps, and tapping "Andorra" downloads it from the content server
 * and installs it.
 */
final class ShopInstall extends HostTestBase {
  private ShopInstall() {}

  static Process server;
  static BufferedReader serverOut;
  static String directory, authority;
  static long mapsView = -1, menuView = -1;
  static int chapter = -1, row = -1;  // Andorra's row in the maps screen
  static long started;  // System.nanoTime() when the servers were started

  /** Seconds since the servers were started, as "(12.3 s)". */
  static String at() {
    return String.format("(%.1f s)", (System.nanoTime() - started) / 1e9);
  }

  /** Whether the drive installs its map from the maps list (-Dwayline.install=shop). */
  static boolean on() {
    return "shop".equals(System.getProperty("wayline.install"));
  }

  /** The servers started (their program named by -Dwayline.contentServer) over the map file kept aside. */
  static void startServers(String root, File out) throws Exception {
    String program = System.getProperty("wayline.contentServer");
    check(program != null, "-Dwayline.contentServer names the servers' program");
    started = System.nanoTime();
    ProcessBuilder b = new ProcessBuilder(program, root + "/content/Andorra.cmap");
    b.redirectError(new File(out, "content_server.log"));
    server = b.start();
    serverOut = new BufferedReader(new InputStreamReader(server.getInputStream(), StandardCharsets.UTF_8));
    for (String line; (line = serverOut.readLine()) != null;) {
      if (line.startsWith("directory ")) directory = line.substring(10);
      else if (line.startsWith("authority ")) authority = line.substring(10);
      else if (line.equals("ready")) break;
      else check(false, "the servers' program: " + line);
    }
    check(directory != null && authority != null, "the servers' directory and authority: " + directory + ", " + authority);
    // The host's online configuration, read by the engine's start.
    java.nio.file.Path config = java.nio.file.Path.of(root, "phone", "Data", "Online.cfg");
    java.nio.file.Files.writeString(config, "# the loopback servers of the maps list\nServicesDirectory=" + directory
        + "\nCertificateAuthorities=" + authority + "\n");
  }

  /** The paths each server was asked so far: "shop PATH" and "content PATH" lines. */
  static List<String> requests() throws Exception {
    OutputStream in = server.getOutputStream();
    in.write("requests\n".getBytes(StandardCharsets.UTF_8));
    in.flush();
    List<String> out = new ArrayList<>();
    for (String line; (line = serverOut.readLine()) != null && !line.equals("end");) out.add(line);
    return out;
  }

  /** The servers stopped (their stdin closed), at most 10 s; the program's exit code. */
  static int stopServers() throws Exception {
    if (server == null) return 0;
    server.getOutputStream().close();
    if (!server.waitFor(10, java.util.concurrent.TimeUnit.SECONDS)) {
      server.destroyForcibly();
      server.waitFor();
      return -1;
    }
    return server.exitValue();
  }

  /** The list screen Java was asked to open after the given one (by view id), or -1. */
  static long openedAfter(long other) {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i)
      if (calls.get(i).startsWith("startGenericActivity(")) {
        long id = Long.parseLong(calls.get(i).replaceAll("^[^,]*, ([0-9]+).*$", "$1"));
        if (id != other) return id;
      }
    return -1;
  }

  /** The list screen Java was last asked to open as its background view, by its view id; -1 for none. */
  static long backgroundView() {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i)
      if (calls.get(i).startsWith("startGenericBackgroundActivity("))
        return Long.parseLong(calls.get(i).replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
    return -1;
  }

  /** The rows of a list screen: "chapter title: text (status)" lines. */
  static List<String> rows(long view) {
    List<String> out = new ArrayList<>();
    for (int c = 0; c < UIGenericViewData.JNIGetChaptersCount(view); ++c)
      for (int i = 0; i < UIGenericViewData.JNIGetItemsCount(view, c); ++i)
        out.add(UIGenericViewData.JNIGetChapterTitle(view, c) + ": " + UIGenericViewData.JNIGetSimpleText(view, c, i)
            + " (" + UIGenericViewData.JNIGetSimpleStatusText(view, c, i) + ")");
    return out;
  }

  /** Andorra's row in the maps screen: chapter and row, or null. */
  static int[] andorraRow(long view) {
    for (int c = 0; c < UIGenericViewData.JNIGetChaptersCount(view); ++c)
      for (int i = 0; i < UIGenericViewData.JNIGetItemsCount(view, c); ++i)
        if ("Andorra".equals(UIGenericViewData.JNIGetSimpleText(view, c, i))) return new int[] {c, i};
    return null;
  }

  /**
   * The engine goes online through the loopback directory once Java reports Wi-Fi; the main menu, opened as the
   * background view, has a "Maps" row whose tap opens the maps screen; the shop signs the device in and the screen
   * lists Andorra, free.
   */
  static void theMapsListShowsAndorra(StringBuilder events) throws Exception {
    check(server != null, "the loopback servers run");
    String maps = HostDrive.installedMaps();
    check(maps != null && !maps.startsWith("20 ") && !maps.contains("\n20 "),
        "no Andorra map (20) installed before the maps list: <" + maps + ">");
    ViewCalls.clear();
    ScriptedHost.clearCalls();
    // Java's network: Wi-Fi, no proxy.
    Native.JNIConnectionStatusChanged(1, 0, null, 0);
    check(AndorraDrive.tickUntil(HostOnline::servicesLoaded, 20000), "the services list from " + directory);
    AndorraDrive.answerQuestions("network");
    // The main menu as Java's background view, its "Maps" row tapped.
    Native.JNICreateBackgroundView();
    check(AndorraDrive.tickUntil(() -> backgroundView() >= 0, 5000),
        "the main menu opened as the background list screen: " + ViewCalls.calls());
    menuView = backgroundView();
    String mapsText = HostDialogs.text(26);
    List<String> menu = rows(menuView);
    events.append("main menu ").append(at()).append(": ").append(String.join(", ", menu)).append('\n');
    int tap = -1;
    for (int i = 0; i < UIGenericViewData.JNIGetItemsCount(menuView, 0); ++i)
      if (mapsText.equals(UIGenericViewData.JNIGetSimpleText(menuView, 0, i))) tap = i;
    check(tap >= 0, "the main menu's row \"" + mapsText + "\": " + menu);
    UIGenericViewData.JNIOnTap(menuView, 0, tap);
    final long menuId = menuView;
    check(AndorraDrive.tickUntil(() -> openedAfter(menuId) >= 0, 5000),
        "the maps screen opened from the main menu: " + ViewCalls.calls());
    mapsView = openedAfter(menuView);
    equal(mapsText, UIGenericViewData.JNIGetTitle(mapsView), "the maps screen's title");
    // The shop signs the device in, the screen walks its catalogue.
    final long view = mapsView;
    boolean listed = AndorraDrive.tickUntil(() -> {
      AndorraDrive.answerQuestions("maps screen");
      return andorraRow(view) != null;
    }, 30000);
    List<String> shown = rows(mapsView);
    events.append("maps screen ").append(at()).append(": ").append(String.join("; ", shown)).append('\n');
    List<String> asked = requests();
    events.append("maps screen: the servers were asked ").append(String.join(", ", asked)).append('\n');
    events.append("maps screen: ").append(HostOnline.state()).append('\n');
    check(listed, "Andorra among the maps screen's rows: " + shown + "; the servers were asked " + asked + "; "
        + HostOnline.state());
    int[] at = andorraRow(mapsView);
    chapter = at[0];
    row = at[1];
    equal("A", UIGenericViewData.JNIGetChapterTitle(mapsView, chapter), "Andorra's chapter");
    equal(HostDialogs.text(652), UIGenericViewData.JNIGetSimpleStatusText(mapsView, chapter, row), "Andorra's price");
    check(asked.contains("content /services_list"), "the services list asked of the directory: " + asked);
    check(asked.contains("shop /shop_login") && asked.contains("shop /shop_list_catalog"),
        "the shop asked to sign in and list its catalogue: " + asked);
    check(asked.stream().noneMatch(r -> r.startsWith("content /tq7_content")), "nothing downloaded before the tap: "
        + asked);
    equal(0, UIGenericViewData.JNIGetItemActionsCount(mapsView, chapter, row), "Andorra's actions before the download");
  }

  /** The tap on Andorra downloads its file from the content server; the installed maps then hold map 20. */
  static void theTapInstallsAndorra(StringBuilder events) throws Exception {
    check(mapsView >= 0 && row >= 0, "the maps screen's Andorra row");
    ViewCalls.clear();
    ScriptedHost.clearCalls();
    UIGenericViewData.JNIOnTap(mapsView, chapter, row);
    boolean installed = AndorraDrive.tickUntil(() -> {
      AndorraDrive.answerQuestions("maps screen download");
      String maps = HostDrive.installedMaps();
      return maps != null && (maps.startsWith("20 ") || maps.contains("\n20 "));
    }, 60000);
    List<String> asked = requests();
    events.append("maps screen tap ").append(at()).append(": the servers were asked ").append(String.join(", ", asked)).append('\n');
    for (ScriptedHost.Call c : ScriptedHost.calls())
      if (!c.method.startsWith("Egl") && !c.method.equals("GetLastKnownPosition"))
        events.append("maps screen tap: ").append(c).append('\n');
    check(installed, "the installed maps hold Andorra (20) after the tap: <" + HostDrive.installedMaps() + ">; the servers "
        + "were asked " + asked);
    check(asked.stream().anyMatch(r -> r.startsWith("content /tq7_content?type=3&id=20&")),
        "the map's file (content type 3, id 20) downloaded from the content server: " + asked);
    // The row of the installed map offers to delete it.
    check(AndorraDrive.tickUntil(() -> UIGenericViewData.JNIGetItemActionsCount(mapsView, chapter, row) == 1, 5000),
        "Andorra's row offers one action once installed: " + UIGenericViewData.JNIGetItemActionsCount(mapsView, chapter, row));
    equal(1 /* delete */, UIGenericViewData.JNIGetItemActionId(mapsView, chapter, row, 0), "the installed row's action");
    List<String> shown = rows(mapsView);
    events.append("maps screen after the download: ").append(String.join("; ", shown)).append('\n');
    // Java took its list screens away for the map.
    UIGenericViewData.jniNotifyCloseView(mapsView);
    UIGenericViewData.jniNotifyCloseView(menuView);
    AndorraDrive.tick(5);
    AndorraDrive.answerQuestions("maps screen closed");
    // The handset leaves the Wi-Fi: the drive runs offline on the installed
    // map, as the runs over a written map do.
    Native.JNIConnectionStatusChanged(0, 0, null, 0);
    check(AndorraDrive.tickUntil(() -> HostOnline.state().startsWith("engine offline"), 10000),
        "the engine offline without a network: " + HostOnline.state());
    AndorraDrive.tick(50);
    AndorraDrive.answerQuestions("network gone");
    events.append("maps screen closed, network gone ").append(at()).append(": ").append(HostOnline.state()).append('\n');
  }
}
