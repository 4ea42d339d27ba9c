package com.tarsel.terra5.host;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * The scripted loopback server of the online services (online_test_server.py)
 * as a child process of the VM, driven through its control lines: replies
 * scripted per path, the requests read back with their raw bodies.
 */
final class LoopbackServer implements AutoCloseable {
  static final class Request {
    final String method, path;
    final byte[] body;

    Request(String method, String path, byte[] body) {
      this.method = method;
      this.path = path;
      this.body = body;
    }
  }

  private final Process process;
  private final Writer control;
  private final BufferedReader answers;
  final int port;

  /** The server of the script (HTTPS with cert and key when both are given). */
  LoopbackServer(String script, String cert, String key) throws IOException {
    List<String> command = new ArrayList<>(Arrays.asList("/usr/bin/python3", script, "--lifetime", "900"));
    if (cert != null) command.addAll(Arrays.asList("--cert", cert, "--key", key));
    process = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT).start();
    control = new OutputStreamWriter(process.getOutputStream(), StandardCharsets.US_ASCII);
    answers = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.US_ASCII));
    String first = answers.readLine();
    port = first == null ? 0 : Integer.parseInt(first.trim());
  }

  String base(String scheme) {
    return scheme + "://127.0.0.1:" + port;
  }

  /** Sends one control line; the first answer line (null when the server has gone). */
  synchronized String command(String line) throws IOException {
    control.write(line + "\n");
    control.flush();
    return answers.readLine();
  }

  static String hex(byte[] b) {
    StringBuilder s = new StringBuilder();
    for (byte x : b) s.append(String.format("%02x", x & 0xFF));
    return s.toString();
  }

  static byte[] fromHex(String h) {
    byte[] b = new byte[h.length() / 2];
    for (int i = 0; i < b.length; ++i) b[i] = (byte) Integer.parseInt(h.substring(2 * i, 2 * i + 2), 16);
    return b;
  }

  /** One reply object: status, body bytes and further JSON members. */
  static String reply(int status, byte[] body, String more) {
    String r = "{\"status\": " + status + ", \"body\": \"" + hex(body) + "\"";
    return r + (more == null || more.isEmpty() ? "" : ", " + more) + "}";
  }

  /** Scripts the replies (a JSON list) of a path. */
  boolean script(String path, String replies) throws IOException {
    return "ok".equals(command("script " + path + " " + replies));
  }

  synchronized List<Request> requests() throws IOException {
    List<Request> out = new ArrayList<>();
    int n = Integer.parseInt(command("requests").trim());
    for (int i = 0; i < n; ++i) {
      String[] w = answers.readLine().split(" ");
      out.add(new Request(w[0], w[1], "-".equals(w[2]) ? new byte[0] : fromHex(w[2])));
    }
    return out;
  }

  /** The requests of one path, in order. */
  List<Request> requests(String path) throws IOException {
    List<Request> out = new ArrayList<>();
    for (Request r : requests())
      if (r.path.equals(path)) out.add(r);
    return out;
  }

  /** The server maps list of the entries (a JSON list), by the server's own encoder. */
  byte[] mapsList(String entries) throws IOException {
    return fromHex(command("maplist " + entries));
  }

  @Override
  public void close() throws IOException {
    control.close();
    try {
      if (!process.waitFor(10, TimeUnit.SECONDS)) {
        process.destroyForcibly();
        process.waitFor();
      }
    } catch (InterruptedException e) {
      process.destroyForcibly();
      Thread.currentThread().interrupt();
    }
    answers.close();
  }
}
