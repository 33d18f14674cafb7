#!/usr/bin/env bash
# Fails when a file includes a header of a library above its own: each folder below may use
# only the folders named beside it (the floors of the README's layout picture).
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A may_use=(
  [platform]="platform resources"
  [appbase]="appbase platform"
  [shared]="shared platform"
  [transforms]="transforms platform"
  [sound]="sound transforms appbase platform"
  [display]="display sound transforms appbase platform"
  [app]="app display sound transforms appbase shared platform resources"
  [mixer]="mixer shared platform resources"
)
status=0
for folder in "${!may_use[@]}"; do
  while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%%/*}
    case " ${may_use[$folder]} " in
      *" $target "*) ;;
      *) echo "$file:$line: $folder/ may not include $target/: $text"; status=1 ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$folder" \
             --include='*.cpp' --include='*.h' --include='*.inc' || true)
done
[ $status -eq 0 ] && echo "floors: every include line keeps to its floor"
exit $status
