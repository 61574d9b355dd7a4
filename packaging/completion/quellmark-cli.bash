# bash completion for quellmark-cli                          -*- shell-script -*-
# The option names come from the tool's own --help, so they never fall behind it.
_quellmark_cli() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -f | --format)
            COMPREPLY=($(compgen -W 'bmp jpg png' -- "$cur"))
            return
            ;;
        --median-shape)
            COMPREPLY=($(compgen -W 'square round x plus' -- "$cur"))
            return
            ;;
        --method)
            COMPREPLY=($(compgen -W 'nearest bilinear bicubic' -- "$cur"))
            return
            ;;
        -o | --output | --files-from | --report)
            _filedir
            return
            ;;
        -s | --strength | --blotch | --artifacts | --contrast | --crispness | --seed | \
            --quality | -j | --jobs | --threads | --max-megapixels | --median | --resize)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir '@(jp?(e)g|JP?(E)G)'
} &&
    complete -F _quellmark_cli quellmark-cli
