#!/bin/sh
# Runs Thumbnails.txt in the driver, then inflates the thumbnail files it
# left: the tag "BRNMetaContent.1.1" and two non-empty recorded pictures.
#   Thumbnails.sh DRIVER HOME SCRIPT_FOLDER OUT.json
set -u
driver=$1 home=$2 scripts=$3 out=$4
"$driver" --fresh-home "$home" "$scripts/Thumbnails.txt" "$out" || exit 1
for name in Form1 Orders; do
  python3 - "$home/work/Designs/_DesignsCache/MetaContent/$name.Btc" <<'PY' || exit 1
import struct, sys, zlib
name = sys.argv[1]
try:
    data = zlib.decompress(open(name, 'rb').read())
except OSError as error:
    sys.exit('FAILED: %s' % error)
if not data.startswith(b'BRNMetaContent.1.1'):
    sys.exit('FAILED: %s has no tag' % name)
at, sizes = 18, []
for picture in range(2):
    (size,) = struct.unpack_from('<i', data, at)
    body = data[at + 4:at + 4 + size]
    if size <= 0 or len(body) != size or not body.startswith(b'QPIC'):
        sys.exit('FAILED: picture %d of %s is empty or no recorded picture' % (picture + 1, name))
    sizes.append(size)
    at += 4 + size
if at != len(data):
    sys.exit('FAILED: %s has bytes after its pictures' % name)
print('%s: pictures of %d and %d bytes' % (name, sizes[0], sizes[1]))
PY
done
