#!/usr/bin/env node
// The alarms and the trend in a real browser: Debian's Chromium, driven headless by
// playwright-core, opens examples/alarm-demo.sdx as `stendor --run … --serve 0` serves it, sees
// the alarm in the page's alarm list and on the banner face, signs in as an operator and
// acknowledges it, and the program journals the acknowledgement with that user; then
// examples/trend-demo.sdx recorded into a history, whose trend face draws its pens.
//   node alarms-trend.test.js --stendor PROGRAM --examples DIR --driver DIR [--shots DIR]
// Exit code 0 passed, 77 skipped (no Chromium or no driver: says why), anything else failed.
// In CI (CI=true) a missing Chromium or driver fails.
"use strict";
const { spawn, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const SKIP = 77;
const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const chromiumPath = process.env.STENDOR_CHROMIUM || "/usr/bin/chromium";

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

// The program serving `project`; `address` resolves with the server's address from the journal
// line on stderr, `journal()` is what stderr said so far.
function served(project, home, extra = []) {
  const child = spawn(args.stendor,
    ["--headless", "--run", project, "--for", "60000", "--serve", "0", ...extra], {
      env: { ...process.env, STENDOR_HOME: home },
      stdio: ["ignore", "ignore", "pipe"],
    });
  let err = "";
  child.stderr.on("data", (chunk) => { err += chunk; });
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address in 20 s: ${err}`)), 20000);
    child.stderr.on("data", () => {
      const m = /Операторский веб-интерфейс: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(err);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`stendor ended (${code}): ${err}`)));
  });
  return { child, address, journal: () => err };
}

async function until(condition, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`failed within ${ms} ms: ${what}`);
}

async function alarms(page, url, errors, run) {
  await page.goto(`${url}page/0`);
  await page.locator(".status.up").waitFor({ timeout: 10000 });
  // The demo's check goes out of its limits within moments.
  await page.locator('#alarms tr.alarm[data-alarm="0"]').waitFor({ state: "attached", timeout: 10000 });
  check((await page.locator("#alarms summary .count").textContent()).startsWith("Тревоги: 1"),
    "the strip counts the alarm");
  await page.locator('.face.banner .line').first().waitFor({ timeout: 5000 });
  check((await page.locator(".face.banner .line").first().textContent()).includes("Давление: вне границ"),
    "the banner face shows the alarm's line");
  await page.locator("#alarms summary").click();
  const row = page.locator('#alarms tr.alarm[data-alarm="0"]');
  check((await row.locator("td").nth(1).textContent()) === "Давление", "the list names the source");
  check(await page.locator("#alarms td button").count() === 0, "nobody signed in gets no acknowledge button");

  await page.locator('.signin input[name="name"]').fill("оператор");
  await page.locator('.signin input[name="password"]').fill("пароль-оператора");
  await page.locator(".signin button").click();
  await page.locator(".session .who").waitFor({ timeout: 10000 });
  // The demo's alarm comes and goes: acknowledge it while it waits for that.
  await until(async () => {
    const button = page.locator('#alarms tr.alarm[data-alarm="0"] td button');
    if ((await button.count()) > 0) await button.click({ timeout: 1000 }).catch(() => {});
    return run.journal().includes("пользователь оператор");
  }, 10000, "the operator's acknowledgement is journalled with their name");
  check(true, "an operator acknowledges from the list and the journal names them");
  const line = run.journal().split("\n").find((l) => l.includes("пользователь оператор"));
  check(/Тревога Давление .*(квитирована|норма)/.test(line), `the journal line is the alarm's (${line})`);
  if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-alarms.png"), fullPage: true });
  check(errors.length === 0, `the alarm page ran without script errors ${errors.join("; ")}`);
}

async function trend(page, url, errors) {
  await page.goto(`${url}page/0`);
  await page.locator(".status.up").waitFor({ timeout: 10000 });
  const canvas = page.locator(".face.trend canvas");
  await canvas.waitFor();
  await page.waitForFunction(
    () => Number(document.querySelector(".face.trend canvas").dataset.drawn) > 10, null,
    { timeout: 10000 });
  // Pixels of the first pen's colour inside the plot: the canvas is not blank.
  const coloured = await page.evaluate(() => {
    const c = document.querySelector(".face.trend canvas");
    const d = c.getContext("2d").getImageData(48, 20, c.width - 54, c.height - 40).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] > 180 && d[i + 2] < 60) n += 1;
    return n;
  });
  check(coloured > 20, `the trend face draws its first pen (${coloured} pixels)`);
  if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-trend.png"), fullPage: true });
  check(errors.length === 0, `the trend page ran without script errors ${errors.join("; ")}`);
}

async function main() {
  if (!fs.existsSync(chromiumPath)) skip(`Chromium at ${chromiumPath} (scripts/install-deps)`);
  let chromium;
  try {
    ({ chromium } = require(path.resolve(args.driver, "node_modules", "playwright-core")));
  } catch (error) {
    skip(`playwright-core in ${args.driver} (scripts/install-browser-driver)`);
  }
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "stendor-web-"));
  const runs = [];
  let browser;
  try {
    const env = { ...process.env, STENDOR_HOME: home };
    check(spawnSync(args.stendor, ["--setup"], { env }).status === 0, "the program sets up its home");
    const user = spawnSync(args.stendor, ["--add-web-user", "оператор", "--role", "operator"],
      { env, input: "пароль-оператора\n" });
    check(user.status === 0, `an operator is added (${String(user.stderr).trim()})`);
    browser = await chromium.launch({
      executablePath: chromiumPath,
      headless: true,
      // Chromium's sandbox needs user namespaces a container may not give root.
      args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
    });
    const page = await browser.newPage({ viewport: { width: 1000, height: 560 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));

    const alarmRun = served(path.join(args.examples, "alarm-demo.sdx"), home);
    runs.push(alarmRun);
    await alarms(page, await alarmRun.address, errors, alarmRun);
    alarmRun.child.kill("SIGTERM");

    const trendRun = served(path.join(args.examples, "trend-demo.sdx"), home,
      ["--history", `sqlite:${path.join(home, "trend.sqlite")}`]);
    runs.push(trendRun);
    await trend(page, await trendRun.address, errors);
  } finally {
    if (browser) await browser.close();
    for (const run of runs) run.child.kill("SIGTERM");
    fs.rmSync(home, { recursive: true, force: true });
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error.stack || String(error));
    process.exit(1);
  },
);
