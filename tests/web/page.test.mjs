// The web page in headless chromium: the mode menu in the text panel, the canvas with the
// system's own pixels, the keys, and the end of the program.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";

import { openPage, pageSuite, readScreen, renderTool } from "./harness.mjs";

const MENU =
  "\n" +
  "╔═Select Video Mode:═════╗\n" +
  "║ [ 1 ] ... 320x200x32K  ║\n" +
  "║ [ 2 ] ... 640x480x32K  ║\n" +
  "║ [ 3 ] ... 800x600x32K  ║\n" +
  "╚════════════════════════╝\n\n>";
const ended = (code) => `Program ended (exit code ${code}).`;
const WAIT = { timeout: 20000 };
const TEST = { timeout: 60000 };

const suite = pageSuite();
const { withPage } = suite;

const consoleText = (page) => page.textContent("#console");

function waitForConsole(page, text) {
  return page.waitForFunction(
    (expected) => document.getElementById("console").textContent === expected,
    text,
    WAIT,
  );
}

// Graphics start-up failed saying `failure`: the page waits for a key (a modifier alone is
// none), and the key ends the program with 1.
async function aKeyEndsTheFailedStart(page, failure) {
  await waitForConsole(page, failure);
  await page.keyboard.press("Shift");
  await page.keyboard.press("k");
  await waitForConsole(page, failure + "\n" + ended(1));
}

function waitForPresented(page, sweeps) {
  return page.waitForFunction((least) => window.ca32k.presentedSweeps >= least, sweeps, WAIT);
}

async function canvasShown(page) {
  return page.evaluate(() => ({
    canvas: !document.getElementById("screen").hidden,
    panel: !document.getElementById("console").hidden,
  }));
}

function pixel(screen, x, y) {
  const i = (y * screen.width + x) * 4;
  return screen.rgba.readUInt32BE(i);
}

// The first pixel that differs from one of its mirror images, or null.
function asymmetry(screen) {
  const { width, height } = screen;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const here = pixel(screen, x, y);
      if (here !== pixel(screen, width - 1 - x, y) || here !== pixel(screen, x, height - 1 - y)) {
        return { x, y };
      }
    }
  }
  return null;
}

function litFraction(screen) {
  let lit = 0;
  for (let i = 0; i < screen.rgba.length; i += 4) {
    if (screen.rgba[i] || screen.rgba[i + 1] || screen.rgba[i + 2]) ++lit;
  }
  return lit / (screen.width * screen.height);
}

// Keys pressed one by one; a character that the US layout has no key for as the browser
// reports it from another layout, with no code.
async function typeAnswer(page, keys) {
  for (const key of keys) {
    if (/^[^\x00-\x7f]+$/u.test(key)) {
      await pressAtOnce(page, 1, { code: "", key });
    } else {
      await page.keyboard.press(key);
    }
  }
}

// What a terminal shows of these keys typed: each character as it is typed, Enter as a line
// end, Backspace erasing a character of the line being typed.
function echoOf(keys) {
  let shown = "";
  let line = [];
  for (const key of keys) {
    if (key === "Enter") {
      shown += line.join("") + "\n";
      line = [];
    } else if (key === "Backspace") {
      line.pop();
    } else {
      line.push(key === "Space" ? " " : key === "Tab" ? "\t" : key);
    }
  }
  return shown + line.join("");
}

// Synthetic key presses, all in one JavaScript task.
function pressAtOnce(page, count, init) {
  return page.evaluate(
    ({ count, init }) => {
      for (let i = 0; i < count; ++i) {
        window.dispatchEvent(new KeyboardEvent("keydown", init));
      }
    },
    { count, init },
  );
}

describe("the mode menu", () => {
  test("appears exactly; 1 and Enter show a 320x200 canvas, four-fold symmetric and not dark", TEST, () =>
    withPage(undefined, async (page) => {
      await waitForConsole(page, MENU);
      await typeAnswer(page, ["1", "Enter"]);
      await waitForPresented(page, 30); // past the first, mostly dark generations
      assert.deepEqual(await canvasShown(page), { canvas: true, panel: false });
      const screen = await readScreen(page);
      assert.deepEqual([screen.width, screen.height], [320, 200]);
      assert.equal(asymmetry(screen), null);
      assert.ok(litFraction(screen) > 0.3, `only ${litFraction(screen)} of the pixels are lit`);
    }));

  // Keys as typed on the page, read as standard input would be: blanks and empty lines
  // skipped, the rest of the line after the number never read, Backspace editing the line.
  const answers = [
    { keys: ["2", "x", "Enter"], size: [640, 480] },
    { keys: ["Space", "Space", "3", "Enter"], size: [800, 600] },
    { keys: ["Enter", "Enter", "2", "Enter"], size: [640, 480] },
    { keys: ["6", "5", "5", "3", "7", "Enter"], size: [320, 200] },
    { keys: ["4", "Backspace", "1", "Enter"], size: [320, 200] },
    { keys: ["4", "Enter"], exit: 255 },
    { keys: ["0", "Enter"], exit: 255 },
    { keys: ["-", "1", "Enter"], exit: 255 },
    { keys: ["x", "1", "Enter"], exit: 255 },
  ];
  for (const { keys, size, exit } of answers) {
    const typed = keys.join(" ");
    test(`answer ${typed} ${size ? `gives ${size.join("x")}` : `ends with ${exit}`}`, TEST, () =>
      withPage(undefined, async (page) => {
        await waitForConsole(page, MENU);
        await typeAnswer(page, keys);
        if (size) {
          await waitForPresented(page, 1);
          const screen = await readScreen(page);
          assert.deepEqual([screen.width, screen.height], size);
        } else {
          await waitForConsole(page, MENU + echoOf(keys) + ended(exit));
          assert.deepEqual(await canvasShown(page), { canvas: false, panel: true });
        }
      }));
  }

  test("echoes what is typed, and Backspace erases it up to the line's start", TEST, () =>
    withPage(undefined, async (page) => {
      await waitForConsole(page, MENU);
      const steps = [
        [["4", "2"], MENU + "42"],
        [["Backspace"], MENU + "4"],
        [["Backspace", "Backspace", "Backspace"], MENU], // the prompt stays
        [["Tab", "é", "😀"], MENU + "\té😀"],
        [["Backspace"], MENU + "\té"],
        [["Backspace", "Backspace", "Enter"], MENU + "\n"],
        [["Backspace", "Space", "3"], MENU + "\n 3"], // the line entered stays
      ];
      for (const [keys, shown] of steps) {
        await typeAnswer(page, keys);
        await waitForConsole(page, shown);
      }
      await typeAnswer(page, ["Enter"]);
      await waitForPresented(page, 1);
      const screen = await readScreen(page);
      assert.deepEqual([screen.width, screen.height], [800, 600]);
    }));

  // The line holds 4095 characters, as a terminal's; the rest are dropped, never echoed, and
  // Enter still ends the line.
  test("200,000 key presses in one task: the line takes what fits, Enter still ends it", TEST, () =>
    withPage(undefined, async (page) => {
      await waitForConsole(page, MENU);
      await pressAtOnce(page, 200000, { code: "Digit1", key: "1" });
      await waitForConsole(page, MENU + "1".repeat(4095));
      await page.keyboard.press("Enter");
      await waitForConsole(page, MENU + "1".repeat(4095) + "\n" + ended(255));
    }));
});

describe("the command line from the URL", () => {
  for (const args of ["/V0", "/V4", "/v-5 /V1"]) {
    test(`?args=${args} ends with 255 at once`, TEST, () =>
      withPage(args, async (page) => {
        await waitForConsole(page, ended(255));
      }));
  }

  // The query written out (a "+" is a space), for command lines too long to escape.
  const refused = [
    { name: "440,000 one-letter arguments", query: "a+".repeat(440000), count: 440000 },
    { name: "4,097 arguments", query: "/V1+" + "a+".repeat(4096), count: 4097 },
    { name: "one argument of 65,537 characters", query: "/V1" + "a".repeat(65534), length: 65537 },
  ];
  for (const { name, query, count, length } of refused) {
    test(`?args= of ${name} is refused with a message, the program not started`, TEST, async () => {
      const page = await openPage(suite.browser, suite.server.url + "?args=" + query);
      try {
        const reason =
          count !== undefined
            ? `has ${count} arguments, more than 4096`
            : `is ${length} characters long, more than 65536`;
        const message = `ca32k: ?args= ${reason}; the program was not started.`;
        await waitForConsole(page, message);
        await page.keyboard.press("k");
        await page.keyboard.press("Escape");
        assert.equal(await consoleText(page), message);
        assert.deepEqual(await canvasShown(page), { canvas: false, panel: true });
        assert.deepEqual(page.pageErrors.map(String), []);
      } finally {
        await page.close();
      }
    });
  }

  test("?args= of 4,096 arguments and 65,536 characters runs, its /V1 /R7 taken", TEST, () => {
    const args = ["/V1", "/R7", ...Array(4093).fill("a"), "b".repeat(57342)];
    assert.equal(args.length, 4096);
    assert.equal(args.join(" ").length, 65536);
    return withPage(args.join(" "), async (page) => {
      await waitForPresented(page, 1);
      const screen = await readScreen(page);
      assert.deepEqual(screen.rgba, renderedScreen(["--mode", "1", "--seed", "7"], screen.sweeps));
    });
  });
});

describe("keys on the canvas", () => {
  test("g makes every pixel grey", TEST, () =>
    withPage("/V1", async (page) => {
      await waitForPresented(page, 1);
      const colour = await readScreen(page);
      assert.ok(!allGrey(colour), "the colour pattern is already grey");
      await page.keyboard.press("g");
      await waitForGrey(page, WAIT);
      // The first generations of a new pattern are mostly dark; at the pace they are shown.
      const first = await readScreen(page);
      await waitForPresented(page, first.sweeps + 30);
      const grey = await readScreen(page);
      assert.ok(allGrey(grey) && litFraction(grey) > 0.3);
      assert.equal(asymmetry(grey), null);
    }));

  test("Esc ends the program: the canvas goes and the panel says so", TEST, () =>
    withPage("/V1", async (page) => {
      await waitForPresented(page, 1);
      await page.keyboard.press("Escape");
      await waitForConsole(page, ended(0));
      assert.deepEqual(await canvasShown(page), { canvas: false, panel: true });
    }));

  // The keyboard buffer takes 15 and drops the rest, as the PC's does.
  test("200,000 key presses in one task, and one with a 2 MB key value, leave it running", TEST, () =>
    withPage("/V1", async (page) => {
      await waitForPresented(page, 1);
      await pressAtOnce(page, 200000, { code: "KeyX", key: "x" });
      await pressAtOnce(page, 1, { code: "KeyX", key: "x".repeat(2 << 20) });
      const { sweeps } = await page.evaluate(() => window.ca32k);
      await waitForPresented(page, sweeps + 30);
      await page.keyboard.press("Escape");
      await waitForConsole(page, ended(0));
    }));

  test("F11 and F12 stay the browser's; other keys are the program's", TEST, () =>
    withPage("/V1", async (page) => {
      await waitForPresented(page, 1);
      await page.evaluate(() => {
        window.seen = [];
        window.addEventListener("keydown", (e) => window.seen.push([e.code, e.defaultPrevented]));
      });
      for (const key of ["F12", "F11", "x", "ArrowLeft", "F1"]) {
        await page.keyboard.press(key);
      }
      await page.waitForFunction(() => window.seen.length === 5, null, WAIT);
      assert.deepEqual(await page.evaluate(() => window.seen), [
        ["F12", false],
        ["F11", false],
        ["KeyX", true],
        ["ArrowLeft", true],
        ["F1", true],
      ]);
    }));
});

function allGrey(screen) {
  for (let i = 0; i < screen.rgba.length; i += 4) {
    if (screen.rgba[i] !== screen.rgba[i + 1] || screen.rgba[i] !== screen.rgba[i + 2]) {
      return false;
    }
  }
  return true;
}

describe("the canvas shows the system's own pixels", () => {
  const runs = [
    { args: "/V1 /R7", render: ["--mode", "1", "--seed", "7"] },
    { args: "/V2 /R5 /W0.5 /G", render: ["--mode", "2", "--seed", "5", "--window", "0.5", "--gray"] },
  ];
  for (const { args, render } of runs) {
    test(`?args=${args} equals ca32k-render ${render.join(" ")} after the same sweeps`, TEST, () =>
      withPage(args, async (page) => {
        await waitForPresented(page, 20);
        const screen = await readScreen(page);
        assert.deepEqual(renderedScreen(render, screen.sweeps), screen.rgba);
      }));
  }
});

// The 8-bit value of each of a channel's 32 levels: the widening, and at ?brightness=3.
const EXACT_LEVELS = Array.from({ length: 32 }, (_, v) => (v << 3) | (v >> 2));
const LEVELS_AT_3 = [
  0, 23, 43, 61, 79, 93, 106, 118, 130, 140, 150, 158, 167, 175, 181, 188, 195, 200, 205, 210, 216,
  220, 224, 228, 233, 236, 240, 243, 246, 249, 252, 255,
];

// ca32k-render's screen after that many sweeps, as the canvas's RGBA bytes should hold it (each
// channel at `levels`).
function renderedScreen(render, sweeps, levels = EXACT_LEVELS) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "ca32k-web-"));
  try {
    const raw = path.join(dir, "screen.raw");
    const result = spawnSync(renderTool, [...render, "--generations", String(sweeps), "--raw", raw]);
    assert.equal(result.status, 0, String(result.stderr));
    return widen(fs.readFileSync(raw), levels);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// 16-bit little-endian colour values as opaque RGBA bytes, each 5-bit channel at its level.
function widen(raw, levels) {
  const rgba = Buffer.alloc((raw.length / 2) * 4);
  const channel = (v) => levels[v];
  for (let i = 0; i < raw.length / 2; ++i) {
    const value = raw.readUInt16LE(i * 2);
    rgba[i * 4] = channel((value >> 10) & 31);
    rgba[i * 4 + 1] = channel((value >> 5) & 31);
    rgba[i * 4 + 2] = channel(value & 31);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

function waitForGrey(page, options) {
  return page.waitForFunction(
    () => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] !== data[i + 1] || data[i] !== data[i + 2]) return false;
      }
      return true;
    },
    null,
    options,
  );
}

describe("the pace from ?rate=", () => {
  // One generation in ten seconds: each key acts during the wait, at once.
  test("?rate=0.1: g turns the canvas grey and Esc ends the program at once", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        await waitForPresented(page, 1);
        await page.keyboard.press("g");
        await waitForGrey(page, { timeout: 5000 });
        assert.equal(await page.evaluate(() => window.ca32k.presentedSweeps), 2);
        await page.keyboard.press("Escape");
        await page.waitForFunction(
          (text) => document.getElementById("console").textContent === text,
          ended(0),
          { timeout: 5000 },
        );
      },
      { rate: "0.1" },
    ));

  test("?rate=5 sweeps five generations a second, each presented", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        await waitForPresented(page, 1);
        const first = await page.evaluate(() => ({ sweeps: window.ca32k.sweeps, ms: performance.now() }));
        await waitForPresented(page, first.sweeps + 5);
        const last = await page.evaluate(() => ({
          sweeps: window.ca32k.sweeps,
          presented: window.ca32k.presentedSweeps,
          ms: performance.now(),
        }));
        assert.equal(last.presented, last.sweeps, "the canvas shows the latest generation");
        // Five releases a fifth of a second apart, less a sweep: never sooner, on any machine.
        assert.ok(last.ms - first.ms >= 700, `${last.ms - first.ms} ms for five generations`);
      },
      { rate: "5" },
    ));

  // At a pace below the display's refresh every generation gets a picture of its own, also when
  // the page's timers fire late now and then, as on a busy machine: a sweep due before the
  // last generation was presented waits for the refresh that presents it. Headless chromium's
  // frames come at a steady 60 Hz, twice the pace; the page's own count of them is reported.
  const lateTimers = () => {
    let seed = 1;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const onTime = window.setTimeout;
    window.setTimeout = (call, ms = 0, ...rest) =>
      onTime(call, ms + (random() < 0.5 ? 0 : 20 + 12 * random()), ...rest);
  };
  for (const [timers, beforeLoad] of [
    ["on time", undefined],
    ["now on time, now 20 to 32 ms late", lateTimers],
  ]) {
    test(`?rate=30, timers ${timers}: each generation run is presented, once`, TEST, () =>
      withPage(
        "/V1",
        async (page) => {
          await waitForPresented(page, 1);
          const sample = () =>
            page.evaluate(() => ({
              sweeps: window.ca32k.sweeps,
              presents: window.ca32k.presents,
              presentedSweeps: window.ca32k.presentedSweeps,
              frames: window.framesCounted,
            }));
          await page.evaluate(() => {
            window.framesCounted = 0;
            const count = () => {
              ++window.framesCounted;
              requestAnimationFrame(count);
            };
            requestAnimationFrame(count);
          });
          const first = await sample();
          await waitForPresented(page, first.sweeps + 90); // three seconds at the pace
          const last = await sample();
          const run = last.sweeps - first.sweeps;
          const shown = last.presents - first.presents;
          const figures = `${run} run, ${shown} presented, in ${last.frames - first.frames} frames`;
          assert.ok(shown >= 0.95 * run, figures);
          assert.ok(shown <= last.presentedSweeps - first.presentedSweeps, `one twice: ${figures}`);
        },
        { rate: "30", beforeLoad },
      ));
  }

  test("a bad ?rate= is named and graphics start-up fails", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        const failure =
          "ca32k: CA32K_RATE=fast is not a number of generations a second from 0.01 to 1000000, nor max\n" +
          "Graphics error: Graphics error\nPress any key to halt:";
        await aKeyEndsTheFailedStart(page, failure);
      },
      { rate: "fast" },
    ));
});

describe("the brightness from ?brightness=", () => {
  test("?brightness=3: the canvas is ca32k-render's screen with each channel at its level", TEST, () =>
    withPage(
      "/V1 /R7",
      async (page) => {
        await waitForPresented(page, 20);
        const screen = await readScreen(page);
        const render = ["--mode", "1", "--seed", "7"];
        assert.deepEqual(screen.rgba, renderedScreen(render, screen.sweeps, LEVELS_AT_3));
        // F9's link to the screen again shows it as this page does.
        await page.keyboard.press("F9");
        const link = await page.waitForFunction(
          () => document.querySelector("#recipe:not([hidden]) a")?.href,
          null,
          WAIT,
        );
        assert.equal(new URL(await link.jsonValue()).searchParams.get("brightness"), "3");
      },
      { brightness: "3" },
    ));

  test("a bad ?brightness= is named and graphics start-up fails", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        const failure =
          "ca32k: CA32K_BRIGHTNESS=9 is not one of exact or a number from 1 to 4\n" +
          "Graphics error: Graphics error\nPress any key to halt:";
        await aKeyEndsTheFailedStart(page, failure);
      },
      { brightness: "9" },
    ));
});

describe("the page's own states", () => {
  test("a hidden page is not presented on, while the automaton goes on", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        await waitForPresented(page, 1);
        const hidden = await page.evaluate(() => {
          window.testHidden = true;
          return { presented: window.ca32k.presentedSweeps, sweeps: window.ca32k.sweeps };
        });
        await page.waitForFunction(
          (least) => window.ca32k.sweeps >= least,
          hidden.sweeps + 200,
          WAIT,
        );
        assert.equal(await page.evaluate(() => window.ca32k.presentedSweeps), hidden.presented);
        await page.evaluate(() => {
          window.testHidden = false;
        });
        await waitForPresented(page, hidden.sweeps + 200);
      },
      {
        beforeLoad: () => {
          Object.defineProperty(Document.prototype, "visibilityState", {
            get: () => (window.testHidden ? "hidden" : "visible"),
          });
        },
      },
    ));

  test("a graphics start failure is reported, waits for a key and ends with 1", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        await aKeyEndsTheFailedStart(
          page,
          "Graphics error: Graphics hardware not detected\nPress any key to halt:",
        );
      },
      {
        beforeLoad: () => {
          HTMLCanvasElement.prototype.getContext = () => null;
        },
      },
    ));

  // Flat out a sweep takes far less than a refresh; still one picture at most between two.
  test("flat out, the canvas gets at most one picture a display refresh", TEST, () =>
    withPage(
      "/V1",
      async (page) => {
        await page.waitForFunction(() => window.refreshes >= 120, null, WAIT);
        const { presents, doubled, sweeps } = await page.evaluate(() => ({
          presents: window.presents,
          doubled: window.doubled,
          sweeps: window.ca32k.sweeps,
        }));
        assert.equal(doubled, 0, `${doubled} refreshes had two pictures or more`);
        assert.ok(presents >= 30 && sweeps > 10 * presents, `${presents} pictures, ${sweeps} sweeps`);
      },
      {
        rate: "max",
        beforeLoad: () => {
          Object.assign(window, { refreshes: 0, presents: 0, doubled: 0 });
          let presentedAt = -1;
          const count = () => {
            ++window.refreshes;
            requestAnimationFrame(count);
          };
          requestAnimationFrame(count);
          const put = CanvasRenderingContext2D.prototype.putImageData;
          CanvasRenderingContext2D.prototype.putImageData = function (...args) {
            ++window.presents;
            if (presentedAt === window.refreshes) ++window.doubled;
            presentedAt = window.refreshes;
            return put.apply(this, args);
          };
        },
      },
    ));

  test("the counters cannot be written", TEST, () =>
    withPage("/V1", async (page) => {
      await waitForPresented(page, 1);
      const written = await page.evaluate(() => {
        try {
          window.ca32k.presentedSweeps = -1;
        } catch {
          // strict code throws; either way the value must stay
        }
        return window.ca32k.presentedSweeps;
      });
      assert.ok(written >= 1);
    }));
});
