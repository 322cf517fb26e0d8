# Where the tree and its build folder are, computed once for every script: the build folder is
# $QM_BUILD_DIR when set (a relative one is taken from the current folder), else build/ at the top
# of the tree. Source this file; it exports QM_TOP and QM_BUILD_DIR.

QM_TOP=${QM_TOP:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
QM_BUILD_DIR=${QM_BUILD_DIR:-$QM_TOP/build}
case $QM_BUILD_DIR in
  /*) ;;
  *) QM_BUILD_DIR=$PWD/$QM_BUILD_DIR ;;
esac
export QM_TOP QM_BUILD_DIR
