#!/bin/bash
# End-to-end tests of orv-cimserver: starts it on free loopback ports and
# drives it with sblim-wbemcli (HTTP and HTTPS) and raw CIM-XML over curl.
# usage: run_e2e.sh SERVER CIMUSER TESTDIR WORKDIR    (UPDATE=1 rewrites expected/)
set -u
SERVER=$1 CIMUSER=$2 TESTDIR=$3 WORK=$4
SRCROOT=$(cd "$TESTDIR/../../../.." && pwd)
EXPECTED=$TESTDIR/expected
rm -rf "$WORK" && mkdir -p "$WORK/state"
FAILS=0
PID=""

cleanup()
{
    if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
        kill -TERM "$PID"
        for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$PID" 2>/dev/null
    fi
    if [ -n "${WATCHDOG:-}" ]; then
        pkill -P "$WATCHDOG" sleep 2>/dev/null; kill "$WATCHDOG" 2>/dev/null
    fi
    return 0
}
trap cleanup EXIT
trap 'echo "FAIL: interrupted"; exit 1' INT TERM HUP

# The whole run is bounded: past the deadline the script ends itself, and
# the trap above stops the server.
( sleep "${E2E_DEADLINE:-240}" && echo "FAIL: deadline of ${E2E_DEADLINE:-240} s passed" &&
  kill -TERM $$ ) 2>/dev/null &
WATCHDOG=$!

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# start_server TAG ARGS...: sets HTTP, HTTPS, PID; retries on port clashes.
start_server()
{
    local tag=$1; shift
    for _ in 1 2 3 4 5; do
        HTTP=$((20000 + RANDOM % 20000)); HTTPS=$((HTTP + 1))
        port_free $HTTP && port_free $HTTPS || continue
        "$SERVER" --http-port $HTTP --https-port $HTTPS --state-dir "$WORK/state" \
            --users "$WORK/users" --access-log "$WORK/$tag-access.log" "$@" \
            >"$WORK/$tag.out" 2>"$WORK/$tag.err" &
        PID=$!
        for _ in $(seq 100); do
            grep -q "https://" "$WORK/$tag.out" 2>/dev/null && return 0
            kill -0 $PID 2>/dev/null || break
            sleep 0.1
        done
        cleanup; PID=""
    done
    echo "cannot start the server:"; cat "$WORK/$tag.err"; exit 1
}

stop_server()
{
    kill -TERM "$PID"
    for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$PID" 2>/dev/null; then
        fail "server still running 10 s after SIGTERM"; kill -KILL "$PID"
    fi
    wait "$PID"; local rc=$?
    [ $rc -eq 0 ] || fail "server exit status $rc after SIGTERM"
    grep -q "stopped" "$WORK/$1.err" || fail "server did not report a clean stop"
    PID=""
}

# Host names and times vary; the rest must match exactly.
normalize()
{
    sed -E -e 's#^[A-Za-z0-9_.:-]+/(test/om|root/orv|interop|root/interop):#HOST/\1:#' \
        -e 's#//[A-Za-z0-9_.:-]+/(test/om|root/orv|interop|root/interop)#//HOST/\1#g' \
        -e 's/[0-9]{14}\.[0-9]{6}[-+:][0-9]{3}/DATETIME/g'
}

# expect NAME COMMAND...: output (stdout and stderr) against expected/NAME
expect()
{
    local name=$1; shift
    local got; got=$(timeout 30 "$@" 2>&1 | normalize)
    if [ "${UPDATE:-0}" = 1 ]; then printf '%s\n' "$got" >"$EXPECTED/$name"; return; fi
    if ! diff -u "$EXPECTED/$name" <(printf '%s\n' "$got") >"$WORK/$name.diff"; then
        fail "$name"; cat "$WORK/$name.diff"
    fi
}

# raw NAME STATUS CIMERROR USER:PW BODYFILE [extra curl args]: one hand-made request
raw()
{
    local name=$1 status=$2 cimerror=$3 cred=$4 body=$5; shift 5
    local auth=(); [ -n "$cred" ] && auth=(-u "$cred")
    local hdr="$WORK/$name.hdr"
    local code; code=$(timeout 30 curl -s -o "$WORK/$name.body" -D "$hdr" -w '%{http_code}' \
        "${auth[@]}" -H 'Content-Type: application/xml; charset="utf-8"' \
        -H "CIMOperation: ${OPERATION:-MethodCall}" \
        -H "CIMMethod: ${METHOD:-EnumerateInstanceNames}" \
        -H 'CIMObject: test%2Fom' --data-binary @"$body" "$@" "http://127.0.0.1:$HTTP/cimom")
    [ "$code" = "$status" ] || fail "$name: HTTP $code, expected $status"
    if [ -n "$cimerror" ]; then
        grep -qi "^CIMError: $cimerror" "$hdr" || fail "$name: no CIMError: $cimerror header"
    fi
}

printf 'demo-pw\n' | "$CIMUSER" --users "$WORK/users" add demo --password-stdin || exit 1
# Known to the server, unknown to the array.
printf 'out-pw\n' | "$CIMUSER" --users "$WORK/users" add stranger --password-stdin || exit 1

# --- Protocol and operations, on the object manager's test providers ---------
start_server om --manifest "$TESTDIR/om-test-load-order.txt" --base-dir "$SRCROOT"
W="wbemcli -noverify"
# A second server on the same port must not start (no port sharing).
timeout 30 "$SERVER" --http-port $HTTP --https-port 0 --state-dir "$WORK/state" \
    --users "$WORK/users" --manifest "$TESTDIR/om-test-load-order.txt" --base-dir "$SRCROOT" \
    >"$WORK/second.out" 2>"$WORK/second.err"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "a second server on busy port $HTTP: exit status $rc"
grep -q "port $HTTP" "$WORK/second.err" || fail "the busy port is not named: $(cat "$WORK/second.err")"
for scheme in http https; do
    port=$HTTP; [ $scheme = https ] && port=$HTTPS
    U="$scheme://demo:demo-pw@127.0.0.1:$port/test/om"
    expect om-ecn $W ecn "$U:OMT_Base"
    expect om-gc $W gc "$U:OMT_Widget"
    expect om-ein $W ein "$U:OMT_Base"
    expect om-ei $W ei "$U:OMT_Widget"
    expect om-gi $W gi "$U:OMT_Gadget.Id=\"G1\""
    expect om-gi-missing $W gi "$U:OMT_Widget.Id=\"nope\""
    expect om-ain $W ain "$U:OMT_Widget.Id=\"W1\""
    expect om-ai-filtered $W ai -arc OMT_Gadget "$U:OMT_Widget.Id=\"W1\""
    expect om-rin $W rin "$U:OMT_Widget.Id=\"W1\""
    expect om-ri $W ri "$U:OMT_Widget.Id=\"W1\""
    expect om-cm-whoami $W cm "$U:OMT_Widget.Id=\"W1\"" WhoAmI
    expect om-cm-paint $W cm "$U:OMT_Widget.Id=\"W1\"" \
        'Paint.Color=red,Coats=3,Glossy=true,Offset=-2,Ratio=0.5,Weights=1,Target=OMT_Base.Id="W2"'
    expect om-cm-badtype $W cm "$U:OMT_Widget.Id=\"W1\"" Paint.Coats=many
    expect om-bad-class $W ei "$U:OMT_NoSuchClass"
done
# HTTPS offers forward-secret AEAD suites only.
if command -v openssl >/dev/null; then
    handshake() { echo | timeout 10 openssl s_client -connect 127.0.0.1:$HTTPS "$@" >/dev/null 2>&1; }
    handshake -tls1_3 || fail "tls: TLS 1.3 refused"
    for suite in ECDHE-RSA-AES128-GCM-SHA256 ECDHE-RSA-AES256-GCM-SHA384 \
        ECDHE-RSA-CHACHA20-POLY1305; do
        handshake -tls1_2 -cipher "$suite" || fail "tls: $suite refused"
    done
    for suite in AES128-SHA AES256-GCM-SHA384 ECDHE-RSA-AES128-SHA ECDHE-RSA-AES256-SHA384 \
        DHE-RSA-AES128-GCM-SHA256; do
        handshake -tls1_2 -cipher "$suite:@SECLEVEL=0" && fail "tls: $suite accepted"
    done
fi
expect om-bad-password $W ein "http://demo:wrong@127.0.0.1:$HTTP/test/om:OMT_Base"

# Raw requests wbemcli cannot make.
cat >"$WORK/ok.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<CIM CIMVERSION="2.0" DTDVERSION="2.0"><MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ>
<IMETHODCALL NAME="EnumerateInstanceNames"><LOCALNAMESPACEPATH><NAMESPACE NAME="test"/>
<NAMESPACE NAME="om"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME="ClassName">
<CLASSNAME NAME="OMT_Widget"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>
XML
head -c 300 "$WORK/ok.xml" >"$WORK/truncated.xml"
sed 's/EnumerateInstanceNames/OpenEnumerateInstancePaths/g' "$WORK/ok.xml" >"$WORK/pull.xml"
sed 's/NAME="ClassName"/NAME="Bogus"/' "$WORK/ok.xml" >"$WORK/badparam.xml"
head -c 9000000 /dev/zero | tr '\0' ' ' >"$WORK/huge.xml"

raw raw-ok 200 "" demo:demo-pw "$WORK/ok.xml"
grep -q 'INSTANCENAME CLASSNAME="OMT_Widget"' "$WORK/raw-ok.body" || fail "raw-ok: no instance names"
raw raw-no-credentials 401 "" "" "$WORK/ok.xml"
grep -qi '^WWW-Authenticate: Basic realm=' "$WORK/raw-no-credentials.hdr" || fail "no Basic challenge"
raw raw-bad-credentials 401 "" demo:nope "$WORK/ok.xml"
raw raw-unknown-user 401 "" ghost:demo-pw "$WORK/ok.xml"
raw raw-malformed 400 request-not-well-formed demo:demo-pw "$WORK/truncated.xml"
OPERATION=MethodResponse raw raw-wrong-operation 400 unsupported-operation demo:demo-pw \
    "$WORK/ok.xml"
METHOD=GetClass raw raw-method-mismatch 400 header-mismatch demo:demo-pw "$WORK/ok.xml"
raw raw-protocol 501 unsupported-protocol-version demo:demo-pw "$WORK/ok.xml" \
    -H 'CIMProtocolVersion: 9.0'
raw raw-oversized 413 "" demo:demo-pw "$WORK/huge.xml"
raw raw-get 405 "" demo:demo-pw "$WORK/ok.xml" -X GET
# Pull: open with a page of one, pull the rest page by page, as pywbem's
# iterators do; a context is its opener's alone and ends when drained or closed.
sed 's#</IPARAMVALUE></IMETHODCALL>#</IPARAMVALUE><IPARAMVALUE NAME="MaxObjectCount"><VALUE>1</VALUE></IPARAMVALUE></IMETHODCALL>#' \
    "$WORK/pull.xml" >"$WORK/pull-open.xml"
pull_request()   # OPERATION CONTEXT MAX: a request on an open enumeration
{
    local max=""
    [ -n "$3" ] && max="<IPARAMVALUE NAME=\"MaxObjectCount\"><VALUE>$3</VALUE></IPARAMVALUE>"
    printf '%s' "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"2\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"$1\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"test\"/><NAMESPACE NAME=\"om\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"EnumerationContext\"><VALUE>$2</VALUE></IPARAMVALUE>$max</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>"
}
context_of() { sed -n 's#.*NAME="EnumerationContext"><VALUE>\([^<]*\)</VALUE>.*#\1#p' "$1"; }
METHOD=OpenEnumerateInstancePaths raw raw-pull 200 "" demo:demo-pw "$WORK/pull-open.xml"
ctx=$(context_of "$WORK/raw-pull.body")
[ "$(grep -o '<INSTANCEPATH>' "$WORK/raw-pull.body" | wc -l)" = 1 ] && [ -n "$ctx" ] &&
    grep -q 'NAME="EndOfSequence"><VALUE>FALSE' "$WORK/raw-pull.body" ||
    fail "raw-pull: the open did not deliver one path and a context"
pull_request PullInstancePaths "$ctx" 1 >"$WORK/pull-other.xml"
METHOD=PullInstancePaths raw raw-pull-other-user 200 "" stranger:out-pw "$WORK/pull-other.xml"
grep -q 'ERROR CODE="21"' "$WORK/raw-pull-other-user.body" ||
    fail "raw-pull-other-user: another user's context must be unknown (21)"
paths=1
for _ in 1 2 3 4 5 6 7 8 9 10; do
    pull_request PullInstancePaths "$ctx" 1 >"$WORK/pull-next.xml"
    METHOD=PullInstancePaths raw raw-pull-next 200 "" demo:demo-pw "$WORK/pull-next.xml"
    paths=$((paths + $(grep -o '<INSTANCEPATH>' "$WORK/raw-pull-next.body" | wc -l)))
    grep -q 'NAME="EndOfSequence"><VALUE>TRUE' "$WORK/raw-pull-next.body" && break
done
grep -q 'NAME="EndOfSequence"><VALUE>TRUE' "$WORK/raw-pull-next.body" ||
    fail "raw-pull-next: the enumeration never ended"
all=$(grep -o '<INSTANCENAME' "$WORK/raw-ok.body" | wc -l)
[ "$paths" = "$all" ] || fail "raw-pull: $paths paths pulled, $all enumerated"
METHOD=PullInstancePaths raw raw-pull-drained 200 "" demo:demo-pw "$WORK/pull-next.xml"
grep -q 'ERROR CODE="21"' "$WORK/raw-pull-drained.body" ||
    fail "raw-pull-drained: a drained context must be gone (21)"
METHOD=OpenEnumerateInstancePaths raw raw-pull-reopen 200 "" demo:demo-pw "$WORK/pull-open.xml"
pull_request CloseEnumeration "$(context_of "$WORK/raw-pull-reopen.body")" "" >"$WORK/pull-close.xml"
METHOD=CloseEnumeration raw raw-pull-close 200 "" demo:demo-pw "$WORK/pull-close.xml"
grep -q 'ERROR' "$WORK/raw-pull-close.body" && fail "raw-pull-close: $(cat "$WORK/raw-pull-close.body")"
METHOD=CloseEnumeration raw raw-pull-closed 200 "" demo:demo-pw "$WORK/pull-close.xml"
grep -q 'ERROR CODE="21"' "$WORK/raw-pull-closed.body" ||
    fail "raw-pull-closed: a closed context must be gone (21)"
raw raw-bad-param 200 "" demo:demo-pw "$WORK/badparam.xml"
grep -q 'ERROR CODE="4"' "$WORK/raw-bad-param.body" || fail "raw-bad-param: expected CIM error 4"

# A flood of malformed and valid requests from several clients at once.
for c in 1 2 3 4 5 6; do
    (for i in $(seq 15); do
        if [ $((i % 2)) = 0 ]; then f=truncated.xml; else f=ok.xml; fi
        curl -s -o /dev/null -u demo:demo-pw -H 'CIMOperation: MethodCall' \
            -H 'CIMMethod: EnumerateInstanceNames' -H 'CIMObject: test%2Fom' \
            --data-binary @"$WORK/$f" "http://127.0.0.1:$HTTP/cimom"
        printf 'garbage\r\n\r\n' | timeout 5 bash -c "cat >/dev/tcp/127.0.0.1/$HTTP" 2>/dev/null
    done) &
done
wait $(jobs -p | grep -v -e "^$PID$" -e "^$WATCHDOG$") 2>/dev/null
raw raw-after-flood 200 "" demo:demo-pw "$WORK/ok.xml"
kill -0 "$PID" || fail "the server died in the flood"

grep -q 'user=demo peer=127.0.0.1 op=EnumerateInstanceNames class=OMT_Widget http=200 cim=0' \
    "$WORK/om-access.log" || fail "access log lacks the expected line"
stop_server om

# --- The statistics module and its siblings, on a test array model -----------
start_server orv --array "$TESTDIR/model.json"

# Discovery, as a client that knows nothing but the server: the registered
# profiles of the interop namespace, the statistics profile, the service
# that conforms to it, and the bulk method on that service.
I="http://demo:demo-pw@127.0.0.1:$HTTP"
BSP='CIM_RegisteredProfile.InstanceID="SNIA+Block Server Performance+1.1.0"'
expect orv-discovery-profiles $W ein "$I/interop:CIM_RegisteredProfile"
expect orv-discovery-service $W ain -ac CIM_ElementConformsToProfile "$I/interop:$BSP"
SERVICE=$(timeout 30 $W ain -ac CIM_ElementConformsToProfile "$I/interop:$BSP" 2>/dev/null |
    head -1 | sed 's#^[^/]*/##')
[ -n "$SERVICE" ] || fail "discovery: no service conforms to the statistics profile"
expect orv-discovery-statistics $W cm "$I/$SERVICE" GetStatisticsCollection.ElementTypes=2
expect orv-discovery-parent $W ain -ac CIM_ReferencedProfile "$I/root/interop:$BSP"
expect orv-discovery-stranger $W ain -ac CIM_ElementConformsToProfile \
    "http://stranger:out-pw@127.0.0.1:$HTTP/interop:$BSP"
U="http://demo:demo-pw@127.0.0.1:$HTTP/root/orv"
expect orv-ein-collection $W ein "$U:ORV_StatisticsCollection"
expect orv-ei-volume $W ei "$U:ORV_StorageVolume"

# Every statistical-data class; the model fixes the counters, so only the
# times vary (normalized away).
for class in Volume Disk Port Node Array LUN; do
    expect "orv-ein-${class,,}-stats" $W ein "$U:ORV_${class}StatisticalData"
    expect "orv-ei-${class,,}-stats" $W ei "$U:ORV_${class}StatisticalData"
done

# first_path CLASS: the local path ("root/orv:Class.keys") of the first instance.
first_path()
{
    timeout 30 $W ein "$U:$1" 2>/dev/null | head -1 | sed 's#^[^/]*/##'
}
VOLSTATS=$(first_path ORV_VolumeStatisticalData)
COLLECTION=$(first_path ORV_StatisticsCollection)
[ -n "$VOLSTATS" ] || fail "no volume statistics path"
[ -n "$COLLECTION" ] || fail "no statistics collection path"
R="http://demo:demo-pw@127.0.0.1:$HTTP"
expect orv-gi-volume-stats $W gi "$R/$VOLSTATS"
expect orv-ain-collection-members $W ain -ac ORV_MemberOfStatisticsCollection "$R/$COLLECTION"
expect orv-ai-manifest-collection $W ai -ac ORV_AssociatedBlockStatisticsManifestCollection \
    "$R/$COLLECTION"
expect orv-rin-collection $W rin "$R/$COLLECTION"
# Unfiltered, this reaches both the collection membership and the
# volume-to-statistics association.
expect orv-ain-volume-stats $W ain "$R/$VOLSTATS"

# The module checks the authenticated name with the array, which refuses it.
expect orv-stranger-refused $W ein \
    "http://stranger:out-pw@127.0.0.1:$HTTP/root/orv:ORV_VolumeStatisticalData"
stop_server orv

# --- Large answers, streamed: the embedded array's LUN statistics ------------
start_server big
cat >"$WORK/lun-ei.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<CIM CIMVERSION="2.0" DTDVERSION="2.0"><MESSAGE ID="3" PROTOCOLVERSION="1.0"><SIMPLEREQ>
<IMETHODCALL NAME="EnumerateInstances"><LOCALNAMESPACEPATH><NAMESPACE NAME="root"/>
<NAMESPACE NAME="orv"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME="ClassName">
<CLASSNAME NAME="ORV_LUNStatisticalData"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>
XML
sed 's/EnumerateInstances/EnumerateInstanceNames/' "$WORK/lun-ei.xml" >"$WORK/lun-ein.xml"
big()   # NAME BODY [curl args]: one request to the embedded array's server
{
    local name=$1 body=$2; shift 2
    timeout 60 curl -s -o "$WORK/$name.body" -D "$WORK/$name.hdr" -u demo:demo-pw \
        -H 'Content-Type: application/xml; charset="utf-8"' -H 'CIMOperation: MethodCall' \
        -H "CIMMethod: $(sed -n 's/.*IMETHODCALL NAME="\([A-Za-z]*\)".*/\1/p' "$body")" \
        -H 'CIMObject: root%2Forv' --data-binary @"$body" "$@" "http://127.0.0.1:$HTTP/cimom"
}
big lun-names "$WORK/lun-ein.xml"
big lun-chunked "$WORK/lun-ei.xml"
big lun-http10 "$WORK/lun-ei.xml" --http1.0
names=$(grep -o '<INSTANCENAME CLASSNAME="ORV_LUNStatisticalData"' "$WORK/lun-names.body" | wc -l)
got=$(grep -o '<VALUE.NAMEDINSTANCE>' "$WORK/lun-chunked.body" | wc -l)
[ "$names" -gt 100 ] && [ "$got" = "$names" ] ||
    fail "lun-chunked: $got instances streamed, $names names"
grep -qi '^Transfer-Encoding: chunked' "$WORK/lun-chunked.hdr" ||
    fail "lun-chunked: a large answer to HTTP/1.1 is not chunked"
tail -c 40 "$WORK/lun-chunked.body" | grep -q '</CIM>' || fail "lun-chunked: the answer is cut short"
# Counters move between the two requests; the shape of the answer must not.
[ "$(grep -o '<VALUE.NAMEDINSTANCE>' "$WORK/lun-http10.body" | wc -l)" = "$names" ] &&
    tail -c 40 "$WORK/lun-http10.body" | grep -q '</CIM>' ||
    fail "lun-http10: an HTTP/1.0 client does not get the whole answer"
stop_server big

# --- Shutdown is bounded: clients that stall large answers pin workers, yet
# SIGTERM ends the process within the grace period plus 5 s.
start_server slow --shutdown-grace 2
SLOW=()
for _ in 1 2 3; do
    timeout 60 curl -s -o /dev/null --limit-rate 1 -u demo:demo-pw \
        -H 'Content-Type: application/xml; charset="utf-8"' -H 'CIMOperation: MethodCall' \
        -H 'CIMMethod: EnumerateInstances' -H 'CIMObject: root%2Forv' \
        --data-binary @"$WORK/lun-ei.xml" "http://127.0.0.1:$HTTP/cimom" &
    SLOW+=($!)
done
sleep 2
started=$(date +%s)
kill -TERM "$PID"
for _ in $(seq 150); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
took=$(($(date +%s) - started))
if kill -0 "$PID" 2>/dev/null; then
    fail "slow: the server still runs ${took} s after SIGTERM with a grace period of 2 s"
    kill -KILL "$PID"
elif [ "$took" -gt 7 ]; then
    fail "slow: the server took ${took} s to stop with a grace period of 2 s"
fi
PID=""
kill "${SLOW[@]}" 2>/dev/null

if [ $FAILS -ne 0 ]; then
    echo "$FAILS end-to-end check(s) failed; logs in $WORK"
    exit 1
fi
echo "all end-to-end checks passed"
