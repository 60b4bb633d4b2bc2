#!/usr/bin/env bash
# Prints one-line "deb-src" entries for the package repositories this machine's apt already
# uses: every enabled "deb" entry of sources.list, sources.list.d/*.list and
# sources.list.d/*.sources (deb822 stanzas, one entry per URI and suite), with the same
# options and keyring. scripts/fuzz.sh fetches source packages through them, so no repository
# address is written anywhere but in the machine's own configuration.
#   scripts/apt-deb-src-lines.sh [apt configuration folder, default /etc/apt]
set -euo pipefail
etc=${1:-/etc/apt}

one_line() { # a sources.list file: "deb [options] URI suite components..."
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    read -r -a words <<<"$line" || true
    [ "${#words[@]}" -ge 3 ] && [ "${words[0]}" = deb ] || continue
    echo "deb-src ${line#*deb }" | sed -E 's/[[:space:]]+$//; s/[[:space:]]+/ /g'
  done <"$1"
}

deb822() { # a .sources file: stanzas of "Field: value" separated by empty lines
  awk '
    function flush(   n, u, s, i, j, opts, uris, suites, list) {
      if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no" && uris_v != "" && suites_v != "") {
        opts = ""
        if (signed != "") opts = opts " signed-by=" signed
        if (arch != "") opts = opts " arch=" arch
        if (opts != "") opts = "[" substr(opts, 2) "] "
        n = split(uris_v, uris, /[ \t]+/)
        s = split(suites_v, suites, /[ \t]+/)
        for (i = 1; i <= n; ++i)
          for (j = 1; j <= s; ++j)
            if (uris[i] != "" && suites[j] != "") {
              list = "deb-src " opts uris[i] " " suites[j]
              if (comps != "") list = list " " comps
              print list
            }
      }
      types = enabled = uris_v = suites_v = comps = signed = arch = ""
    }
    function value(line) { sub(/^[^:]*:[ \t]*/, "", line); sub(/[ \t]+$/, "", line); gsub(/[ \t]+/, " ", line); return line }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { next } # continuation lines (a key given inline) add nothing used here
    {
      field = tolower($0); sub(/:.*/, "", field); v = value($0)
      if (field == "types") types = v
      else if (field == "enabled") enabled = v
      else if (field == "uris") uris_v = v
      else if (field == "suites") suites_v = v
      else if (field == "components") comps = v
      else if (field == "signed-by" && v ~ /^\//) signed = v
      else if (field == "architectures") { arch = v; gsub(/ /, ",", arch) }
    }
    END { flush() }
  ' "$1"
}

[ -f "$etc/sources.list" ] && one_line "$etc/sources.list"
shopt -s nullglob
for file in "$etc"/sources.list.d/*.list; do one_line "$file"; done
for file in "$etc"/sources.list.d/*.sources; do deb822 "$file"; done
