// The page's half of the browser device and the web console, run before the program starts.
// The page (index.html) has a text panel #console and a canvas #screen.

// The command line comes from the URL: ?args=/V2 /R5 splits on spaces into main's arguments.
// ?rate= is the pace, as CA32K_RATE is for the desktop program, and ?brightness= the canvas's
// brightness, as CA32K_BRIGHTNESS. ?keys= (N:KEY,... as ca32k-render's --keys) and
// ?generations= are read by the program: the keys are typed as the run reaches them, and the run
// is held at that generation, as Pause holds it.
const ca32kQuery = new URLSearchParams(window.location.search);
// A command line longer than this, or with more arguments, is refused and the program is not
// started: main's arguments go on the program's stack, which a long one would overrun.
const ca32kMostArgumentCharacters = 65536;
const ca32kMostArguments = 4096;
const ca32kRefusal = (() => {
  const text = ca32kQuery.get("args") || "";
  const args = text.split(" ").filter((argument) => argument !== "");
  if (args.length > ca32kMostArguments) {
    return `?args= has ${args.length} arguments, more than ${ca32kMostArguments}`;
  }
  if (text.length > ca32kMostArgumentCharacters) {
    return `?args= is ${text.length} characters long, more than ${ca32kMostArgumentCharacters}`;
  }
  Module["arguments"] = args;
  return null;
})();
if (ca32kRefusal !== null) {
  Module["noInitialRun"] = true;
  document.getElementById("console").textContent =
    "ca32k: " + ca32kRefusal + "; the program was not started.";
}
// Lines on standard error (a bad ?rate= or ?brightness=) show in the panel too.
Module["printErr"] = (text) => {
  console.error(text);
  ca32kPage.write(text + "\n");
};
Module["preRun"] = [
  () => {
    if (ca32kQuery.has("rate")) ENV["CA32K_RATE"] = ca32kQuery.get("rate");
    if (ca32kQuery.has("brightness")) ENV["CA32K_BRIGHTNESS"] = ca32kQuery.get("brightness");
  },
];

var ca32kPage = (() => {
  const panel = document.getElementById("console");
  const canvas = document.getElementById("screen");
  const recipe = document.getElementById("recipe");
  let context = null;
  let imageData = null;
  let presentedSweeps = 0;
  let presents = 0;
  let sweeps = 0;
  let held = false; // Pause holds the program
  const title = document.title;
  let running = false; // from the program's start to its end: only then do keys reach it
  let inputWaiter = null;

  // Read-only counters of the run in graphics mode: presentedSweeps, the sweeps completed when
  // the canvas was last presented (the canvas shows the screen after that many sweeps),
  // presents, the pictures the canvas has had, and sweeps, those completed when the page last
  // had its turn; and held, whether Pause holds it.
  Object.defineProperty(window, "ca32k", {
    value: Object.freeze({
      get presentedSweeps() {
        return presentedSweeps;
      },
      get presents() {
        return presents;
      },
      get sweeps() {
        return sweeps;
      },
      get held() {
        return held;
      },
    }),
  });

  // Whole-number scaling that fits the window, counted in device pixels.
  function fitCanvas() {
    if (canvas.hidden) return;
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(
      1,
      Math.floor(
        Math.min(
          (window.innerWidth * ratio) / canvas.width,
          (window.innerHeight * ratio) / canvas.height,
        ),
      ),
    );
    canvas.style.width = (canvas.width * scale) / ratio + "px";
    canvas.style.height = (canvas.height * scale) / ratio + "px";
  }
  window.addEventListener("resize", fitCanvas);

  // A message to ourselves comes back as soon as the page has handled what waits, without the
  // delay browsers add to chained timers or the stop they put to animation frames in hidden tabs.
  const channel = new MessageChannel();
  const soonCalls = [];
  channel.port1.onmessage = () => soonCalls.shift()();
  function soon(call) {
    soonCalls.push(call);
    channel.port2.postMessage(0);
  }

  const pressFlags = (event) =>
    (event.shiftKey ? 1 : 0) |
    (event.ctrlKey ? 2 : 0) |
    (event.altKey ? 4 : 0) |
    (event.getModifierState("NumLock") ? 8 : 0) |
    (event.getModifierState("AltGraph") ? 16 : 0) |
    (event.repeat ? 32 : 0);

  // No key's code or key value is anywhere near this long; a press with a longer one is none.
  const mostKeyText = 64;

  // The press goes into the program straight away (it waits at a key poll or for input
  // meanwhile), its two texts on the program's stack for the call only. (ccall would leave
  // them there until the program goes on: many presses in one task would overrun the stack.)
  function deliverKey(event) {
    if (event.code.length > mostKeyText || event.key.length > mostKeyText) return;
    const stack = stackSave();
    try {
      const code = allocateUTF8OnStack(event.code);
      const key = allocateUTF8OnStack(event.key);
      _ca32k_web_key(code, key, pressFlags(event));
    } finally {
      stackRestore(stack);
    }
  }

  window.addEventListener("keydown", (event) => {
    if (event.code === "F11" || event.code === "F12") return; // the browser's own
    if (!running) return;
    event.preventDefault();
    deliverKey(event);
    if (inputWaiter) {
      const wake = inputWaiter;
      inputWaiter = null;
      panel.classList.remove("waiting");
      wake();
    }
  });

  Module["onRuntimeInitialized"] = () => {
    running = ca32kRefusal === null;
  };

  // While the canvas shows, the program is offered each display refresh to present at (it
  // waits at a key poll whenever the page runs): at most one picture a refresh, drawn just
  // before the browser paints, and none while the page is hidden (browsers then hold back
  // animation frames). A wait for the refresh ends once the browser has drawn it.
  let refreshRequest = 0;
  let refreshWaiter = null;
  function refresh(time) {
    if (ABORT) return; // the program failed: nothing of it runs any more
    refreshRequest = requestAnimationFrame(refresh);
    measureRefresh(time);
    _ca32k_web_refresh();
    if (refreshWaiter) {
      soon(refreshWaiter);
      refreshWaiter = null;
    }
  }

  // The display's refresh interval: the median of the last few between two animation frames
  // (a frame the browser skipped, busy, makes one of them long), a 60 Hz display's until then.
  const intervalsKept = 15;
  const intervals = [];
  let lastRefreshTime = null;
  let refreshInterval = 1000 / 60;
  function measureRefresh(time) {
    if (lastRefreshTime !== null) {
      if (intervals.length === intervalsKept) intervals.shift();
      intervals.push(time - lastRefreshTime);
      const sorted = [...intervals].sort((a, b) => a - b);
      refreshInterval = sorted[sorted.length >> 1];
    }
    lastRefreshTime = time;
  }

  return {
    write(text) {
      panel.textContent += text;
    },
    // Takes the panel's last character (one code point) away, as Backspace does on a terminal.
    eraseLastCharacter() {
      const characters = Array.from(panel.textContent);
      characters.pop();
      panel.textContent = characters.join("");
    },
    showScreen(width, height) {
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext("2d", { alpha: false });
      if (!context) return false;
      imageData = null;
      panel.textContent = "";
      panel.hidden = true;
      canvas.hidden = false;
      fitCanvas();
      lastRefreshTime = null;
      intervals.length = 0;
      refreshRequest = requestAnimationFrame(refresh);
      return true;
    },
    showConsole() {
      cancelAnimationFrame(refreshRequest);
      canvas.hidden = true;
      context = null;
      imageData = null;
      panel.hidden = false;
    },
    present(address, width, height, sweeps) {
      if (!imageData) {
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, address, width * height * 4);
        imageData = new ImageData(bytes, width, height);
      }
      context.putImageData(imageData, 0, 0);
      presentedSweeps = sweeps;
      ++presents;
    },
    hidden() {
      return document.visibilityState === "hidden";
    },
    // The picture stays as it is; the page's title tells.
    showHeld(on) {
      held = on;
      document.title = on ? title + " · paused" : title;
    },
    recordSweeps(count) {
      sweeps = count;
    },
    // A parameter of the address, in the program's memory (the program frees it), or 0.
    query(name) {
      const value = ca32kQuery.get(name);
      return value === null ? 0 : allocateUTF8(value);
    },
    // What makes the screen after `generation` sweeps again: this page with the command line,
    // the keys and the generation to hold at in its address (the pace and brightness kept), and
    // ca32k-render's command; or why it cannot be made.
    showRecipe(generation, args, keys, command, whyNot) {
      recipe.replaceChildren();
      if (whyNot !== "") {
        recipe.append(`Generation ${generation} cannot be recreated: ${whyNot}.`);
      } else {
        const params = new URLSearchParams();
        params.set("args", args);
        if (keys !== "") params.set("keys", keys);
        params.set("generations", String(generation));
        if (ca32kQuery.has("rate")) params.set("rate", ca32kQuery.get("rate"));
        if (ca32kQuery.has("brightness")) params.set("brightness", ca32kQuery.get("brightness"));
        const link = document.createElement("a");
        link.href = "?" + params.toString().replaceAll("+", "%20");
        link.textContent = `Generation ${generation} again`;
        const code = document.createElement("code");
        code.textContent = command;
        recipe.append(link, " on this page, or on the command line: ", code);
      }
      recipe.hidden = false;
    },
    hideRecipe() {
      recipe.hidden = true;
    },
    recipeShown() {
      return !recipe.hidden;
    },
    refreshInterval() {
      return refreshInterval;
    },
    yieldToPage() {
      return new Promise(soon);
    },
    nextInput() {
      panel.classList.add("waiting");
      return new Promise((wake) => {
        inputWaiter = wake;
      });
    },
    // The pace's sleep: a key press ends it early, and so does the next display refresh, once
    // drawn, when `orRefresh`.
    nextInputWithin(milliseconds, orRefresh) {
      return new Promise((wake) => {
        let over = false;
        const end = () => {
          if (over) return;
          over = true;
          clearTimeout(timer);
          if (inputWaiter === end) inputWaiter = null;
          if (refreshWaiter === end) refreshWaiter = null;
          wake();
        };
        const timer = setTimeout(end, milliseconds);
        inputWaiter = end;
        if (orRefresh) refreshWaiter = end;
      });
    },
    never() {
      return new Promise(() => {});
    },
    showEnd(code) {
      running = false;
      cancelAnimationFrame(refreshRequest);
      panel.classList.remove("waiting");
      const text = panel.textContent;
      const separator = text === "" || text.endsWith("\n") ? "" : "\n";
      panel.textContent = text + separator + "Program ended (exit code " + code + ").";
    },
  };
})();
