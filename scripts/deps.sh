# Sourced by run.sh, test.sh, bench/run.sh and fuzz/run.sh:
#   ensure_packages LIST GROUP...
# installs the Debian packages of the named groups ([run], [test], [bench])
# of LIST that are missing, and nothing when all are present.
ensure_packages() {
    local list="$1" missing=() pkg line group="" wanted
    shift
    while read -r line; do
        line="${line%%#*}"; line="${line//[[:space:]]/}"
        [ -n "$line" ] || continue
        if [[ "$line" == \[*\] ]]; then
            group="${line:1:${#line}-2}"
            continue
        fi
        wanted=0
        for g in "$@"; do [ "$g" = "$group" ] && wanted=1; done
        [ $wanted -eq 1 ] || continue
        pkg="$line"
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$list"
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo -n); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
