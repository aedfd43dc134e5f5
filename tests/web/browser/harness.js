// What the browser tests share: skipping without Chromium or the driver (77; a failure in CI),
// checks that print what passed, the program serving a project on a free loopback port, and
// Chromium launched through playwright-core.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const SKIP = 77;
const chromiumPath = process.env.STENDOR_CHROMIUM || "/usr/bin/chromium";

function parseArgs(argv) {
  const args = {};
  for (let i = 2; i + 1 < argv.length; i += 2) args[argv[i].slice(2)] = argv[i + 1];
  return args;
}

function skip(why) {
  if (process.env.CI === "true") {
    console.error(`needs ${why} (in CI the browser test may not skip)`);
    process.exit(1);
  }
  console.log(`skipped: needs ${why}`);
  process.exit(SKIP);
}

function check(condition, what) {
  if (!condition) throw new Error(`failed: ${what}`);
  console.log(`ok: ${what}`);
}

// The program serving `project`: {child, address}, the address resolving from the journal line.
function served(program, project, home) {
  const child = spawn(program, ["--headless", "--run", project, "--for", "60000", "--serve", "0"], {
    env: { ...process.env, STENDOR_HOME: home },
    stdio: ["ignore", "ignore", "pipe"],
  });
  const address = new Promise((resolve, reject) => {
    let err = "";
    const timer = setTimeout(() => reject(new Error(`no address in 20 s: ${err}`)), 20000);
    child.stderr.on("data", (chunk) => {
      err += chunk;
      const m = /Операторский веб-интерфейс: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(err);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`stendor ended (${code}): ${err}`)));
  });
  return { child, address };
}

// playwright-core's chromium from the driver folder, or a skip.
function chromiumDriver(driverFolder) {
  if (!fs.existsSync(chromiumPath)) skip(`Chromium at ${chromiumPath} (scripts/install-deps)`);
  try {
    return require(path.resolve(driverFolder, "node_modules", "playwright-core")).chromium;
  } catch (error) {
    skip(`playwright-core in ${driverFolder} (scripts/install-browser-driver)`);
  }
  return null;
}

function launch(chromium) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox needs user namespaces a container may not give root.
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
}

// The distinct texts a face shows within `ms` (at most `enough`).
async function textsWithin(page, selector, ms, enough = 3) {
  const seen = new Set();
  const end = Date.now() + ms;
  while (Date.now() < end && seen.size < enough) {
    seen.add(await page.locator(selector).textContent());
    await page.waitForTimeout(30);
  }
  return seen;
}

function runMain(main) {
  main().then(
    () => process.exit(0),
    (error) => {
      console.error(error.stack || String(error));
      process.exit(1);
    },
  );
}

module.exports = { parseArgs, skip, check, served, chromiumDriver, launch, textsWithin, runMain };
