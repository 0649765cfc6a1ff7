// Takes docs/web-screenshot.png: the page in headless chromium, a while into ?args=/V1 /R7.
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launchBrowser, openPage, startServer } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const output = process.argv[2] ?? path.resolve(here, "../../docs/web-screenshot.png");
const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, server.url, "/V1 /R7");
  await page.setViewportSize({ width: 1024, height: 640 });
  await page.waitForFunction(() => window.ca32k.presentedSweeps >= 400, null, { timeout: 60000 });
  await page.screenshot({ path: output });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
  await server.close();
}
