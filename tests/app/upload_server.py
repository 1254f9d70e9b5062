#!/usr/bin/env python3
"""A results service for the upload tests: HTTPS on 127.0.0.1, one thread.

Answers the n-th POST with the n-th answer file and records every request it
received in the record folder: request-<n>.path, .headers, .body (raw), and
for a multipart body its fields as Python's email parser reads them
(request-<n>.field-<name>) with the decoded "pdf" part in request-<n>.pdf. Writes the port
it listens on to <record folder>/port once it is ready.
"""
import base64
import email.parser
import email.policy
import http.server
import os
import ssl
import sys


def parse_multipart(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    if not message.is_multipart():
        return None, None
    fields = {}
    pdf = None
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        raw = part.get_payload(decode=False)
        if name == "pdf":
            fields["pdf_transfer_encoding"] = part.get("Content-Transfer-Encoding", "")
            fields["pdf_one_line"] = "yes" if "\n" not in raw.rstrip("\r\n") and "\r" not in raw.rstrip("\r\n") else "no"
            fields["pdf_base64_length"] = len(raw.rstrip("\r\n"))
            pdf = base64.b64decode(raw, validate=True)
        else:
            fields[name] = part.get_payload(decode=True)
    return fields, pdf


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    cert, key, answers_dir, record_dir = sys.argv[1:5]
    answers = []
    n = 1
    while os.path.exists(os.path.join(answers_dir, "answer-%d" % n)):
        with open(os.path.join(answers_dir, "answer-%d" % n), "rb") as f:
            answers.append(f.read())
        n += 1
    count = [0]

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            count[0] += 1
            number = count[0]
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            prefix = os.path.join(record_dir, "request-%d." % number)
            write(prefix + "path", self.path.encode())
            write(prefix + "headers", str(self.headers).encode())
            write(prefix + "body", body)
            content_type = self.headers.get("Content-Type", "")
            if content_type.startswith("multipart/"):
                fields, pdf = parse_multipart(content_type, body)
                for name, value in (fields or {}).items():
                    write(prefix + "field-" + name, value if isinstance(value, bytes) else str(value).encode())
                if pdf is not None:
                    write(prefix + "pdf", pdf)
            # Last, so that a test that sees it sees the whole request.
            write(prefix + "done", b"")
            answer = answers[number - 1] if number <= len(answers) else b""
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(record_dir, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(os.path.join(record_dir, "port.tmp"), os.path.join(record_dir, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
