package com.tarsel.terra5.host;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * The shop's records for the Java host's tests, encoded and read by protoc
 * from shop_records.proto (an encoder no one here wrote), framed as
 * top-level records (03 ... 04); the loopback shop's certificate made by the
 * openssl tool.
 */
final class ShopFixtures {
  private ShopFixtures() {}

  static String protoDir;

  /** Runs the command with the input; its output, or null when it failed. */
  static byte[] run(List<String> command, byte[] input) throws IOException, InterruptedException {
    return run(command, input, ProcessBuilder.Redirect.INHERIT);
  }

  static byte[] run(List<String> command, byte[] input, ProcessBuilder.Redirect errors)
      throws IOException, InterruptedException {
    Process p = new ProcessBuilder(command).redirectError(errors).start();
    try (OutputStream in = p.getOutputStream()) {
      in.write(input);
    }
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (InputStream o = p.getInputStream()) {
      o.transferTo(out);
    }
    if (!p.waitFor(60, TimeUnit.SECONDS)) {
      p.destroyForcibly();
      return null;
    }
    return p.exitValue() == 0 ? out.toByteArray() : null;
  }

  /** The bytes of message (a type of shop_records.proto) given in protoc's text form. */
  static byte[] encode(String message, String text) throws Exception {
    byte[] b = run(Arrays.asList("protoc", "--encode=shoptest." + message, "-I", protoDir, "shop_records.proto"),
        text.getBytes(StandardCharsets.UTF_8));
    if (b == null) throw new AssertionError("protoc could not encode " + message + ": " + text);
    return b;
  }

  static byte[] frame(byte[] fields) {
    byte[] r = new byte[fields.length + 2];
    r[0] = 3;
    System.arraycopy(fields, 0, r, 1, fields.length);
    r[r.length - 1] = 4;
    return r;
  }

  static byte[] record(String message, String text) throws Exception {
    return frame(encode(message, text));
  }

  static byte[] item(String text) throws Exception {
    return record("Item", text);
  }

  static byte[] concat(byte[]... parts) {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    for (byte[] p : parts) out.writeBytes(p);
    return out.toByteArray();
  }

  /** protoc's reading of a framed request body (its first and last byte stripped) as message. */
  static String decode(byte[] framed, String message) throws Exception {
    if (framed.length < 2 || framed[0] != 3 || framed[framed.length - 1] != 4)
      throw new AssertionError("not one framed record: " + framed.length + " bytes");
    byte[] b = run(Arrays.asList("protoc", "--decode=shoptest." + message, "-I", protoDir, "shop_records.proto"),
        Arrays.copyOfRange(framed, 1, framed.length - 1));
    if (b == null) throw new AssertionError("protoc could not read the body as " + message);
    return new String(b, StandardCharsets.UTF_8);
  }

  /** protoc's raw reading of a framed request body (its first and last byte stripped). */
  static String decodeRaw(byte[] framed) throws Exception {
    if (framed.length < 2 || framed[0] != 3 || framed[framed.length - 1] != 4)
      throw new AssertionError("not one framed record: " + framed.length + " bytes");
    byte[] b = run(Arrays.asList("protoc", "--decode_raw"), Arrays.copyOfRange(framed, 1, framed.length - 1));
    if (b == null) throw new AssertionError("protoc could not read the body");
    return new String(b, StandardCharsets.UTF_8);
  }

  /** A self-signed certificate for 127.0.0.1 (its own authority) as dir/cert.pem with dir/key.pem. */
  static void makeCertificate(File dir) throws Exception {
    byte[] done = run(Arrays.asList("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", new File(dir, "key.pem").getPath(), "-out",
        new File(dir, "cert.pem").getPath()), new byte[0], ProcessBuilder.Redirect.DISCARD);
    if (done == null) throw new AssertionError("openssl could not make the test certificate");
  }
}
