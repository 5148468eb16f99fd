# bash completion for korvu: commands, options, their values, files, and port names from
# "korvu ports". The words of commands and options follow korvu's table of commands
# (cli/KorvuCommand.h): a test compares them.

_korvu_ports() {
    # The first column of "korvu ports", from the korvu being completed.
    "${COMP_WORDS[0]}" ports 2>/dev/null | while IFS=$' \t' read -r name _; do
        [[ -n $name ]] && printf '%s\n' "$name"
    done
}

# Files with the extension given (and folders, to go into them), or any file where none has it.
_korvu_files() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    local found=()
    if [[ -n ${2:-} ]]; then
        found=($(compgen -f -X "!*.$2" -- "$1") $(compgen -d -- "$1"))
    fi
    ((${#found[@]})) || found=($(compgen -f -- "$1"))
    COMPREPLY+=("${found[@]}")
}

_korvu() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="ports find read write diff backup doctor list asm check codes help"
    COMPREPLY=()

    # The command is the first word that is no option.
    local command= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            command=${COMP_WORDS[i]}
            break
        fi
    done
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return 0
    fi

    case $prev in
    --port | --skip)
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(_korvu_ports)" -- "$cur"))
        # A device path: any file.
        [[ $cur == */* ]] && _korvu_files "$cur"
        return 0
        ;;
    --baud)
        COMPREPLY=($(compgen -W "110 300 600 1200 2400 4800 9600 14400 19200 38400 56000 57600
            115200 128000 153600 230400 250000 256000 460800 500000 512000 600000 750000 921600
            1000000 1500000 2000000 3000000" -- "$cur"))
        return 0
        ;;
    --flow)
        COMPREPLY=($(compgen -W "None Hardware Software" -- "$cur"))
        return 0
        ;;
    -o | --output)
        _korvu_files "$cur" kvu
        return 0
        ;;
    --dir)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
        return 0
        ;;
    esac

    local options
    case $command in
    ports | codes | check) options="--help" ;;
    list) options="--labels --help" ;;
    find) options="--port --baud --flow --trace --only --skip --help" ;;
    read) options="--port --baud --flow --trace --verify --output --help" ;;
    write) options="--port --baud --flow --trace --verify --all --allow-empty --only --skip --help" ;;
    backup) options="--port --baud --flow --trace --dir --always --only --skip --help" ;;
    diff) options="--port --baud --flow --trace --help" ;;
    doctor) options="--port --help" ;;
    asm) options="--output --help" ;;
    help) options="--help" ;;
    *) return 0 ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return 0
    fi
    case $command in
    help) COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    write | diff | list | check) _korvu_files "$cur" kvu ;;
    asm) _korvu_files "$cur" txt ;;
    esac
    return 0
}

complete -F _korvu korvu
