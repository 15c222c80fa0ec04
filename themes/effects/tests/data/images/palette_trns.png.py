
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
t = im.info.get("transparency")
if im.mode == "P" and isinstance(t, int):
    pal = im.getpalette()
    key = tuple(pal[t * 3:t * 3 + 3])
    rgb = im.convert("RGB")
    px = [c + ((0,) if c == key else (255,)) for c in rgb.getdata()]
else:
    px = list(im.convert("RGBA").getdata())
print(im.size[0], im.size[1])
for p in px:
    print(*p)
