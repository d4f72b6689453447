#!/usr/bin/env bash
# The rendered fixtures in a real browser: render_page writes a page of
# them, headless Chromium loads it and runs its checks (text word for word
# against rtf_to_text's, computed styles of marked words, link targets), and
# --dump-dom brings the findings back. Exit 77 (skipped) only when no
# Chromium can be had.
#   browser_test.sh RENDER_PAGE EXPECTATIONS [--screenshot PNG] DOCUMENT.rtf...
set -euo pipefail
render_page=${1:?usage: browser_test.sh RENDER_PAGE EXPECTATIONS [--screenshot PNG] DOCUMENT.rtf...}
expectations=${2:?}
shift 2
screenshot=""
if [[ ${1:-} == --screenshot ]]; then
  screenshot=$2
  shift 2
fi
chromium=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $chromium ]]; then
  echo "SKIPPED: no Chromium on this machine (Debian's package chromium; scripts/install-deps.sh installs it)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$render_page" "$scratch/page.html" "$expectations" "$@"
browse() {
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$scratch/profile" \
    --virtual-time-budget=10000 "$@" 2>>"$scratch/chromium.log"
}
browse --dump-dom "file://$scratch/page.html" >"$scratch/dom.html" || true
report=$(sed -n '/<pre id="result">/,/<\/pre>/p' "$scratch/dom.html" | sed -e 's/<pre id="result">//' -e 's/<\/pre>.*//')
if [[ -z $report ]]; then
  echo "Chromium gave no page back:" >&2
  tail -20 "$scratch/chromium.log" >&2
  exit 1
fi
echo "$report"
if [[ -n $screenshot ]]; then
  browse --hide-scrollbars --window-size=720,500 --screenshot="$screenshot" "file://$scratch/page.html" >/dev/null
fi
[[ $report == PASS* ]]
