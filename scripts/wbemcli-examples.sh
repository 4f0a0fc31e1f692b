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

# path CLASS: the local path ("root/orv:Class.keys") of the first instance.
path()
{
    $W ein "$URL/$NS:$1" 2>/dev/null | head -1 | sed 's#^[^/]*/##'
}

if ! $W ecn "$URL/$NS:CIM_StatisticalData" >/dev/null 2>&1; then
    echo "No CIM server answers at ${URL#*@} (start one with scripts/run-demo.sh)."
    exit 1
fi

echo "== Discovery, knowing nothing but the server: the registered profiles"
run $W ein "$URL/interop:CIM_RegisteredProfile"
BSP='CIM_RegisteredProfile.InstanceID="SNIA+Block Server Performance+1.1.0"'
echo "== The profile it sits under"
run $W ain -ac CIM_ReferencedProfile "$URL/interop:$BSP"
echo "== The service that conforms to Block Server Performance"
run $W ain -ac CIM_ElementConformsToProfile "$URL/interop:$BSP"
CONFORMING=$($W ain -ac CIM_ElementConformsToProfile "$URL/interop:$BSP" 2>/dev/null |
    head -1 | sed 's#^[^/]*/##')
echo "== GetStatisticsCollection on it: the array's record"
run $W cm "$URL/$CONFORMING" GetStatisticsCollection.ElementTypes=2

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
run $W ain -ac ORV_VolumeElementStatisticalData "$URL/$VOLUME"

echo "== GetStatisticsCollection on the statistics service: the array's record"
SERVICE=$(path ORV_BlockStatisticsService)
run $W cm "$URL/$SERVICE" GetStatisticsCollection.ElementTypes=2
exit $STATUS
