// Qt's own web channel client (qwebchannel.js, path in argv[3]) over a web
// socket to ws://127.0.0.1:PORT (argv[2]). Uses the published object "kasa":
// prints its property, the result of a slot call and a signal it emits.
const WebSocket = require('ws');
const { QWebChannel } = require(process.argv[3]);

const socket = new WebSocket('ws://127.0.0.1:' + process.argv[2]);
socket.onerror = (e) => { console.log('error ' + e.message); process.exit(2); };
socket.onclose = () => { console.log('closed'); process.exit(0); };
socket.onopen = () => {
    new QWebChannel(socket, (channel) => {
        const kasa = channel.objects.kasa;
        console.log('objects ' + Object.keys(channel.objects).sort().join(','));
        console.log('naziv ' + kasa.naziv);
        kasa.javljeno.connect((text) => {
            console.log('signal ' + text);
            socket.close();
        });
        kasa.saberi(2, 3, (sum) => {
            console.log('zbir ' + sum);
            kasa.javi('zdravo');
        });
    });
};
setTimeout(() => { console.log('timeout'); process.exit(3); }, 10000);
