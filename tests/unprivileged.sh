#!/bin/sh
# Runs a test program as the unprivileged user "nobody" when started as root, for the
# cases that mean nothing to a user who may write anywhere. Exit 77: skipped.
[ "$(id -u)" -eq 0 ] || exit 77
command -v setpriv >/dev/null 2>&1 || exit 77
as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
if ! $as_nobody test -x "$1"; then
  echo "the unprivileged user cannot reach $1"
  exit 77
fi
export HOME=/tmp TMPDIR=/tmp
exec $as_nobody "$@"
