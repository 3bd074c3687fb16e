#!/usr/bin/env bash
# Installs the built executable, its desktop entry and its icon under PREFIX (inside DESTDIR when set),
# so the file manager's "Open With" can hand files to Ruvo.
# Usage: scripts/install.sh <build folder> <prefix> [destdir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
prefix="$2"
destdir="${3:-}"
case "$prefix" in
  /*) ;;
  *) echo "ruvo: PREFIX must be an absolute path, got '$prefix'" >&2; exit 1 ;;
esac
[ -x "$build/ruvo" ] || { echo "ruvo: $build/ruvo is not built" >&2; exit 1; }

bindir="$prefix/bin"
root="$destdir$prefix"
install -d "$root/bin" "$root/share/applications" "$root/share/icons/hicolor/scalable/apps"
# Replace the file rather than writing into it, so a running instance keeps its own copy.
install -m 0755 "$build/ruvo" "$root/bin/.ruvo.new"
mv -f "$root/bin/.ruvo.new" "$root/bin/ruvo"
sed "s|@BINDIR@|$bindir|g" data/local.ruvo.app.desktop.in >"$root/share/applications/local.ruvo.app.desktop"
chmod 0644 "$root/share/applications/local.ruvo.app.desktop"
install -m 0644 ui/public/logo/logo-icon.svg "$root/share/icons/hicolor/scalable/apps/local.ruvo.app.svg"
# Refresh the desktop's caches when installing for real (not into a staging folder).
if [ -z "$destdir" ]; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$root/share/applications" || true
  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$root/share/icons/hicolor" || true
fi
echo "ruvo: installed $root/bin/ruvo"
