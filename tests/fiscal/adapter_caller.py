#!/usr/bin/env python3
"""An outside program that calls the online fiscalization adapter the way it
would call the online service: JSON-RPC over HTTP on 127.0.0.1.

Reads {"port": n, "path": "/rpc", "parallel": false, "calls": [...]} from
stdin. Each call is {"method", "params", "id"} or {"raw": "body text"};
"session": true sends the session cookie of the last login. Calls run one
after the other, or all at once with "parallel". Prints one JSON object:
{"answers": [{"status", "headers", "length_ok", "json", "text", "closed"}]}.
"""
import http.client
import json
import socket
import sys
import threading

session = [None]


def call(port, path, spec):
    if "raw" in spec:
        body = spec["raw"].encode("utf-8")
    else:
        request = {"method": spec["method"]}
        if "id" in spec:
            request["id"] = spec["id"]
        if "params" in spec:
            request["params"] = spec["params"]
        body = json.dumps(request, ensure_ascii=False).encode("utf-8")
    headers = {"Content-Type": "application/json"}
    if spec.get("session") and session[0]:
        headers["Cookie"] = "other=1; " + session[0]
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=spec.get("timeout", 30))
    try:
        connection.request("POST", path, body=body, headers=headers)
        response = connection.getresponse()
        data = response.read()
    except (socket.timeout, TimeoutError):
        return {"status": 0, "timeout": True}
    except (ConnectionError, http.client.HTTPException) as e:
        return {"status": 0, "error": str(e)}
    answer = {"status": response.status,
              "headers": [[k, v] for k, v in response.getheaders()],
              "length_ok": int(response.getheader("Content-Length", "-1")) == len(data),
              "text": data.decode("utf-8", "replace")}
    try:
        answer["json"] = json.loads(data.decode("utf-8"))
    except ValueError:
        pass
    cookie = response.getheader("Set-Cookie")
    if cookie:
        session[0] = cookie.split(";")[0]
    # The adapter closes the connection after its answer.
    try:
        connection.sock.settimeout(5) if connection.sock else None
        answer["closed"] = connection.sock is None or connection.sock.recv(1) == b""
    except OSError:
        answer["closed"] = True
    connection.close()
    return answer


def main():
    job = json.load(sys.stdin)
    port, path = job["port"], job.get("path", "/rpc")
    calls = job["calls"]
    answers = [None] * len(calls)
    if job.get("parallel"):
        def run(i):
            answers[i] = call(port, path, calls[i])
        threads = [threading.Thread(target=run, args=(i,)) for i in range(len(calls))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    else:
        for i, spec in enumerate(calls):
            answers[i] = call(port, path, spec)
    print(json.dumps({"answers": answers}, ensure_ascii=False))


if __name__ == "__main__":
    sys.exit(main())
