#!/usr/bin/env bash
# nginx from Debian in front of score servers, for the tests: its
# configuration, logs and temporary files in FOLDER, listening on
# 127.0.0.1:PORT only and passing every request to the BACKENDs (ADDR:PORT
# each) in turn. Runs in the foreground as one process until SIGTERM
# (fast stop) or SIGQUIT (graceful stop).
#
#   nginx-front.sh FOLDER PORT BACKEND...
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: nginx-front.sh FOLDER PORT BACKEND..." >&2
  exit 2
fi
folder="$1"
port="$2"
shift 2
nginx="$(command -v nginx || true)"
[ -z "$nginx" ] && [ -x /usr/sbin/nginx ] && nginx=/usr/sbin/nginx
if [ -z "$nginx" ]; then
  echo "nginx is not installed" >&2
  exit 3
fi

mkdir -p "$folder/temp"
{
  echo "daemon off;"
  echo "master_process off;"
  echo "worker_processes 1;"
  echo "pid $folder/nginx.pid;"
  echo "error_log $folder/error.log warn;"
  echo "events { worker_connections 256; }"
  echo "http {"
  echo "  access_log $folder/access.log;"
  for kind in client_body proxy fastcgi uwsgi scgi; do echo "  ${kind}_temp_path $folder/temp/$kind;"; done
  echo "  upstream shrew_scores {"
  for backend in "$@"; do echo "    server $backend;"; done
  echo "  }"
  echo "  server {"
  echo "    listen 127.0.0.1:$port;"
  echo "    location / {"
  echo "      proxy_pass http://shrew_scores;"
  echo "      proxy_set_header Host \$host;"
  echo "      proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;"
  echo "    }"
  echo "  }"
  echo "}"
} > "$folder/nginx.conf"
exec "$nginx" -p "$folder" -c "$folder/nginx.conf" -e "$folder/error.log"
