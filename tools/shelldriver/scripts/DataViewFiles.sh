#!/bin/sh
# Runs DataViewFiles.txt with a fixture folder (a picture, a new
# report.pdf, and the linked field's folder holding report.pdf and
# report(1).pdf), then checks with isql-fb and the folder: the picture's
# bytes are in its record, the document was written as report(1)(2).pdf
# (the two files there untouched) and named in its record, the hyperlink
# and the blob stored; after the clear the document's value is null and
# its file gone.
#   DataViewFiles.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
fixture=$home.fixture
fail() { echo "FAILED: $1"; exit 1; }
rm -rf "$fixture" && mkdir -p "$fixture/files" "$fixture/new" || exit 1
printf 'first' > "$fixture/files/report.pdf"
printf 'second' > "$fixture/files/report(1).pdf"
printf '%%PDF-new' > "$fixture/new/report.pdf"
python3 - "$fixture/photo.png" <<'PY' || exit 1
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
rows = b''.join(b'\0' + b'\xff\x00\x00' * 8 for _ in range(8))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 8, 8, 8, 2, 0, 0, 0)) + \
      chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
PY
BRAVEL_FILES_FIXTURE=$fixture "$driver" --fresh-home "$home" "$scripts/DataViewFiles.txt" "$out" || exit 1
query() {
  printf '%s\n' "$2" | isql-fb -q -u SYSDBA "$1" 2>&1 | grep 'row:' | sed 's/ *$//'
}
size=$(wc -c < "$fixture/photo.png")
filled=$(query "$fixture/filled.Bvd" "SELECT 'row:' || IIF(POSITION('Holiday' IN PHOTO) > 0, 'described', '-') || '|' ||
  IIF(OCTET_LENGTH(PHOTO) > $size, 'embedded', '-') || '|' || IIF(POSITION('report(1)(2).pdf' IN REPORT) > 0, 'named', '-') || '|' ||
  CAST(LINK AS VARCHAR(100)) || '|' || OCTET_LENGTH(RAW) FROM FILES;")
echo "$filled"
[ "$filled" = "row:described|embedded|named|Home#http://example.org/|$size" ] || fail "the stored values differ"
[ "$(cat "$fixture/files/report.pdf")" = first ] || fail "report.pdf changed"
[ "$(cat "$fixture/files/report(1).pdf")" = second ] || fail "report(1).pdf changed"
[ ! -e "$fixture/files/report(1)(2).pdf" ] || fail "the cleared document's file is still there"
cleared=$(query "$home/work/Shop/Sample.Bvd" "SELECT 'row:' || IIF(REPORT IS NULL, 'null', 'set') FROM FILES;")
[ "$cleared" = "row:null" ] || fail "the cleared document is not null: $cleared"
nokey=$(query "$home/work/Shop/Sample.Bvd" "SELECT 'row:' || NAME FROM NOKEY WHERE NAME = 'after';")
[ "$nokey" = "row:after" ] || fail "the row of the table without a key is not edited: $nokey"
memo=$(query "$home/work/Shop/Sample.Bvd" "SELECT 'row:' || REPLACE(NAME, ASCII_CHAR(10), '/') FROM NOKEY WHERE NAME STARTING WITH 'Zeile';")
[ "$memo" = "row:Zeile eins/Grüße Ω ✓" ] || fail "the popup memo's text is not stored: $memo"
rm -rf "$fixture"
exit 0
