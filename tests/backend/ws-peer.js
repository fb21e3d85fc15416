// A scripted WebSocket server for the agent's client tests: `node ws-peer.js` prints
// "PORT n" and serves one scenario per request path. Ends when its standard input closes.
//   /echo           echoes every message (real `ws` server)
//   /ping3          sends a ping with 3 bytes; reports the pong's payload as text "pong:<hex>"
//   /bytewise?n=N   one binary frame of N bytes (value i & 255), written one byte at a time
//   /close4401      CLOSE 4401 "x" and a binary frame behind it, in one write
//   /with-upgrade   a text frame "hi" in the same write as the 101 response
//   /oversize       a binary frame of 65,569 bytes in total
//   /huge-length    a header declaring a 2^63-byte payload
//   /status200      HTTP/1.1 200 OK instead of an upgrade
//   /masked         a masked server frame
//   /fragment       a frame with FIN clear
import http from 'node:http';
import crypto from 'node:crypto';
import { WebSocketServer } from 'ws';

const wss = new WebSocketServer({ noServer: true, maxPayload: 16 * 1024 * 1024 });
const server = http.createServer((req, res) => res.end());

function accept(req) {
  const key = crypto.createHash('sha1').update(req.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
  return `HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${key}\r\n\r\n`;
}

function frame(opcode, payload, { fin = true, mask = false } = {}) {
  const len = payload.length;
  let head;
  if (len <= 125) head = Buffer.from([(fin ? 0x80 : 0) | opcode, (mask ? 0x80 : 0) | len]);
  else if (len <= 65535) {
    head = Buffer.alloc(4);
    head[0] = (fin ? 0x80 : 0) | opcode;
    head[1] = (mask ? 0x80 : 0) | 126;
    head.writeUInt16BE(len, 2);
  } else {
    head = Buffer.alloc(10);
    head[0] = (fin ? 0x80 : 0) | opcode;
    head[1] = (mask ? 0x80 : 0) | 127;
    head.writeBigUInt64BE(BigInt(len), 2);
  }
  return Buffer.concat([head, mask ? Buffer.alloc(4) : Buffer.alloc(0), payload]);
}

server.on('upgrade', (req, socket, head) => {
  const url = new URL(req.url, 'http://x');
  socket.on('error', () => {});
  switch (url.pathname) {
    case '/echo':
      return wss.handleUpgrade(req, socket, head, (ws) => ws.on('message', (d, bin) => ws.send(d, { binary: bin })));
    case '/ping3':
      return wss.handleUpgrade(req, socket, head, (ws) => {
        ws.on('pong', (d) => ws.send(`pong:${Buffer.from(d).toString('hex')}`));
        ws.ping(Buffer.from([1, 2, 3]));
      });
    case '/bytewise': {
      const n = Number(url.searchParams.get('n'));
      const payload = Buffer.alloc(n);
      for (let i = 0; i < n; i++) payload[i] = i & 255;
      const bytes = Buffer.concat([Buffer.from(accept(req)), frame(2, payload)]);
      // Header and the first bytes one at a time; the bulk in a few pieces.
      let at = 0;
      const step = () => {
        if (at >= bytes.length) return;
        const take = at < 200 ? 1 : 4096;
        socket.write(bytes.subarray(at, at + take));
        at += take;
        setImmediate(step);
      };
      return step();
    }
    case '/close4401':
      return socket.write(Buffer.concat([Buffer.from(accept(req)), frame(8, Buffer.from([0x11, 0x31, 0x78])), frame(2, Buffer.from('late'))]));
    case '/with-upgrade':
      return socket.write(Buffer.concat([Buffer.from(accept(req)), frame(1, Buffer.from('hi'))]));
    case '/oversize':
      socket.write(accept(req));
      return socket.write(frame(2, Buffer.alloc(65569 - 10)));
    case '/huge-length': {
      const h = Buffer.alloc(10);
      h[0] = 0x82;
      h[1] = 127;
      h.writeBigUInt64BE(0x7fffffffffffffffn, 2);
      return socket.write(Buffer.concat([Buffer.from(accept(req)), h]));
    }
    case '/status200':
      return socket.end('HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n');
    case '/masked':
      return socket.write(Buffer.concat([Buffer.from(accept(req)), frame(2, Buffer.from('m'), { mask: true })]));
    case '/fragment':
      return socket.write(Buffer.concat([Buffer.from(accept(req)), frame(2, Buffer.from('f'), { fin: false })]));
    default:
      socket.destroy();
  }
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`PORT ${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), 120000).unref();
