// Prints how many generations a second are swept flat out on each screen, in colour and grey:
// by the native engine (ca32k-render --bench), by the sweep alone in the browser (the web
// build's ca32k_wasm_sweep_speed in a bare page) and by the page (?rate=max), in that order
// for each case, round after round (CA32K_SPEED_ROUNDS, default 1): the median of the rounds'
// figures, and of their pages' shares of the native figure of the same round; then, at the
// default pace (60) and at 30 a second, how many generations a second the page runs and how
// many it shows (on a few pages, as the pace's phase against the display's frames differs from
// page to page). Figures, not a test.
import { spawnSync } from "node:child_process";
import {
  launchBrowser,
  openPage,
  renderTool,
  startServer,
  wasmTestsDir,
} from "./harness.mjs";

const SECONDS = 2;
const PACED_PAGES = 5;
const ROUNDS = Number(process.env.CA32K_SPEED_ROUNDS ?? 1);
const cases = [];
for (const [mode, size, nativeGenerations] of [
  [1, "320x200", 60000],
  [2, "640x480", 15000],
  [3, "800x600", 10000],
]) {
  for (const grey of [false, true]) {
    const figures = { native: [], alone: [], page: [] };
    cases.push({ mode, size, grey, nativeGenerations, figures });
  }
}

function native({ mode, grey, nativeGenerations }) {
  const args = ["--mode", String(mode), "--generations", String(nativeGenerations), "--bench"];
  const result = spawnSync(renderTool, [...args, "--quiet", ...(grey ? ["--gray"] : [])], {
    encoding: "utf8",
  });
  const figure = /([\d.]+) generations a second, /.exec(result.stdout);
  if (result.status !== 0 || !figure) {
    throw new Error(`${renderTool} ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  }
  return Number(figure[1]);
}

async function alone(browser, url, { mode, grey }) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  await page.goto(`${url}?args=${SECONDS}%20${mode}%20${grey ? 1 : 0}`);
  await page.waitForFunction(() => window.done === true, null, { timeout: 60000 });
  await page.close();
  const figure = lines.map((line) => /: ([\d.]+) generations per second/.exec(line)).find((m) => m);
  if (!figure) throw new Error("the sweep alone printed no figure: " + lines.join("\n"));
  return Number(figure[1]);
}

// The sweeps and the pictures presented a second between two samples SECONDS apart, once the
// canvas shows a generation.
async function pageRates(page) {
  await page.waitForFunction(() => window.ca32k.presentedSweeps >= 1, null, { timeout: 20000 });
  const sample = () =>
    page.evaluate(() => ({
      sweeps: window.ca32k.sweeps,
      presents: window.ca32k.presents,
      ms: performance.now(),
    }));
  const first = await sample();
  await page.waitForFunction((end) => performance.now() >= end, first.ms + SECONDS * 1000, {
    timeout: 20000,
  });
  const last = await sample();
  const perSecond = (count) => ((last[count] - first[count]) * 1000) / (last.ms - first.ms);
  return { run: perSecond("sweeps"), shown: perSecond("presents") };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const barePage = `<!doctype html><meta charset="utf-8"><script>
var Module = {
  arguments: new URLSearchParams(location.search).get("args").split(" "),
  print: (line) => console.log(line),
  postRun: [() => { window.done = true; }],
};
</script><script src="ca32k_wasm_sweep_speed.js"></script>`;
const server = await startServer();
const bareServer = await startServer(wasmTestsDir, { "/index.html": barePage });
const browser = await launchBrowser();
try {
  for (let round = 0; round < ROUNDS; ++round) {
    for (const c of cases) {
      c.figures.native.push(native(c));
      c.figures.alone.push(await alone(browser, bareServer.url, c));
      const page = await openPage(browser, server.url, `/V${c.mode}${c.grey ? " /G" : ""}`, {
        rate: "max",
      });
      c.figures.page.push((await pageRates(page)).run);
      await page.close();
    }
  }
  console.log(`generations a second flat out, the median of ${ROUNDS} round(s):`);
  console.log("screen            native   sweep alone in the browser   page   page/native");
  for (const { size, grey, figures } of cases) {
    const [n, a, p] = [median(figures.native), median(figures.alone), median(figures.page)];
    const share = median(figures.page.map((page, round) => page / figures.native[round]));
    const columns = [n.toFixed(0).padStart(8), a.toFixed(0).padStart(27), p.toFixed(0).padStart(6)];
    const screen = `${size} ${grey ? "grey  " : "colour"}`;
    console.log(`${screen}  ${columns.join("  ")}  ${share.toFixed(2).padStart(12)}`);
  }

  for (const rate of [undefined, "30"]) {
    const figures = [];
    for (let i = 0; i < PACED_PAGES; ++i) {
      const paced = await openPage(browser, server.url, "/V2", { rate });
      figures.push(await pageRates(paced));
      await paced.close();
    }
    const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
    const [run, shown] = [mean(figures.map((f) => f.run)), mean(figures.map((f) => f.shown))];
    const least = Math.min(...figures.map((f) => f.shown));
    console.log(
      `web page, 640x480 at ${rate ?? "the default pace"}: ${run.toFixed(1)} generations run ` +
        `a second, ${shown.toFixed(1)} shown (the least of ${PACED_PAGES} pages ${least.toFixed(1)})`,
    );
  }
} finally {
  await browser.close();
  await server.close();
  await bareServer.close();
}
