"""A small HTTP server for the update-check tests.

Serves the files of one folder on 127.0.0.1 at a free port, prints
"PORT <n>" on its first line of output, and stops when its standard input
closes (the test ends) or after a time limit, whichever comes first.

Besides the files, a few addresses act as a misbehaving server would:

    /redirect?to=URL     answers 302 with Location: URL
    /stall/NAME          sends the headers and the first KiB of NAME, then
                         nothing for 20 seconds
    /trickle/NAME        sends NAME one byte every 0.1 seconds
    /nolength/NAME       sends NAME without a Content-Length, as HTTP/1.0

    python3 update_server.py FOLDER [SECONDS]
"""

import functools
import http.server
import os
import sys
import threading
import urllib.parse

STOP = threading.Event()


class TestHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def _file(self, name):
        path = os.path.join(self.directory, os.path.basename(name))
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        route, _, rest = parts.path.lstrip("/").partition("/")
        try:
            if route == "redirect":
                target = urllib.parse.parse_qs(parts.query).get("to", [""])[0]
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif route in ("stall", "trickle"):
                data = self._file(rest)
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                if route == "stall":
                    self.wfile.write(data[:1024])
                    self.wfile.flush()
                    STOP.wait(20)
                else:
                    for i in range(len(data)):
                        if STOP.wait(0.1):
                            break
                        self.wfile.write(data[i:i + 1])
                        self.wfile.flush()
            elif route == "nolength":
                data = self._file(rest)
                self.protocol_version = "HTTP/1.0"
                self.send_response(200)
                self.end_headers()
                self.wfile.write(data)
                self.close_connection = True
            else:
                super().do_GET()
        except (OSError, ValueError):
            # A client that went away, or a file that is not there.
            if not self.wfile.closed:
                try:
                    self.send_error(404)
                except OSError:
                    pass


def main():
    folder = sys.argv[1]
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    handler = functools.partial(TestHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()

    def stop():
        STOP.set()
        server.shutdown()

    def stopWhenStdinCloses():
        sys.stdin.read()
        stop()

    threading.Thread(target=stopWhenStdinCloses, daemon=True).start()
    timer = threading.Timer(limit, stop)
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.1)
    server.server_close()


if __name__ == "__main__":
    main()
