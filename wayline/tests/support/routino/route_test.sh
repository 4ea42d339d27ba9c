#!/usr/bin/env bash
# route_test.sh DIR PREFIX LON1 LAT1 LON2 LAT2: the second router finds a car
# route between the two points of its database, no shorter than the geodesic
# between them (GeographicLib's GeodSolve) and at most three times as long.
set -euo pipefail
dir=$1 prefix=$2 lon1=$3 lat1=$4 lon2=$5 lat2=$6
out=$(routino-router --dir="$dir" --prefix="$prefix" --profiles=/usr/share/routino/profiles.xml \
  --translations=/usr/share/routino/translations.xml --transport=motorcar --shortest \
  --lon1="$lon1" --lat1="$lat1" --lon2="$lon2" --lat2="$lat2" --output-text --output-stdout --quiet)
last=$(printf '%s\n' "$out" | grep -v '^#' | tail -1)
[ -n "$last" ] || { echo "no route"; exit 1; }
route_km=$(printf '%s\n' "$last" | awk '{print $7}')
geodesic_m=$(echo "$lat1 $lon1 $lat2 $lon2" | GeodSolve -i | awk '{print $3}')
echo "route ${route_km} km, geodesic ${geodesic_m} m"
awk -v r="$route_km" -v g="$geodesic_m" 'BEGIN { m = r * 1000; exit !(m + 50 >= g && m <= 3 * g + 100) }'
