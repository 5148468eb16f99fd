# shellcheck shell=bash
# Shared by the scripts in scripts/; sourced, never run:
#   source "$root/scripts/lib/common.sh"
#
# Defines functions and a few KORVU_* variables, nothing else: it sets no shell options and
# starts nothing when sourced. The functions work with and without `set -euo pipefail`: they check
# every step themselves and report a failure by their return status, never by exiting, so the
# caller decides (`korvu_install_packages x || exit 1`; under set -e a plain call ends the script
# on a failure). Their messages go to stderr, except where a function says otherwise.
#
# The functions that start a process leave it running in the background of the calling shell and
# set a variable with its pid; the caller stops it with the matching korvu_stop_* function,
# usually from an EXIT trap.

# The checkout this library belongs to.
KORVU_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# ---------------------------------------------------------------------------------------------
# Debian packages

# korvu_missing_packages PKG...: prints the names of those not installed, one a line.
korvu_missing_packages() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || printf '%s\n' "$p"
  done
}

# korvu_run_build_depends CONTROL: prints the Build-Depends of the file (debian/control) that a
# build needs without its tests and without packaging, one relation a line as written there
# ("cmake (>= 3.25)"): those marked <!nocheck> and debhelper are left out.
korvu_run_build_depends() {
  awk '
    /^Build-Depends:/ { field = 1; sub(/^Build-Depends:/, ""); }
    field && /^[^ #]/ && !/^Build-Depends:/ { field = 0 }
    field && !/^#/ { print }
  ' "$1" | tr ',' '\n' | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' |
    grep -v -e '^$' -e '<!nocheck>' -e '^debhelper'
}

# korvu_apt_get ARG...: apt-get as root (through sudo when not root), without questions. It waits
# up to 10 minutes for another apt or dpkg run to finish instead of failing at once. Its output
# goes where the caller's goes.
korvu_apt_get() {
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null 2>&1 || { echo "Run as root or install sudo." >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# korvu_apt_update: reads the package lists, once per run: a script started from one that did
# it already (KORVU_APT_UPDATED is exported) does not read them again.
korvu_apt_update() {
  [[ -n "${KORVU_APT_UPDATED:-}" ]] && return 0
  korvu_apt_get update -qq || return
  export KORVU_APT_UPDATED=1
}

# korvu_install_packages [--quiet] PKG...: installs those of the packages that are missing
# (without the recommended ones) and says which on stdout, as does apt-get; nothing when all are
# there. --quiet drops apt-get's and dpkg's report of the steps (their errors still show).
korvu_install_packages() {
  local missing quiet=no
  [[ "${1:-}" != --quiet ]] || { quiet=yes; shift; }
  mapfile -t missing < <(korvu_missing_packages "$@")
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  korvu_apt_update || return
  if [[ $quiet == yes ]]; then
    korvu_apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    korvu_apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# ---------------------------------------------------------------------------------------------
# Processes

# korvu_stop_process PID: ends the process (TERM, after 3 s KILL) and waits for it; an empty PID
# or a process already gone is fine. PID must be a child of this shell for its status to be
# collected.
korvu_stop_process() {
  local pid=${1:-} tries=30
  [[ -n "$pid" ]] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && ((tries-- > 0)); do
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# ---------------------------------------------------------------------------------------------
# The demo calculator: korvu-sim on a pseudo-terminal holding examples/fahrenheit.kvu

# korvu_start_demo_calculator BUILD_DIR WORKDIR [SIM_OPTION...]: starts BUILD_DIR's korvu-sim
# with the link WORKDIR/ttyKORVU to its pseudo-terminal (a name that stays the same from run to
# run) and --verbose, plus the options given, and waits up to 5 s for it to name its port.
# Its first line (the port) is kept in WORKDIR/korvu-sim.out; its log of the commands goes to the
# caller's stderr (redirect the call to keep it in a file). Sets
#   KORVU_SIM_PID   its pid (stop it with korvu_stop_demo_calculator)
#   KORVU_SIM_PORT  the pseudo-terminal it answers on, e.g. /dev/pts/3
#   KORVU_SIM_LINK  WORKDIR/ttyKORVU, the link to that port
# Returns 1 without a message when it did not start; its own message is on stderr then.
korvu_start_demo_calculator() {
  local build_dir=$1 workdir=$2 out
  shift 2
  out=$workdir/korvu-sim.out
  KORVU_SIM_LINK=$workdir/ttyKORVU
  KORVU_SIM_PORT=
  : >"$out" || return
  "$build_dir/sim/korvu-sim" --program "$KORVU_ROOT/examples/fahrenheit.kvu" \
    --link "$KORVU_SIM_LINK" --verbose "$@" >"$out" &
  KORVU_SIM_PID=$!
  for _ in {1..50}; do
    IFS= read -r KORVU_SIM_PORT <"$out" && [[ -n "$KORVU_SIM_PORT" ]] && return 0
    KORVU_SIM_PORT=
    kill -0 "$KORVU_SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  korvu_stop_demo_calculator
  return 1
}

# korvu_stop_demo_calculator: stops the simulator that korvu_start_demo_calculator started, if
# it still runs.
korvu_stop_demo_calculator() {
  korvu_stop_process "${KORVU_SIM_PID:-}"
  KORVU_SIM_PID=
}

# korvu_write_terminal_ini DIR PORT: the commander's settings beside its private copy in DIR, set
# to PORT at 9600 baud without flow control; written the way the commander writes it (lines
# ended by CR LF, an empty line at the end).
korvu_write_terminal_ini() {
  printf '[ComPort]\r\nComPort=%s\r\nBaudRate=9600\r\nFlowControl=None\r\n\r\n' "$2" \
    >"$1/terminal.ini"
}

# ---------------------------------------------------------------------------------------------
# A virtual X display

# korvu_start_xvfb GEOMETRY [XVFB_OPTION...]: starts Xvfb on the first free display number with
# one screen of GEOMETRY (e.g. 1024x768x24), no TCP, and the options given (e.g. -dpi 96); waits
# up to 10 s for it and exports DISPLAY. Sets KORVU_XVFB_PID (stop it with korvu_stop_xvfb).
# When it does not start, says so with Xvfb's messages and returns 1.
korvu_start_xvfb() {
  local geometry=$1 display
  shift
  KORVU_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/korvu-xvfb.XXXXXX") || return
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp "$@" 3>"$KORVU_XVFB_DIR/display" \
    2>"$KORVU_XVFB_DIR/xvfb.log" &
  KORVU_XVFB_PID=$!
  for _ in {1..100}; do
    [[ -s "$KORVU_XVFB_DIR/display" ]] && break
    kill -0 "$KORVU_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! display=$(head -n 1 "$KORVU_XVFB_DIR/display") || [[ -z "$display" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$KORVU_XVFB_DIR/xvfb.log" >&2
    korvu_stop_xvfb
    return 1
  fi
  export DISPLAY=":$display"
}

# korvu_stop_xvfb: stops the display that korvu_start_xvfb started, if any.
korvu_stop_xvfb() {
  korvu_stop_process "${KORVU_XVFB_PID:-}"
  KORVU_XVFB_PID=
  [[ -z "${KORVU_XVFB_DIR:-}" ]] || rm -rf "$KORVU_XVFB_DIR"
  KORVU_XVFB_DIR=
}
