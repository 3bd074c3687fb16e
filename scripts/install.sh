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

# The executable as one argument of a desktop entry's Exec line: in double quotes, with '"', '`', '$'
# and '\' escaped by a backslash; then, as a string value, every backslash doubled and '%' doubled so
# that it starts no field code. Patterns and replacements are quoted, so nothing in the path is special.
desktop_exec_argument() {
  local text="$1" bs='\'
  case "$text" in
    *[[:cntrl:]]*) echo "ruvo: PREFIX holds a control character, which a desktop entry cannot name" >&2; return 1 ;;
  esac
  text="${text//"$bs"/"$bs$bs"}"
  text="${text//'"'/"$bs"'"'}"
  text="${text//'`'/"$bs"'`'}"
  text="${text//'$'/"$bs"'$'}"
  text="\"$text\""
  text="${text//"$bs"/"$bs$bs"}"
  printf '%s' "${text//'%'/'%%'}"
}

bindir="$prefix/bin"
root="$destdir$prefix"
# The entry is made before anything is installed, so a prefix it cannot name leaves nothing behind.
exec_argument="$(desktop_exec_argument "$bindir/ruvo")"
entry="$(<data/local.ruvo.app.desktop.in)"
entry="${entry//'@EXEC@'/"$exec_argument"}"
install -d "$root/bin" "$root/share/applications" "$root/share/icons/hicolor/scalable/apps"
# Replace the file rather than writing into it, so a running instance keeps its own copy.
install -m 0755 "$build/ruvo" "$root/bin/.ruvo.new"
mv -f "$root/bin/.ruvo.new" "$root/bin/ruvo"
printf '%s\n' "$entry" >"$root/share/applications/local.ruvo.app.desktop"
chmod 0644 "$root/share/applications/local.ruvo.app.desktop"
install -m 0644 ui/public/logo/logo-icon.svg "$root/share/icons/hicolor/scalable/apps/local.ruvo.app.svg"
# Refresh the desktop's caches when installing for real (not into a staging folder).
if [ -z "$destdir" ]; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$root/share/applications" || true
  # Only a cache that exists is refreshed: one made where none was would hide the icons that other
  # per-user installs add later from GTK, which trusts a cache over the folder. Forced, as a cache as
  # new as the folder would otherwise be taken as up to date without the icon just installed.
  if [ -f "$root/share/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t -f "$root/share/icons/hicolor" || true
  fi
fi
echo "ruvo: installed $root/bin/ruvo"
