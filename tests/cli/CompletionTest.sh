#!/usr/bin/env bash
# The bash completion of korvu, driven as bash drives it: COMP_WORDS and COMP_CWORD set, the
# function called, COMPREPLY read. Also checks that it offers every command and option korvu's
# own help names, so the two cannot drift apart.
#   CompletionTest.sh KORVU COMPLETION_DIR
set -uo pipefail
korvu=$1
completion_dir=$2
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A korvu whose port list is known; everything else goes to the real one.
mkdir -p "$work/bin" "$work/files"
cat >"$work/bin/korvu" <<STUB
#!/usr/bin/env bash
if [[ \$1 == ports ]]; then
    printf '%s\n' 'ttyUSB7      FT232R USB UART (FTDI)' 'ttyS0' 'rfcomm0      Bluetooth link'
    exit 0
fi
exec "$korvu" "\$@"
STUB
chmod +x "$work/bin/korvu"
touch "$work/files/prog.kvu" "$work/files/second prog.kvu" "$work/files/source.txt"

# shellcheck source=/dev/null
source "$completion_dir/korvu.bash"

# Completes the words of a command line, the last one being completed; prints the offers
# sorted, one a line.
offers() {
    COMP_WORDS=("$work/bin/korvu" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _korvu
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local what=$1 want=$2 got=$3
    if [[ "$got" != "$want" ]]; then
        printf 'FAIL %s\n  want: %s\n  got:  %s\n' "$what" "${want//$'\n'/|}" "${got//$'\n'/|}"
        failures=$((failures + 1))
    fi
}

contains() {
    local what=$1 word=$2 list=$3
    if ! grep -qxF -- "$word" <<<"$list"; then
        printf 'FAIL %s: %s not offered (offered: %s)\n' "$what" "$word" "${list//$'\n'/|}"
        failures=$((failures + 1))
    fi
}

expect "registered" "complete -F _korvu korvu" "$(complete -p korvu)"

# Commands: exactly those of the help text.
commands=$("$korvu" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p' | sort -u)
[[ -n $commands ]] || { echo "FAIL no commands in korvu --help"; failures=$((failures + 1)); }
expect "commands" "$commands" "$(offers '')"
expect "command prefix" "$(printf 'read\n')" "$(offers re)"
expect "main options" "$(printf -- '--help\n--version\n')" "$(offers --)"
expect "help's argument" "$(printf 'write\n')" "$(offers help wr)"

# Options: every long option of each command's help.
for command in $commands; do
    [[ $command == help ]] && continue
    offered=$(offers "$command" --)
    for option in $("$korvu" help "$command" | grep -o '^  \(-[a-z], \)\?--[a-z-]\+' |
        grep -o -- '--[a-z-]\+'); do
        contains "$command options" "$option" "$offered"
    done
done

# Values.
expect "port names" "$(printf 'rfcomm0\nttyS0\nttyUSB7\n')" "$(offers read --port '')"
expect "port prefix" "$(printf 'ttyS0\nttyUSB7\n')" "$(offers find --port tty)"
expect "flow modes" "$(printf 'Software\n')" "$(offers write --flow S)"
expect "baud rates" "$(printf '115200\n')" "$(offers read --baud 1152)"

# Files, names with blanks included.
cd "$work/files" || exit 1
# A program where one is expected, a listing where one is, any file where none of the kind is.
expect "program files" "$(printf 'prog.kvu\nsecond prog.kvu\n')" "$(offers diff prog.kvu '')"
expect "listing files" "$(printf 'source.txt\n')" "$(offers asm '')"
expect "read's output" "$(printf 'prog.kvu\nsecond prog.kvu\n')" "$(offers read -o '')"
expect "any file without one of the kind" "$(printf 'source.txt\n')" "$(offers list so)"
expect "write's file" "$(printf 'second prog.kvu\n')" "$(offers write --port ttyS0 se)"
expect "output file" "$(printf 'source.txt\n')" "$(offers asm prog.kvu -o so)"
expect "device path" "$(printf '%s\n' "$work/files/source.txt")" \
    "$(offers read --port "$work/files/so")"

# zsh, where it is installed: the function file at least parses.
if command -v zsh >/dev/null 2>&1; then
    zsh -n "$completion_dir/_korvu" || { echo "FAIL _korvu does not parse"; failures=$((failures + 1)); }
fi

if ((failures > 0)); then
    echo "$failures failures"
    exit 1
fi
echo "completion: all checks passed"
