// Prints how many generations a second the page sweeps in each mode, flat out (?rate=max), and
// how near the default pace comes to its 60 a second (figures, not a test).
import { launchBrowser, openPage, startServer } from "./harness.mjs";

const SECONDS = 2;
const server = await startServer();
const browser = await launchBrowser();
try {
  for (const [mode, size] of [[1, "320x200"], [2, "640x480"], [3, "800x600"]]) {
    const page = await openPage(browser, server.url, `/V${mode}`, { rate: "max" });
    await page.waitForFunction(() => window.ca32k.presentedSweeps >= 1, null, { timeout: 20000 });
    const sample = () =>
      page.evaluate(() => ({ sweeps: window.ca32k.sweeps, ms: performance.now() }));
    const first = await sample();
    await page.waitForFunction((end) => performance.now() >= end, first.ms + SECONDS * 1000, {
      timeout: 20000,
    });
    const last = await sample();
    const rate = ((last.sweeps - first.sweeps) * 1000) / (last.ms - first.ms);
    console.log(`web page, ${size}: ${rate.toFixed(0)} generations per second`);
    await page.close();
  }
  const paced = await openPage(browser, server.url, "/V2");
  await paced.waitForFunction(() => window.ca32k.presentedSweeps >= 1, null, { timeout: 20000 });
  const sample = () => paced.evaluate(() => ({ sweeps: window.ca32k.sweeps, ms: performance.now() }));
  const first = await sample();
  await paced.waitForFunction((end) => performance.now() >= end, first.ms + SECONDS * 1000, {
    timeout: 20000,
  });
  const last = await sample();
  const rate = ((last.sweeps - first.sweeps) * 1000) / (last.ms - first.ms);
  console.log(`web page, 640x480 at the default pace: ${rate.toFixed(1)} generations per second`);
  await paced.close();
} finally {
  await browser.close();
  await server.close();
}
