#!/bin/bash
# Example queries against a running orv-cimserver (see scripts/run-demo.sh).
# Environment: CIM_URL (default http://demo:$DEMO_PASSWORD@localhost:5988),
# DEMO_PASSWORD (default demo).
set -u
URL=${CIM_URL:-http://demo:${DEMO_PASSWORD:-demo}@localhost:5988}
NS=root/orv
W="wbemcli -noverify"
STATUS=0

# run COMMAND...: shows the command and its answer.
run()
{
    echo "\$ $*"
    "$@" || { echo "(failed with status $?)"; STATUS=1; }
    echo
}

# first N COMMAND...: like run, showing only the first N lines.
first()
{
    local n=$1; shift
    echo "\$ $* | head -$n"
    local out; out=$("$@" 2>&1) || { echo "$out"; echo "(failed)"; STATUS=1; echo; return; }
    printf '%s\n' "$out" | head -"$n"
    echo "... ($(printf '%s\n' "$out" | grep -c .) in all)"
    echo
}

# later WHAT COMMAND...: a step whose provider the module does not have yet.
# Its answer is shown when it works; the server's refusal is not an error.
later()
{
    local what=$1; shift
    echo "\$ $*"
    local out; out=$("$@" 2>&1)
    local rc=$?
    if [ $rc -eq 0 ] && ! grep -q 'CIM_ERR_' <<<"$out"; then
        printf '%s\n' "$out"
    elif [ $rc -gt 128 ] && [[ " $* " == *" cm "* ]]; then
        # This wbemcli dies on a null reference out-parameter (Job).
        echo "(wbemcli stops on the null Job parameter; return value and records from its -dx trace:)"
        records "$@"
    elif grep -q 'is not available\|CIM_ERR_NOT_SUPPORTED\|CIM_ERR_NOT_FOUND' <<<"$out"; then
        echo "(not served yet: $what will come with later providers of the statistics module)"
    else
        printf '%s\n' "$out"; echo "(failed with status $rc)"; STATUS=1
    fi
    echo
}

# records COMMAND...: the VALUEs of the last response in wbemcli's XML trace,
# for answers wbemcli itself cannot print.
records()
{
    local cmd=$1; shift
    $cmd -dx "$@" 2>&1 | tr -d '\n' | sed 's#.*From server: <?xml##' |
        grep -o '<VALUE>[^<]*</VALUE>' | sed -e 's#</\?VALUE>##g' -e 's#&\#10;$##' | head -12
}

# path CLASS: the local path ("root/orv:Class.keys") of the first instance.
path()
{
    $W ein "$URL/$NS:$1" 2>/dev/null | head -1 | sed 's#^[^/]*/##'
}

if ! $W ecn "$URL/$NS:CIM_StatisticalData" >/dev/null 2>&1; then
    echo "No CIM server answers at ${URL#*@} (start one with scripts/run-demo.sh)."
    exit 1
fi

echo "== The statistics collections"
run $W ein "$URL/$NS:ORV_StatisticsCollection"
run $W ei "$URL/$NS:ORV_BlockStatisticsManifestCollection"
COLLECTION=$(path ORV_StatisticsCollection)
echo "== One collection by its path"
run $W gi "$URL/$COLLECTION"

echo "== Managed elements"
run $W ei "$URL/$NS:ORV_StorageSystem"
first 3 $W ein "$URL/$NS:ORV_StorageVolume"

echo "== Statistics of the array, of one volume, of every node (three properties)"
run $W ei "$URL/$NS:ORV_ArrayStatisticalData"
VOLSTATS=$(path ORV_VolumeStatisticalData)
run $W gi "$URL/$VOLSTATS"
run $W ei "$URL/$NS:ORV_NodeStatisticalData" ElementName,TotalIOs,KBytesTransferred
first 3 $W ein "$URL/$NS:CIM_BlockStorageStatisticalData"

echo "== Members of the statistics collection"
first 5 $W ain -ac ORV_MemberOfStatisticsCollection "$URL/$COLLECTION"
echo "== The manifest collection associated with it"
run $W ai -ac ORV_AssociatedBlockStatisticsManifestCollection "$URL/$COLLECTION"

echo "== From a volume to its statistics"
VOLUME=$(path ORV_StorageVolume)
later "the volume-to-statistics association" \
    $W ain -ac ORV_VolumeElementStatisticalData "$URL/$VOLUME"

echo "== GetStatisticsCollection on the statistics service"
# Without a service instance, the class path still reaches the method's provider.
SERVICE=$(path ORV_BlockStatisticsService)
later "the statistics service and its GetStatisticsCollection method" \
    $W cm "$URL/${SERVICE:-$NS:ORV_BlockStatisticsService}" GetStatisticsCollection.ElementTypes=2
exit $STATUS
