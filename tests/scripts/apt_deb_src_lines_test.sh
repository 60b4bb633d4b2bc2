#!/usr/bin/env bash
# scripts/apt-deb-src-lines.sh against a made-up apt configuration (local file: repositories,
# so no host is named here either), and no script under scripts/ spelling a host of its own.
set -euo pipefail
root=$1
etc=$(mktemp -d)
trap 'rm -rf "$etc"' EXIT
mkdir -p "$etc/sources.list.d"

cat >"$etc/sources.list" <<'LIST'
# a comment
deb file:/srv/mirror/debian bookworm main contrib
deb-src file:/srv/mirror/debian bookworm main
  deb  [arch=amd64   signed-by=/k/one.gpg]  file:/srv/other  stable  main   # trailing comment
#deb file:/srv/commented bookworm main
LIST
cat >"$etc/sources.list.d/archive.sources" <<'LIST'
Types: deb
# a comment inside the stanza
URIs: file:/srv/a file:/srv/b
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/archive.gpg

Types: deb deb-src
URIs: file:/srv/c
Suites: sid
Components: main
Architectures: amd64 i386
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
Enabled: no
URIs: file:/srv/disabled
Suites: bookworm
Components: main

Types: deb-src
URIs: file:/srv/sources-only
Suites: bookworm
Components: main
LIST
cat >"$etc/sources.list.d/flat.list" <<'LIST'
deb file:/srv/flat ./
LIST
# Files apt does not read are not read here either.
echo "deb file:/srv/ignored bookworm main" >"$etc/sources.list.d/old.list.disabled"
echo "deb file:/srv/ignored bookworm main" >"$etc/sources.list.d/notes.txt"

expected="deb-src file:/srv/mirror/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/k/one.gpg] file:/srv/other stable main
deb-src file:/srv/flat ./
deb-src [signed-by=/usr/share/keyrings/archive.gpg] file:/srv/a bookworm main non-free-firmware
deb-src [signed-by=/usr/share/keyrings/archive.gpg] file:/srv/a bookworm-updates main non-free-firmware
deb-src [signed-by=/usr/share/keyrings/archive.gpg] file:/srv/b bookworm main non-free-firmware
deb-src [signed-by=/usr/share/keyrings/archive.gpg] file:/srv/b bookworm-updates main non-free-firmware
deb-src [arch=amd64,i386] file:/srv/c sid main"
actual=$(bash "$root/scripts/apt-deb-src-lines.sh" "$etc")
if [ "$actual" != "$expected" ]; then
  echo "unexpected deb-src lines:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

# An empty configuration gives no lines and no failure.
empty=$(mktemp -d)
out=$(bash "$root/scripts/apt-deb-src-lines.sh" "$empty")
rmdir "$empty"
[ -z "$out" ] || { echo "lines from an empty configuration: $out"; exit 1; }

# No script spells a repository's (or any) host: addresses come from the machine.
if grep -rnE '[A-Za-z][A-Za-z0-9+.-]*://[^/[:space:]"'"'"']+' "$root/scripts"; then
  echo "a script names a host (above)"
  exit 1
fi
echo ok
