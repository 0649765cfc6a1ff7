// Pause on the page in headless chromium: the program is held (no sweep runs, the page's title
// says "paused", the page stays responsive), Esc typed meanwhile is discarded, and Pause again
// lets it go on.
import assert from "node:assert/strict";
import { test } from "node:test";

import { pageSuite } from "./harness.mjs";

const WAIT = { timeout: 20000 };
const TEST = { timeout: 60000 };

const { withPage } = pageSuite();

const state = (page) =>
  page.evaluate(() => ({
    held: window.ca32k.held,
    sweeps: window.ca32k.sweeps,
    title: document.title,
    console: document.getElementById("console").textContent,
  }));

for (const rate of ["10", "max"]) {
  test(`?rate=${rate}: Pause holds the page until pressed again; Esc meanwhile is discarded`, TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        await page.waitForFunction(() => window.ca32k.presentedSweeps >= 2, null, WAIT);
        await page.keyboard.press("Pause"); // returns: the page takes its events while held
        await page.waitForFunction(() => window.ca32k.held, null, WAIT);
        const held = await state(page);
        assert.equal(held.title, "ca32k · paused");

        await page.keyboard.press("Escape");
        // A frame of the page's own, for the Esc to have been handed over.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
        const still = await state(page);
        assert.equal(still.held, true);
        assert.equal(still.sweeps, held.sweeps, "a sweep ran while held");
        assert.equal(still.console, "", "the Esc typed while held ended the program");

        await page.keyboard.press("Pause");
        await page.waitForFunction(
          (sweeps) => !window.ca32k.held && window.ca32k.sweeps > sweeps,
          held.sweeps,
          WAIT,
        );
        assert.equal(await page.title(), "ca32k");

        await page.keyboard.press("Escape");
        await page.waitForFunction(
          () => document.getElementById("console").textContent === "Program ended (exit code 0).",
          null,
          WAIT,
        );
      },
      { rate },
    ),
  );
}
