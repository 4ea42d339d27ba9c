#!/bin/sh
# Seeds of fuzz_nmea: short receiver logs (fixes, no fix, another talker,
# LF line ends, a latitude that is no number, a sentence of 82 bytes, a '$'
# inside a line, a year of this century), each line with its checksum. The
# seed folder is the last argument.
set -e
out="$1"
line() {
  sum=0
  for b in $(printf '%s' "$1" | od -An -tu1 -v); do sum=$((sum ^ b)); done
  printf '$%s*%02X%b\n' "$1" "$sum" "${2-\r}"
}
{
  line "GPGGA,095304.802,2712.6520,S,15303.1397,E,1,05,1.7,3.0,M,42.2,M,,"
  line "GPGSA,A,3,05,12,30,,,,,,,,,,2.0,1.7,1.0"
  line "GPRMC,095304.802,A,2712.6520,S,15303.1397,E,1.93,133.96,080407,,,A"
  line "GPGGA,095305.802,2712.6527,S,15303.1405,E,1,05,1.7,3.0,M,42.2,M,,"
  line "GPRMC,095305.802,A,2712.6527,S,15303.1405,E,2.10,134.50,080407,,,A"
} > "$out/moving.nmea"
{
  line "GPGGA,000340.03,,,,,0,00,,,M,,M,,"
  line "GPRMC,000340.03,V,,,,,,,070419,,,N"
  line "GPGSV,1,1,02,05,45,347,45,12,39,002,45"
} > "$out/nofix.nmea"
{
  line "GNGGA,120000.00,4808.9993,N,01135.0798,E,1,12,0.8,460.0,M,46.2,M,,"
  line "GNRMC,120000.00,A,4808.9993,N,01135.0798,E,0.02,,070419,,,A"
} > "$out/gn_talker.nmea"
{
  line "GPRMC,101500.00,A,5231.1234,N,01323.5678,E,12.5,270.0,150326,,,A" ""
  line "GPRMC,101501.00,A,52X1.1234,N,01323.5678,E,12.5,270.0,150326,,,A" ""
  line "GPGGA,101501.00,5231.1234,N,0132I.5678,E,1,09,0.9,35.0,M,39.0,M,," ""
  line "GPTXT,01,01,02,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
  printf '$GPGGA,1015'
  line "GPRMC,101502.00,A,5231.1300,N,01323.5600,E,12.5,270.0,311299,,,A"
} > "$out/lf_and_damaged.nmea"
