"""http.client against the HTTP server at 127.0.0.1:PORT: two keep-alive
connections post to /echo in turn, each checking that it gets its own body
back; then one request announces a body over the server's limit. Prints
"ok N" with the number of echoed requests, then "status S" of the refusal."""
import http.client
import sys

port = int(sys.argv[1])
limit = int(sys.argv[2])
connections = [http.client.HTTPConnection("127.0.0.1", port, timeout=10) for _ in range(2)]
count = 0
for round_ in range(5):
    for index, connection in enumerate(connections):
        body = ("klijent %d zahtjev %d " % (index, round_) + "x" * (round_ * 700)).encode()
        connection.request("POST", "/echo", body=body, headers={"Content-Type": "text/plain"})
        response = connection.getresponse()
        answer = response.read()
        if response.status != 200 or answer != body:
            print("wrong", index, round_, response.status, answer[:40], flush=True)
            sys.exit(1)
        count += 1
print("ok", count, flush=True)

big = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
big.putrequest("POST", "/echo")
big.putheader("Content-Length", str(limit + 1))
big.endheaders()
response = big.getresponse()
print("status", response.status, flush=True)
