#!/usr/bin/env python3
"""Serves FOLDER on a free port of 127.0.0.1 (written to PORT_FILE) and writes the body of a POST
to /result into RESULT_FILE.  Usage: result_server.py FOLDER PORT_FILE RESULT_FILE"""
import functools
import http.server
import os
import sys

folder, port_file, result_file = sys.argv[1:4]


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(result_file + ".part", "wb") as f:
            f.write(body)
        os.replace(result_file + ".part", result_file)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".part", port_file)
server.serve_forever()
