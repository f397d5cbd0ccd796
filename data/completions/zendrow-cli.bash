# bash completion for zendrow-cli                                  -*- shell-script -*-
# Installed as zendrow-cli in bash-completion's completions folder, which loads it the first time
# zendrow-cli is completed. The options are those of zendrow-cli --help (a test keeps them in step).

_zendrow_cli() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --dest)
            _filedir -d
            return
            ;;
        --names)
            mapfile -t COMPREPLY < <(compgen -W 'original source' -- "$cur")
            return
            ;;
        --mask | --password | --max-unpacked | -j | --jobs)
            # Free values: a pattern, a secret, a size, a count.
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--dest --names --create-dest --mask -r --recursive --scan
            --password --max-unpacked --list --details --json --quiet -j --jobs -h --help --version' -- "$cur")
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # Container files, or folders of them.
    _filedir
}
complete -F _zendrow_cli zendrow-cli
