#!/bin/sh
# Stands in for the crontab program in the tests, so that they never touch a real crontab: the
# crontab is the file $QM_CRONTAB_STORE. "-l" prints it (or "no crontab for <user>", exit code 1,
# when there is none); "-" replaces it with the standard input.
store=${QM_CRONTAB_STORE:?QM_CRONTAB_STORE is not set}
case "$1" in
  -l)
    if [ -f "$store" ]; then cat "$store"; else echo "no crontab for $(id -un)" >&2; exit 1; fi ;;
  -)
    cat > "$store.new" && mv "$store.new" "$store" ;;
  *)
    echo "crontab-standin: unsupported arguments: $*" >&2; exit 2 ;;
esac
