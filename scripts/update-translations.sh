#!/usr/bin/env bash
# Refreshes the German catalogue from the sources: every text marked for
# translation under src/ (tr(), QCoreApplication::translate(), the
# QT_TR_NOOP/QT_TRANSLATE_NOOP marks) is added to translations/zkworks_de.ts as
# an unfinished entry, and texts no longer in the sources are dropped.
# Translate the new entries (Qt Linguist or any editor) and build. zkcli's
# sources are left out: it stays English.
#
#   scripts/update-translations.sh           refresh the catalogue
#   scripts/update-translations.sh --check   refresh a copy and fail, naming
#                                             them, while any text of the
#                                             sources has no finished German
#                                             entry (the catalogue test)
# The lupdate tool is taken from $LUPDATE, the PATH or the Qt 6 tools folder.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate_bin=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
catalogue=translations/zkworks_de.ts
sources=(src/core src/widgets src/analysis src/plots src/calibration src/instrument
    src/library src/register src/workstation src/printing src/help src/ui)

refresh() {
    "$lupdate_bin" -silent -no-obsolete -locations none -extensions cpp,h -I src "${sources[@]}" -ts "$1"
}

if [[ "${1:-}" != "--check" ]]; then
    refresh "$catalogue"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/zkworks_de.ts"
refresh "$work/zkworks_de.ts"
# One line per entry: its context, then whether the translation is finished.
python3 - "$work/zkworks_de.ts" <<'PY'
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
open_entries = []
contexts = 0
entries = 0
for context in root.iter("context"):
    contexts += 1
    name = context.findtext("name")
    for message in context.iter("message"):
        entries += 1
        translation = message.find("translation")
        kind = translation.get("type", "")
        if kind in ("vanished", "obsolete"):
            continue
        if kind == "unfinished" or not (translation.text or "").strip():
            open_entries.append(f"{name}: {message.findtext('source')!r}")
for entry in open_entries:
    print("no finished German text:", entry)
print(f"{entries} entries in {contexts} contexts, {len(open_entries)} without German text")
sys.exit(1 if open_entries else 0)
PY
