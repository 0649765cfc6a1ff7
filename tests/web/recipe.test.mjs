// F9 on the page in headless chromium: the mode chosen in the menu, the command line's quirks
// (/W1.5 acts as 0.9, /R-3 is 65533, /G), keys typed (G, a key named only in hex, F1), Pause,
// then F9. The page shows ca32k-render's command, which, run through the shell, writes a PNG
// equal to the canvas; and a link to itself that types the same keys and holds at the same
// generation, showing the same canvas. The end of the program shows the link of the last screen.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { pageSuite, readPng, readScreen, renderTool } from "./harness.mjs";

const WAIT = { timeout: 20000 };
const TEST = { timeout: 90000 };

const suite = pageSuite();

const recipeOf = (page) =>
  page.evaluate(() => {
    const box = document.getElementById("recipe");
    return {
      shown: !box.hidden,
      text: box.textContent,
      link: box.querySelector("a")?.href ?? null,
      command: box.querySelector("code")?.textContent ?? null,
    };
  });

// Presses the key, then waits until a few more generations have been presented.
async function pressAndLetItRun(page, key) {
  const sweeps = await page.evaluate(() => window.ca32k.presentedSweeps);
  await page.keyboard.press(key);
  await page.waitForFunction((least) => window.ca32k.presentedSweeps >= least, sweeps + 3, WAIT);
}

// The command run through the shell, ca32k-render first on PATH: the PNG it writes.
function recreated(command) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "ca32k-web-recipe-"));
  try {
    const result = spawnSync("/bin/sh", ["-c", command], {
      cwd: dir,
      env: { ...process.env, PATH: path.dirname(renderTool) + path.delimiter + process.env.PATH },
    });
    assert.equal(result.status, 0, String(result.stderr));
    return readPng(path.join(dir, command.split(" ").at(-1)));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function sameAsCanvas(png, screen) {
  assert.deepEqual([png.width, png.height], [screen.width, screen.height]);
  let differing = 0;
  for (let i = 0; i < png.width * png.height; ++i) {
    for (let channel = 0; channel < 3; ++channel) {
      differing += png.rgb[i * 3 + channel] !== screen.rgba[i * 4 + channel] ? 1 : 0;
    }
  }
  assert.equal(differing, 0, "channels of the canvas unlike the command's PNG");
}

test("F9 gives the command and the link that make the canvas again", TEST, async () => {
  const page = await suite.open("/W1.5 /R-3 /G", { rate: "30" });
  const again = await suite.browser.newPage({ viewport: { width: 1280, height: 720 } });
  const againErrors = [];
  again.on("pageerror", (error) => againErrors.push(error));
  try {
    await page.waitForFunction(() => document.getElementById("console").textContent.endsWith(">"));
    await page.keyboard.press("2");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.ca32k.presentedSweeps >= 2, null, WAIT);
    await pressAndLetItRun(page, "g");
    await pressAndLetItRun(page, "Shift+Digit1"); // '!' at the US position: 0x0221
    await pressAndLetItRun(page, "F1");
    await page.keyboard.press("Pause");
    await page.waitForFunction(() => window.ca32k.held, null, WAIT);
    await page.waitForFunction(() => window.ca32k.presentedSweeps === window.ca32k.sweeps);
    const screen = await readScreen(page);

    await page.keyboard.press("F9");
    const recipe = await recipeOf(page);
    assert.equal(recipe.shown, true);
    const generation = screen.sweeps;
    assert.match(
      recipe.command,
      new RegExp(
        "^ca32k-render --mode 2 --seed 65533 --window 0.9 --gray --keys \\d+:g,\\d+:0x0221,\\d+:f1 " +
          `--generations ${generation} --png ca32k-generation-${generation}.png$`,
      ),
    );
    sameAsCanvas(recreated(recipe.command), screen);

    const link = new URL(recipe.link);
    assert.equal(link.searchParams.get("args"), "/V2 /R65533 /W0.9 /G");
    assert.equal(link.searchParams.get("generations"), String(generation));
    assert.equal(link.searchParams.get("rate"), "30");
    assert.equal(link.searchParams.get("keys"), recipe.command.split(" ")[9]);
    await again.goto(recipe.link);
    await again.waitForFunction(
      (at) => window.ca32k.held && window.ca32k.presentedSweeps === at,
      generation,
      WAIT,
    );
    assert.equal(await again.title(), "ca32k · paused");
    assert.deepEqual((await readScreen(again)).rgba, screen.rgba, "the link's canvas");
    await again.keyboard.press("Pause");
    await again.waitForFunction((at) => window.ca32k.sweeps > at, generation, WAIT);

    await page.keyboard.press("F9");
    assert.equal((await recipeOf(page)).shown, false, "F9 again hides it");
    await page.keyboard.press("Pause");
    await page.keyboard.press("Escape");
    await page.waitForFunction(
      () => document.getElementById("console").textContent === "Program ended (exit code 0).",
      null,
      WAIT,
    );
    const last = await recipeOf(page);
    assert.equal(last.shown, true, "the end shows the last screen's");
    assert.ok(Number(new URL(last.link).searchParams.get("generations")) >= generation);
    assert.deepEqual([...page.pageErrors, ...againErrors].map(String), []);
  } finally {
    await again.close();
    await page.close();
  }
});

test("?generations=0 holds the first pattern; a bad ?keys= or ?generations= is named", TEST, async () => {
  const first = await suite.open("/V1 /R7", { rate: "30" });
  try {
    await first.goto(first.url() + "&generations=0");
    await first.waitForFunction(() => window.ca32k.held, null, WAIT);
    const screen = await readScreen(first);
    assert.equal(screen.sweeps, 0);
    await first.keyboard.press("F9");
    const recipe = await recipeOf(first);
    assert.match(recipe.command, / --generations 0 --png /);
    sameAsCanvas(recreated(recipe.command), screen);
  } finally {
    await first.close();
  }
  const long = Array.from({ length: 14000 }, (_, i) => `${1000000 + i}:x`).join(",");
  for (const [query, line] of [
    ["keys=5:nokey", "ca32k: ?keys=: bad key entry '5:nokey'"],
    [`keys=${long}`, `ca32k: ?keys= is ${long.length} characters long, more than 131071`],
    ["generations=-1", "ca32k: ?generations=-1 is not a whole number of 0 or more"],
  ]) {
    const page = await suite.open("/V1");
    try {
      await page.goto(page.url() + "&" + query);
      await page.waitForFunction(
        () => document.getElementById("console").textContent.endsWith("Program ended (exit code 2)."),
        null,
        WAIT,
      );
      assert.ok((await page.textContent("#console")).startsWith(line), await page.textContent("#console"));
    } finally {
      await page.close();
    }
  }
});
