// What the browser tests and the page scripts share: a static server for the built page on
// localhost, Debian's chromium driven by Playwright, and a test file's start-up of the two.
import { chromium } from "playwright-core";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");

// The built page (index.html, ca32k.js, ca32k.wasm), the web build's other programs and the
// native ca32k-render.
export const pageDir = path.resolve(process.env.CA32K_WEB_DIR ?? path.join(repo, "build/web/web"));
export const wasmTestsDir = path.resolve(pageDir, "../wasm-tests");
export const renderTool = path.resolve(
  process.env.CA32K_RENDER ?? path.join(repo, "build/release/ca32k-render"),
);

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
};

// Serves the page's files (or those of another folder, with more files given by their paths),
// and nothing outside them, on a free port of 127.0.0.1.
export async function startServer(dir = pageDir, moreFiles = {}) {
  const files = new Map();
  for (const name of fs.readdirSync(dir)) {
    files.set("/" + name, fs.readFileSync(path.join(dir, name)));
  }
  for (const [name, body] of Object.entries(moreFiles)) {
    files.set(name, Buffer.from(body));
  }
  // Command lines in the URL as long as browsers take them (2 MB), not only the usual 16 KB.
  const server = http.createServer({ maxHeaderSize: 4 << 20 }, (request, response) => {
    const pathname = new URL(request.url, "http://localhost").pathname;
    const name = pathname === "/" ? "/index.html" : pathname;
    const body = files.get(name);
    if (body === undefined) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "content-type": contentTypes[path.extname(name)] ?? "application/octet-stream",
      "cache-control": "no-store",
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

function chromiumOnPath() {
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("chromium was not found on PATH");
}

// Headless chromium with a fresh profile (Playwright makes one for every launch); without the
// sandbox only when running as root, where chromium cannot have one.
export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumOnPath(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// The page with a command line in its URL (?args=...), a pace (&rate=...) and a brightness
// (&brightness=...); errors on the page fail the caller.
export async function openPage(browser, url, args, { beforeLoad, rate, brightness } = {}) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  if (beforeLoad) {
    await page.addInitScript(beforeLoad);
  }
  const params = new URLSearchParams();
  if (args !== undefined) params.set("args", args);
  if (rate !== undefined) params.set("rate", rate);
  if (brightness !== undefined) params.set("brightness", brightness);
  const query = params.size === 0 ? "" : "?" + params.toString().replaceAll("+", "%20");
  await page.goto(url + query);
  page.pageErrors = errors;
  return page;
}

// A test file's server and browser (node:test's before and after start and close them), with
// its pages: `open(args, options)` is openPage's on them, and `withPage(args, run, options)`
// runs `run` on such a page, fails on an error on it, and closes it.
export function pageSuite() {
  const suite = {
    server: undefined,
    browser: undefined,
    open: (args, options) => openPage(suite.browser, suite.server.url, args, options),
    async withPage(args, run, options) {
      const page = await suite.open(args, options);
      try {
        await run(page);
        assert.deepEqual(page.pageErrors.map(String), []);
      } finally {
        await page.close();
      }
    },
  };
  before(async () => {
    suite.server = await startServer();
    suite.browser = await launchBrowser();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}

// The canvas's pixels and the sweep count they show, read in one evaluation.
export function readScreen(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {
      sweeps: window.ca32k.presentedSweeps,
      width: canvas.width,
      height: canvas.height,
      rgba: btoa(binary),
    };
  }).then((screen) => ({ ...screen, rgba: Buffer.from(screen.rgba, "base64") }));
}

// An 8-bit RGB PNG file (not interlaced), as ca32k-render writes one: its size and RGB bytes.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let width = 0;
  let height = 0;
  const compressed = [];
  for (let at = 8; at < data.length; ) {
    const length = data.readUInt32BE(at);
    const type = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) {
        throw new Error(`${file}: not an 8-bit RGB PNG without interlacing`);
      }
    } else if (type === "IDAT") {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    const line = rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? rgb[out + x - 3] : 0;
      const b = y > 0 ? rgb[out - stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[out - stride + x - 3] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[out + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width, height, rgb };
}
