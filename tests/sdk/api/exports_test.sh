#!/usr/bin/env bash
# libudv exports exactly the operations udv.h declares: every UDV_API function, and no
# other symbol (none of the C++ it is built from).
set -euo pipefail
library="$1"
header="$2"
declared=$(grep -E '^UDV_API ' "$header" | sed -E 's/^UDV_API [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/' | sort)
exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort)
if [ "$declared" != "$exported" ]; then
  echo "declared in udv.h but not exported:"; comm -23 <(echo "$declared") <(echo "$exported")
  echo "exported but not declared:"; comm -13 <(echo "$declared") <(echo "$exported")
  exit 1
fi
echo "$(echo "$exported" | wc -l) operations exported"
