"""A small HTTP server for the update-check tests.

Serves the files of one folder on 127.0.0.1 at a free port, prints
"PORT <n>" on its first line of output, and stops when its standard input
closes (the test ends) or after a time limit, whichever comes first.

    python3 update_server.py FOLDER [SECONDS]
"""

import functools
import http.server
import sys
import threading


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def main():
    folder = sys.argv[1]
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()

    def stopWhenStdinCloses():
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=stopWhenStdinCloses, daemon=True).start()
    timer = threading.Timer(limit, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.1)
    server.server_close()


if __name__ == "__main__":
    main()
