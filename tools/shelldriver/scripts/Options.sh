#!/bin/sh
# The options walk (Options.txt, then OptionsRestart.txt in a new process
# on the same home), with a logging xdg-open first on PATH; then the files
# it made: the request verifies and names its subject, the key opens with
# its pass phrase only and is private, and no settings file holds a secret.
# Arguments: the driver, the home folder, the scripts' folder, the output
# folder.
set -e
driver=$1
home=$2
scripts=$3
out=$4
rm -rf "$home"
mkdir -p "$home/bin" "$home/options/csr" "$home/options/help"
OPTIONS_DIR="$home/options"
OPTIONS_SHOTS="$out/screenshots/options"
export OPTIONS_DIR OPTIONS_SHOTS
cat > "$home/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >> "$OPTIONS_DIR/xdg-open.log"
touch "$OPTIONS_DIR/opened-\$(basename "\$1")"
SCRIPT
chmod +x "$home/bin/xdg-open"
PATH="$home/bin:$PATH"
export PATH
"$driver" --fresh-home "$home/home" "$scripts/Options.txt" "$out/Options.json"
# The project that left its embedded database has no database file.
rm -f "$home/home/work/Plain/Plain.Bvd"
"$driver" --home "$home/home" "$scripts/OptionsRestart.txt" "$out/OptionsRestart.json"
fail() {
  echo "Options.sh: $*" >&2
  exit 1
}
csr="$OPTIONS_DIR/csr/csr.pem"
key="$OPTIONS_DIR/csr/key.pem"
subject=$(openssl req -in "$csr" -noout -subject -verify 2>&1) || fail "the request does not verify: $subject"
echo "$subject" | grep -q "verify OK" || fail "no verification: $subject"
echo "$subject" | grep -q "CN = www.example.com" || fail "no domain in the subject: $subject"
echo "$subject" | grep -q "O = Example Ltd" || fail "no organisation in the subject: $subject"
openssl pkey -in "$key" -passin pass:K3yPassPhrase -noout || fail "the key does not open with its pass phrase"
if openssl pkey -in "$key" -passin pass:wrong -noout 2>/dev/null; then fail "the key opens without its pass phrase"; fi
bits=$(openssl pkey -in "$key" -passin pass:K3yPassPhrase -noout -text | head -1)
echo "$bits" | grep -q "2048 bit" || fail "the key is not 2048 bits: $bits"
[ "$(stat -c %a "$key")" = 600 ] || fail "the key file is not private: $(stat -c %a "$key")"
secrets=$(find "$home/home" -name Secrets.dat)
[ -n "$secrets" ] || fail "no secret store"
[ "$(stat -c %a "$secrets")" = 600 ] || fail "the secret store is not private"
named=$(find "$home/home" -name '*.cfg' -exec grep -li password {} + || true)
[ -z "$named" ] || fail "a settings file names a password: $named"
if grep -rl "Zq7SecretDbPw\|K3yPassPhrase\|Chal1enge" "$home/home"; then fail "a secret in the clear"; fi
grep -q "GridSizeX" "$(find "$home/home" -name 'Bravel WQ.cfg')" || fail "the grid step is not stored"
if grep -q "GridSizeY\|SmartGridKeepAway" "$(find "$home/home" -name 'Bravel WQ.cfg')"; then
  fail "a default grid value is stored"
fi
exit 0
