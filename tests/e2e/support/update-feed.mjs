// A release feed for the updater's end-to-end stories: a test CA and a certificate for 127.0.0.1, an
// HTTPS server on the loopback interface whose answers each story sets, minisign key pairs and
// signatures made by the real minisign tool, and update packages made with tar.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { join } from 'node:path';

const run = (command, args, options = {}) => execFileSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });

/** A CA of the test's own and a server certificate it issued for the address 127.0.0.1. */
export function makeCertificates(folder) {
  mkdirSync(folder, { recursive: true });
  const file = (name) => join(folder, name);
  run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', file('ca.key'), '-out', file('ca.pem'),
    '-days', '2', '-subj', '/CN=Ruvo Test CA', '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  run('openssl', ['req', '-newkey', 'rsa:2048', '-nodes', '-keyout', file('server.key'), '-out', file('server.csr'),
    '-subj', '/CN=127.0.0.1']);
  writeFileSync(file('server.ext'), 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  run('openssl', ['x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-out', file('server.pem'), '-days', '2', '-extfile', file('server.ext')]);
  return { caFile: file('ca.pem'), key: readFileSync(file('server.key')), cert: readFileSync(file('server.pem')) };
}

/** A minisign key pair without a password; `configured` is the form the app is configured with. */
export function makeKeys(folder, name) {
  const pub = join(folder, `${name}.pub`);
  const secret = join(folder, `${name}.key`);
  run('minisign', ['-G', '-W', '-f', '-p', pub, '-s', secret]);
  const text = readFileSync(pub, 'utf8');
  return { secret, configured: Buffer.from(text).toString('base64') };
}

/** The text of the minisign signature of `file`, with the trusted comment given. */
export function sign(keys, file, trustedComment) {
  run('minisign', ['-S', '-s', keys.secret, '-m', file, '-x', `${file}.minisig`, '-t', trustedComment]);
  return readFileSync(`${file}.minisig`, 'utf8');
}

/** A gzip-compressed tar of the named files (name → content), written as `name` in `folder`. */
export function makePackage(folder, name, files) {
  const staging = join(folder, `${name}.d`);
  mkdirSync(staging, { recursive: true });
  for (const [member, content] of Object.entries(files)) {
    writeFileSync(join(staging, member), content);
    chmodSync(join(staging, member), 0o755);
  }
  const path = join(folder, name);
  run('tar', ['-czf', path, '-C', staging, ...Object.keys(files)]);
  return path;
}

/**
 * The executable of a test release: it writes its version and its arguments to the file named by
 * RUVO_STUB_RECORD, one a line, then to that name with ".process" added the processes it found itself
 * the parent of and its open descriptors (with shell built-ins only: a command it started would be
 * one more), and ends. Padded with a long random comment so that the download takes several chunks.
 */
export function stubExecutable(version, paddingBytes = 0) {
  const padding = paddingBytes > 0 ? `# ${randomText(paddingBytes)}\n` : '';
  return `#!/bin/sh\n${padding}printf '%s\\n' '${version}' "$@" > "$RUVO_STUB_RECORD"\n` +
    'children=; read -r children < /proc/$$/task/$$/children\n' +
    'set -- /proc/$$/fd/*\n' +
    `printf 'children: %s\\nfds: %s\\n' "$children" "$*" > "$RUVO_STUB_RECORD.process"\n`;
}

function randomText(bytes) {
  let text = '';
  while (text.length < bytes) text += Math.random().toString(36).slice(2);
  return text.slice(0, bytes);
}

/** The HTTPS feed: `routes` maps a path to a handler (request, response); every request is logged. */
export class UpdateFeed {
  constructor(certificates) {
    this.routes = new Map();
    this.requests = [];
    const handle = (request, response) => {
      this.requests.push(request.url);
      const route = this.routes.get(request.url);
      if (!route) {
        response.writeHead(404).end();
        return;
      }
      route(request, response);
    };
    this.server = createHttpsServer({ key: certificates.key, cert: certificates.cert }, handle);
    this.plain = createHttpServer(handle);
  }

  async start() {
    const listen = (server) => new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
    this.port = await listen(this.server);
    this.plainPort = await listen(this.plain);
    return this;
  }

  url(path) {
    return `https://127.0.0.1:${this.port}${path}`;
  }

  plainUrl(path) {
    return `http://127.0.0.1:${this.plainPort}${path}`;
  }

  /** Serves JSON at `path`. */
  json(path, value) {
    this.routes.set(path, (request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(value));
    });
  }

  /**
   * Serves `bytes` at `path` in chunks with a pause between them; `truncate` stops short and hangs up;
   * `hold` ({ at, until }) sends nothing past byte `at` until the promise `until` settles.
   */
  file(path, bytes, { chunk = 64 * 1024, pauseMs = 30, truncate = false, hold } = {}) {
    this.routes.set(path, async (request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': String(bytes.length) });
      const end = truncate ? Math.floor(bytes.length / 2) : bytes.length;
      for (let at = 0; at < end; at += chunk) {
        if (hold && at >= hold.at) {
          await hold.until;
          hold = undefined;
        }
        response.write(bytes.subarray(at, Math.min(end, at + chunk)));
        await new Promise((resolve) => setTimeout(resolve, pauseMs));
      }
      if (truncate) response.socket.destroy();
      else response.end();
    });
  }

  /** Answers `path` with a redirect to `location`. */
  redirect(path, location) {
    this.routes.set(path, (request, response) => response.writeHead(302, { Location: location }).end());
  }

  async stop() {
    for (const server of [this.server, this.plain]) {
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    }
  }
}

/** The manifest of one release. */
export function manifest(version, url, signature, notes = '') {
  return {
    version,
    notes,
    pub_date: '2026-11-02T09:30:00Z',
    platforms: { 'linux-x86_64': { url, signature } },
  };
}
