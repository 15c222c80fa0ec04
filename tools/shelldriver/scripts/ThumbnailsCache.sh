#!/bin/sh
# The thumbnail cache through the program: written at close as one zlib
# stream (zlib-flate reads its signature), gone once the project is open
# again; a damaged cache is made again without a word.
#   ThumbnailsCache.sh DRIVER HOME SCRIPT_FOLDER OUT_FOLDER
set -u
driver=$1 home=$2 scripts=$3 out=$4
rm -rf "$home" && mkdir -p "$home" || exit 1
"$driver" --home "$home" "$scripts/ThumbnailsA.txt" "$out/ThumbnailsA.json" || exit 1
cache="$home/work/Shop/Shop.Thumbnails"
signature=$(zlib-flate -uncompress < "$cache" | head -c17)
echo "$signature"
[ "$signature" = "BRNThumnails.1.18" ] || { echo "FAILED: the cache does not start with its signature"; exit 1; }
"$driver" --home "$home" "$scripts/ThumbnailsB.txt" "$out/ThumbnailsB.json" || exit 1
# A damaged cache: the project opens as before and says nothing.
head -c 20 "$scripts/ThumbnailsA.txt" > "$cache"
"$driver" --home "$home" "$scripts/ThumbnailsB.txt" "$out/ThumbnailsC.json" || exit 1
