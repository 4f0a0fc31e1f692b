#!/bin/bash
# Example queries against a running orv-cimserver (see scripts/run-demo.sh).
# Environment: CIM_URL (default http://demo:$DEMO_PASSWORD@localhost:5988),
# DEMO_PASSWORD (default demo).
set -u
URL=${CIM_URL:-http://demo:${DEMO_PASSWORD:-demo}@localhost:5988}
NS=root/orv
W="wbemcli -noverify"

run()
{
    echo "\$ $*"
    "$@" || echo "(failed with status $?)"
    echo
}

echo "== The statistics collections"
run $W ein "$URL/$NS:ORV_StatisticsCollection"
run $W ei "$URL/$NS:ORV_BlockStatisticsManifestCollection"

COLLECTION=$($W ein "$URL/$NS:ORV_StatisticsCollection" 2>/dev/null | head -1 | sed 's#^[^/]*/##')
echo "== One collection by its path"
run $W gi "$URL/$COLLECTION"

echo "== Managed elements and their statistics"
run $W ei "$URL/$NS:ORV_StorageSystem"
VOLUME=$($W ein "$URL/$NS:ORV_StorageVolume" 2>/dev/null | head -1 | sed 's#^[^/]*/##')
echo "\$ $W ein $URL/$NS:ORV_StorageVolume | head -3"
$W ein "$URL/$NS:ORV_StorageVolume" | head -3
echo
run $W ei "$URL/$NS:ORV_ArrayStatisticalData"

echo "== Follow associations from a volume to its statistics"
[ -n "$VOLUME" ] && run $W ain "$URL/$VOLUME"
[ -n "$VOLUME" ] && run $W ai "$URL/$VOLUME"
echo "== Members of the statistics collection"
run $W ain -ac ORV_MemberOfStatisticsCollection "$URL/$COLLECTION"

echo "== Invoke GetStatisticsCollection on the statistics service"
SERVICE=$($W ein "$URL/$NS:ORV_BlockStatisticsService" 2>/dev/null | head -1 | sed 's#^[^/]*/##')
[ -n "$SERVICE" ] && run $W cm "$URL/$SERVICE" GetStatisticsCollection.ElementTypes=2
