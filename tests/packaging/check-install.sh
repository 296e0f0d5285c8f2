#!/usr/bin/env bash
# Installs the build folder $1 into a temporary root (DESTDIR, prefix /usr)
# and checks the installed tree; then builds the Debian package with cpack,
# unpacks it into another root and checks the same tree there. $2 is the
# version the programs must print.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The width and height of a PNG file from its IHDR chunk.
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  echo "${w}x${h}"
}

check_tree() {
  local root=$1 what=$2
  echo "== $what"
  for exe in zkworks zkcli zksim; do
    [ -x "$root/usr/bin/$exe" ] || fail "$what: usr/bin/$exe is missing"
  done
  [ "$("$root/usr/bin/zkcli" --version)" = "zkcli $version" ] ||
    fail "$what: zkcli --version gives '$("$root/usr/bin/zkcli" --version)'"
  [ "$("$root/usr/bin/zkworks" --version)" = "zkworks $version" ] ||
    fail "$what: zkworks --version gives '$("$root/usr/bin/zkworks" --version)'"
  # The installed tool analyses the installed examples.
  "$root/usr/bin/zkcli" analyse "$root/usr/share/zkworks/examples/Soil_4096.vtb" 2>/dev/null |
    grep -q "K40" || fail "$what: the installed zkcli does not analyse the installed example"

  local desktop=$root/usr/share/applications/com.zelkordaworks.zkworks.desktop
  if [ -f "$desktop" ]; then
    grep -qx "Name=Zel Korda Works" "$desktop" || fail "$what: desktop entry names no program"
    grep -qx "Exec=zkworks %f" "$desktop" || fail "$what: desktop entry does not open a file"
    grep -qx "Icon=zkworks" "$desktop" || fail "$what: desktop entry has no icon"
    for type in sample ewcal rcal peaklist; do
      grep -q "^MimeType=.*application/x-zelkorda-$type;" "$desktop" ||
        fail "$what: desktop entry does not open $type files"
    done
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$desktop" || fail "$what: desktop-file-validate refuses the entry"
    fi
  else
    fail "$what: usr/share/applications/com.zelkordaworks.zkworks.desktop is missing"
  fi

  [ -f "$root/usr/share/icons/hicolor/scalable/apps/zkworks.svg" ] ||
    fail "$what: the scalable icon is missing"
  for size in 16 24 32 48 64 128 256; do
    local png=$root/usr/share/icons/hicolor/${size}x${size}/apps/zkworks.png
    if [ -f "$png" ]; then
      [ "$(png_size "$png")" = "${size}x${size}" ] ||
        fail "$what: the ${size}x${size} icon is $(png_size "$png")"
    else
      fail "$what: the ${size}x${size} icon is missing"
    fi
  done

  local metainfo=$root/usr/share/metainfo/com.zelkordaworks.zkworks.metainfo.xml
  if [ -f "$metainfo" ]; then
    grep -q "<release version=\"$version\"" "$metainfo" ||
      fail "$what: AppStream metadata names another release"
    if command -v appstreamcli >/dev/null; then
      appstreamcli validate --no-net "$metainfo" >/dev/null ||
        fail "$what: appstreamcli refuses the metadata: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
    fi
  else
    fail "$what: usr/share/metainfo/com.zelkordaworks.zkworks.metainfo.xml is missing"
  fi

  local mime=$root/usr/share/mime/packages/zkworks.xml
  if [ -f "$mime" ]; then
    if command -v update-mime-database >/dev/null; then
      # The database built from our package alone maps each extension.
      mkdir -p "$work/mime-$what/packages"
      cp "$mime" "$work/mime-$what/packages/"
      update-mime-database "$work/mime-$what" >/dev/null 2>&1 ||
        fail "$what: update-mime-database refuses the MIME types"
      for pair in sample:vtb ewcal:ewcal rcal:rcal peaklist:gpl; do
        grep -q "application/x-zelkorda-${pair%%:*}:\*\.${pair##*:}" "$work/mime-$what/globs2" ||
          fail "$what: *.${pair##*:} is not application/x-zelkorda-${pair%%:*}"
      done
    fi
  else
    fail "$what: usr/share/mime/packages/zkworks.xml is missing"
  fi
  [ -f "$root/usr/share/doc/zkworks/README.md" ] || fail "$what: the README is missing"
}

DESTDIR="$work/install" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/install" install

if command -v dpkg-deb >/dev/null; then
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null 2>&1
  debs=("$work"/package/zkworks_"$version"_*.deb)
  if [ -f "${debs[0]}" ]; then
    info=$(dpkg-deb --info "${debs[0]}")
    grep -q "Package: zkworks" <<<"$info" || fail "package: not named zkworks"
    grep -q "Version: $version" <<<"$info" || fail "package: not version $version"
    grep -q "Depends:.*libqt6widgets6" <<<"$info" || fail "package: does not depend on Qt"
    # apt can install it: every dependency is known to the system.
    if command -v apt-get >/dev/null; then
      apt-get install --simulate "${debs[0]}" >/dev/null 2>&1 ||
        fail "package: apt cannot install it: $(apt-get install --simulate "${debs[0]}" 2>&1 | tail -3)"
    fi
    dpkg-deb -x "${debs[0]}" "$work/deb"
    check_tree "$work/deb" package
  else
    fail "package: cpack made no zkworks_${version}_*.deb"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed tree and package checked"
