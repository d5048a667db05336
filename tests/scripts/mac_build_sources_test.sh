#!/bin/sh
# scripts/test-mac-build.sh takes the libraries' sources only from the archive the
# system's apt configuration names, with one deb-src line for all that share it; a
# library from no archive is fetched at its pin, and a failed apt-get ends the run:
# a copy run with stand-ins for apt-cache (its policy) and apt-get (which records
# its deb-src lines and fails). usage: mac_build_sources_test.sh SOURCE_DIR
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/repo/scripts" "$tmp/bin"
cp "$1/scripts/test-mac-build.sh" "$tmp/repo/scripts/"
printf '#!/bin/sh\ncat "$POLICY"\n' >"$tmp/bin/apt-cache"
printf '#!/bin/sh\nfor a; do case $a in Dir::Etc::SourceList=*) cat "${a#*=}" >>"$CALLS";; esac; done; exit 1\n' \
  >"$tmp/bin/apt-get"
chmod +x "$tmp/bin/apt-cache" "$tmp/bin/apt-get"
status=0
run() {  # the policy's archive line, or nothing
  printf 'some-dev:\n Version table:\n *** 1 500\n%s        100 /var/lib/dpkg/status\n' "$1" >"$tmp/policy"
  : >"$tmp/calls"
  POLICY="$tmp/policy" CALLS="$tmp/calls" PATH="$tmp/bin:$PATH" bash "$tmp/repo/scripts/test-mac-build.sh" --sources 2>&1
}
out=$(run "")
[ "$(echo "$out" | grep -c ' is fetched at its pin$')" -ge 4 ] && ! echo "$out" | grep -q 'SOURCE_DIR_[A-Z_]*=.*debian-source' &&
  [ ! -s "$tmp/calls" ] || { echo "FAIL: no archive: $out / $(cat "$tmp/calls")"; status=1; }
out=$(run "        500 file:///srv/mirror bookworm/main amd64 Packages
") && { echo "FAIL: a failed apt-get did not end the run: $out"; status=1; }
[ "$(grep -c . "$tmp/calls")" -eq 1 ] && grep -q ' file:///srv/mirror bookworm main$' "$tmp/calls" ||
  { echo "FAIL: not one line of the system's archive: $(cat "$tmp/calls")"; status=1; }
grep -n '://' "$1/scripts/test-mac-build.sh" && { echo "FAIL: the script names an address"; status=1; }
exit $status
