#!/bin/sh
# The Project Resources check (ProjectResources.txt) with a logging xdg-open
# first on PATH: it notes each folder it is given and marks it as opened.
# Arguments: the driver, the home folder, the scripts' folder, the output
# folder.
set -e
driver=$1
home=$2
scripts=$3
out=$4
rm -rf "$home"
mkdir -p "$home/bin" "$home/opened"
RESOURCES_DIR="$home/opened"
RESOURCES_SHOTS="$out/screenshots/resources"
export RESOURCES_DIR RESOURCES_SHOTS
cat > "$home/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >> "$RESOURCES_DIR/xdg-open.log"
touch "$RESOURCES_DIR/opened-\$(basename "\$1")"
SCRIPT
chmod +x "$home/bin/xdg-open"
PATH="$home/bin:$PATH"
export PATH
exec "$driver" --fresh-home "$home/home" "$scripts/ProjectResources.txt" "$out/ProjectResources.json"
