#!/usr/bin/env bash
# Installs the block statistics module and the sibling stand-ins into a running
# OpenPegasus server, or removes them again (--uninstall).
#
#   scripts/install-openpegasus.sh [--build-dir DIR] [--provider-dir DIR] [--uninstall]
#
# Run it on the server host as a user the server lets change its repository
# (root in a default installation), with the server's cimmof, cimprovider and,
# for --uninstall, cimcli on PATH. Build first with ORV_PEGASUS_INCLUDE_DIR and
# ORV_PEGASUS_LIBRARY_DIR set (see README.md).
#
# Installing loads the class MOF in the order of schema/load-order.txt, with
# experimental classes allowed (the statistics manifests and capabilities are
# Experimental in the DMTF schema), then the registration MOF into
# root/PG_InterOp, and copies the libraries into the provider directory.
# Running it again changes nothing: cimmof only warns about classes and
# instances that exist already, and libraries that are in place are left alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build"
# Where an OpenPegasus installation on 64-bit Linux looks for provider
# libraries; "cimconfig -g providerDir" tells the server's own setting.
provider_dir=/usr/lib64/Pegasus/providers
uninstall=0
interop=root/PG_InterOp
libraries=(libORV_StatsProvider.so.1 libORV_SiblingProviders.so liborvapi.so)

usage()
{
    sed -n '4p' "${BASH_SOURCE[0]}" | sed 's/^#  *//'
    exit 2
}

while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build_dir=${2:?--build-dir needs a directory}; shift 2 ;;
        --provider-dir) provider_dir=${2:?--provider-dir needs a directory}; shift 2 ;;
        --uninstall) uninstall=1; shift ;;
        -h | --help) usage ;;
        *) echo "install-openpegasus: unknown argument '$1'" >&2; usage ;;
    esac
done

die()
{
    echo "install-openpegasus: $*" >&2
    exit 1
}

need()
{
    command -v "$1" >/dev/null 2>&1 ||
        die "$1 not found on PATH. Run this on the OpenPegasus server host with the server's" \
            "tools on PATH (\$PEGASUS_HOME/bin for a source build, /usr/bin for an installed one)."
}

need cimmof
need cimprovider
[ $uninstall -eq 1 ] && need cimcli

# cimmof and cimprovider talk to the running server; ask it once up front so
# that a stopped server gives one clear message rather than a cimmof failure.
if ! listing=$(cimprovider -l 2>&1); then
    die "the CIM server does not answer (cimprovider -l: $(head -n 1 <<<"$listing"))." \
        "Start it (cimserver) and run this again."
fi

# The load order: lines of "<namespace or 'registration'> <path>".
entries=()
while read -r target file _; do
    case $target in '' | '#'*) continue ;; esac
    [ -f "$root/$file" ] || die "schema/load-order.txt names $file, which does not exist"
    entries+=("$target $file")
done <"$root/schema/load-order.txt"

# Names of the provider modules that a registration MOF declares.
modules_in()
{
    sed -n '/instance of PG_ProviderModule/,/};/s/^ *Name *= *"\([^"]*\)".*/\1/p' "$1"
}

# Classes a MOF file defines, in file order.
classes_in()
{
    sed -nE 's/^[[:space:]]*(\[.*\][[:space:]]*)?class[[:space:]]+([A-Za-z0-9_]+).*/\2/p' "$1"
}

registered()
{
    grep -qw -- "$1" <<<"$listing"
}

if [ $uninstall -eq 0 ]; then
    for lib in "${libraries[@]}"; do
        [ -f "$build_dir/lib/$lib" ] ||
            die "$build_dir/lib/$lib is missing: build first (README.md, \"Installing into OpenPegasus\")" \
                "or give --build-dir"
    done
    mkdir -p "$provider_dir"
    for lib in "${libraries[@]}"; do
        if ! cmp -s "$build_dir/lib/$lib" "$provider_dir/$lib"; then
            install -m 0755 "$build_dir/lib/$lib" "$provider_dir/$lib"
            echo "copied $lib to $provider_dir"
        fi
    done
    # The server loads lib<Location>.so; the module's file carries its version.
    if [ "$(readlink "$provider_dir/libORV_StatsProvider.so" 2>/dev/null)" != libORV_StatsProvider.so.1 ]; then
        ln -sfn libORV_StatsProvider.so.1 "$provider_dir/libORV_StatsProvider.so"
    fi

    for entry in "${entries[@]}"; do
        read -r target file <<<"$entry"
        if [ "$target" = registration ]; then
            echo "registering $file in $interop"
            cimmof -n "$interop" "$root/$file" || die "cimmof could not load $file into $interop"
        else
            echo "loading $file into $target"
            cimmof -aE -n "$target" "$root/$file" || die "cimmof could not load $file into $target"
        fi
    done

    cat <<EOF

Installed. Check with:
  cimprovider -l -s                         # ORV_StatsProviderModule and ORV_SiblingProvidersModule, status OK
  cimprovider -l -m ORV_StatsProviderModule # the module's providers
  wbemcli ein 'http://USER:PASSWORD@localhost:5988/root/orv:ORV_BlockStatisticsService'
EOF
    exit 0
fi

# Uninstall: registrations first, so the server stops routing to the
# providers, then the classes (subclasses before their parents), then the
# libraries.
for ((i = ${#entries[@]} - 1; i >= 0; i--)); do
    read -r target file <<<"${entries[i]}"
    [ "$target" = registration ] || continue
    while read -r module; do
        [ -n "$module" ] || continue
        if registered "$module"; then
            echo "removing provider module $module"
            cimprovider -r -m "$module" || die "cimprovider could not remove $module"
        fi
    done < <(modules_in "$root/$file")
done

for ((i = ${#entries[@]} - 1; i >= 0; i--)); do
    read -r target file <<<"${entries[i]}"
    [ "$target" = registration ] && continue
    while read -r class; do
        [ -n "$class" ] || continue
        if cimcli gc "$class" -n "$target" >/dev/null 2>&1; then
            echo "deleting class $class from $target"
            cimcli dc "$class" -n "$target" || die "cimcli could not delete $class from $target"
        fi
    done < <(classes_in "$root/$file" | tac)
done

for lib in libORV_StatsProvider.so "${libraries[@]}"; do
    if [ -e "$provider_dir/$lib" ] || [ -L "$provider_dir/$lib" ]; then
        rm -f "$provider_dir/$lib"
        echo "removed $provider_dir/$lib"
    fi
done
echo "Uninstalled. 'cimprovider -l' no longer lists the ORV modules."
