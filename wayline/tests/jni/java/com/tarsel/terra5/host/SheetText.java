package com.tarsel.terra5.host;

import java.awt.image.BufferedImage;
import java.util.HashMap;
import java.util.Map;

/**
 * Text drawn into a test picture by a 3 x 5 pixel font of its own (letters
 * in capitals, digits and a few signs), so that no font machinery of the VM
 * runs in the tests.
 */
final class SheetText {
  private SheetText() {}

  private static final Map<Character, String> GLYPHS = new HashMap<>();

  static {
    String[] g = {
      "A", "010101111101101", "B", "110101110101110", "C", "011100100100011", "D", "110101101101110",
      "E", "111100110100111", "F", "111100110100100", "G", "011100101101011", "H", "101101111101101",
      "I", "111010010010111", "J", "001001001101010", "K", "101101110101101", "L", "100100100100111",
      "M", "101111111101101", "N", "110101101101101", "O", "010101101101010", "P", "110101110100100",
      "Q", "010101101110011", "R", "110101110101101", "S", "011100010001110", "T", "111010010010010",
      "U", "101101101101111", "V", "101101101101010", "W", "101101111111101", "X", "101101010101101",
      "Y", "101101010010010", "Z", "111001010100111", "0", "111101101101111", "1", "010110010010111",
      "2", "110001010100111", "3", "110001010001110", "4", "101101111001001", "5", "111100110001110",
      "6", "011100111101111", "7", "111001010010010", "8", "111101111101111", "9", "111101111001110",
      ".", "000000000000010", ",", "000000000010100", ":", "000010000010000", "-", "000000111000000",
      "=", "000111000111000", "%", "101001010100101", "@", "010101111100011", "/", "001001010100100",
      "(", "010100100100010", ")", "010001001001010", "*", "000101010101000", " ", "000000000000000",
    };
    for (int i = 0; i < g.length; i += 2) GLYPHS.put(g[i].charAt(0), g[i + 1]);
  }

  /** Draws the text at (x, y) with pixels of scale x scale in the colour (ARGB); its width. */
  static int draw(BufferedImage image, String text, int x, int y, int scale, int argb) {
    int at = x;
    for (char c : text.toUpperCase().toCharArray()) {
      String glyph = GLYPHS.getOrDefault(c, "111101101101111");
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) {
          if (glyph.charAt(row * 3 + col) != '1') continue;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              int px = at + col * scale + dx, py = y + row * scale + dy;
              if (px < image.getWidth() && py < image.getHeight()) image.setRGB(px, py, argb);
            }
        }
      at += 4 * scale;
    }
    return at - x;
  }
}
