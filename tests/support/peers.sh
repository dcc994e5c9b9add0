#!/bin/bash
# Starts and stops the real peers of the network tests on 127.0.0.1, each in its own folder.
#   peers.sh start KIND DIR PORT   KIND: socks (SOCKS server), http (web server), proxy (HTTP proxy)
#   peers.sh stop DIR
# "start" writes DIR/status: "ready" once the peer accepts connections, else "failed: why".
# Every peer lives at most PEER_LIFETIME seconds, so a test that dies leaves nothing behind.
set -u
export PATH=/usr/sbin:/usr/bin:/sbin:/bin

# Started from under Wine, the script inherits the test's descriptors, among them the pipe
# the test runner reads; a peer holding it would keep the runner waiting for the peer's end.
exec </dev/null >/dev/null 2>&1
for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
done
PEER_LIFETIME=100

report() {
    printf '%s\n' "$1" > "$DIR/status.tmp" && mv "$DIR/status.tmp" "$DIR/status"
}

write_socks() {
    cat > "$DIR/danted.conf" <<CONF
logoutput: $DIR/peer-own.log
internal: 127.0.0.1 port = $PORT
external: 127.0.0.1
clientmethod: none
socksmethod: none
user.privileged: root
user.unprivileged: nobody
client pass {
    from: 127.0.0.1/32 to: 0.0.0.0/0
}
socks pass {
    from: 127.0.0.1/32 to: 127.0.0.1/32
    command: connect
    protocol: tcp
}
CONF
    PEER=(danted -f "$DIR/danted.conf" -p "$DIR/danted.pid" -N 1)
}

write_http() {
    mkdir -p "$DIR/html" "$DIR/temp"
    printf '<html>plain page</html>\n' > "$DIR/html/page.html"
    # long enough that the web server sends it in several chunks once filtered
    for i in $(seq 1 400); do printf 'line %04d of the chunked page\n' "$i"; done > "$DIR/html/chunked.html"
    cat > "$DIR/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $DIR/nginx.pid;
error_log $DIR/peer-own.log;
events { worker_connections 64; }
http {
    access_log $DIR/access.log;
    client_body_temp_path $DIR/temp/body;
    proxy_temp_path $DIR/temp/proxy;
    fastcgi_temp_path $DIR/temp/fastcgi;
    uwsgi_temp_path $DIR/temp/uwsgi;
    scgi_temp_path $DIR/temp/scgi;
    default_type text/html;
    server {
        listen 127.0.0.1:$PORT;
        root $DIR/html;
        location = /old.html { return 302 /page.html; }
        location = /cookie.html { add_header Set-Cookie "visit=42; Path=/"; try_files /page.html =404; }
        # a filter makes the length unknown in advance, so HTTP/1.1 replies come chunked
        location = /chunked.html { sub_filter 'of the' 'OF THE'; sub_filter_once off; }
    }
}
CONF
    PEER=(nginx -p "$DIR" -c "$DIR/nginx.conf" -e "$DIR/peer-own.log")
}

write_proxy() {
    cat > "$DIR/tinyproxy.conf" <<CONF
User nobody
Group nogroup
Port $PORT
Listen 127.0.0.1
Timeout 120
MaxClients 16
Allow 127.0.0.1
DisableViaHeader Yes
CONF
    PEER=(tinyproxy -d -c "$DIR/tinyproxy.conf")
}

start() {
    KIND=$1 DIR=$2 PORT=$3
    mkdir -p "$DIR" || exit 1
    case $KIND in
        socks) write_socks ;;
        http) write_http ;;
        proxy) write_proxy ;;
        *) report "failed: no peer of kind $KIND"; exit 1 ;;
    esac
    if ! command -v "${PEER[0]}" >/dev/null; then
        report "failed: ${PEER[0]} is not installed"
        exit 1
    fi
    setsid timeout "$PEER_LIFETIME" "${PEER[@]}" > "$DIR/peer.log" 2>&1 < /dev/null &
    local pid=$!
    echo "$pid" > "$DIR/pid"
    # generous: a loaded machine may take its time to start a peer
    for _ in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            report "failed: ${PEER[0]} ended at once: $(tail -n 3 "$DIR/peer.log" "$DIR/peer-own.log" 2>/dev/null | tr '\n' ' ')"
            exit 1
        fi
        if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
            report ready
            exit 0
        fi
        sleep 0.1
    done
    report "failed: ${PEER[0]} did not listen on 127.0.0.1:$PORT within 30 s"
    kill "$pid" 2>/dev/null
    exit 1
}

stop() {
    DIR=$1
    local pid
    pid=$(cat "$DIR/pid" 2>/dev/null) || { rm -rf "$DIR"; exit 0; }
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    rm -rf "$DIR"
}

case ${1:-} in
    start) start "$2" "$3" "$4" ;;
    stop) stop "$2" ;;
    *) echo "usage: peers.sh start KIND DIR PORT | stop DIR" >&2; exit 2 ;;
esac
