#!/usr/bin/env node
// The operator view in a real browser: Debian's Chromium, driven headless by playwright-core,
// opens the pages of the fixture project that `stendor --run … --serve 0` serves on loopback,
// sees a value change, is refused a press without a session, signs in as an operator and
// presses a button, types a number and a text, and sees each reach its linked indicator.
//   node operator-view.test.js --stendor PROGRAM --project FILE --driver DIR [--shots DIR]
// Exit code 0 passed, 77 skipped (no Chromium or no driver: says why), anything else failed.
// In CI (CI=true) a missing Chromium or driver fails.
"use strict";
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { parseArgs, check, served, chromiumDriver, launch, textsWithin, runMain } = require("./harness.js");

const args = parseArgs(process.argv);

async function main() {
  const chromium = chromiumDriver(args.driver);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "stendor-web-"));
  let run;
  let browser;
  try {
    const setup = spawnSync(args.stendor, ["--setup"], { env: { ...process.env, STENDOR_HOME: home } });
    check(setup.status === 0, "the program sets up its home");
    const user = spawnSync(args.stendor, ["--add-web-user", "оператор", "--role", "operator"], {
      env: { ...process.env, STENDOR_HOME: home },
      input: "пароль-оператора\n",
    });
    check(user.status === 0, `an operator is added (${String(user.stderr).trim()})`);
    run = served(args.stendor, args.project, home);
    const url = await run.address;
    browser = await launch(chromium);
    const page = await browser.newPage({ viewport: { width: 900, height: 520 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));

    await page.goto(url);
    await page.locator('a[href="/page/0"]').waitFor();
    check((await page.locator('a[href="/page/0"]').textContent()) === "Стенд", "the list names page 0");
    check((await page.locator('a[href="/page/1"]').textContent()) === "Вторая", "the list names page 1");
    if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-index.png") });

    await page.goto(`${url}page/0`);
    await page.locator(".status.up").waitFor({ timeout: 10000 });
    const box = await page.locator('[aria-label="Задатчик_1"]').boundingBox();
    const area = await page.locator("#page").boundingBox();
    check(box && Math.round(box.x - area.x) === 41 && Math.round(box.width) === 120,
      "the number box stands at its place and size");
    check((await page.locator('[aria-label="Задатчик_1"]').inputValue()) === "12.5",
      "the number box shows its value");
    check((await page.locator('[aria-label="Индикатор_3"]').textContent()) === "Партия 7",
      "an indicator shows the value it had");
    const samples = await textsWithin(page, '[aria-label="Индикатор_5"]', 3000);
    check(samples.size >= 2 && !samples.has("---"),
      `the generator's indicator changes (${[...samples].join(", ")})`);

    await page.waitForFunction(
      () => Number(document.querySelector('[aria-label="Осциллограф_1"] canvas').dataset.points) > 1);
    check(true, "the watched scope draws its trace");

    // Without a session a press is refused, and says so, without moving the faces.
    const before = await page.locator('[aria-label="Кнопка_1"]').boundingBox();
    await page.locator('[aria-label="Кнопка_1"]').click();
    await page.locator("#message:not([hidden])").waitFor();
    const after = await page.locator('[aria-label="Кнопка_1"]').boundingBox();
    check(after.x === before.x && after.y === before.y,
      `the message leaves the faces where they were (${before.y} → ${after.y})`);
    check((await page.locator("#message").textContent()).includes("Войдите"),
      "a press without a session asks to sign in");
    check((await page.locator('[aria-label="Индикатор_2"]').textContent()) === "---",
      "the refused press changed nothing");
    // A refused number goes back to what the stand holds.
    await page.locator('[aria-label="Задатчик_1"]').fill("77");
    await page.locator('[aria-label="Задатчик_1"]').press("Enter");
    await page.waitForFunction(
      () => document.querySelector('[aria-label="Задатчик_1"]').value === "12.5");
    check(true, "a refused number goes back to the stand's value");

    // Signed in as an operator, the faces work as on the desktop.
    await page.locator('.signin input[name="name"]').fill("оператор");
    await page.locator('.signin input[name="password"]').fill("пароль-оператора");
    await page.locator(".signin button").click();
    await page.locator(".session .who").waitFor({ timeout: 10000 });
    check((await page.locator(".session .who").textContent()).startsWith("оператор"),
      "the header names who signed in");
    check(await page.locator("#message").isHidden(), "signing in clears the message to sign in");
    await page.locator('[aria-label="Кнопка_1"]').click();
    await page.waitForFunction(
      () => document.querySelector('[aria-label="Индикатор_2"]').textContent === "1");
    check(true, "a press reaches the indicator linked to the button");
    await page.locator('[aria-label="Задатчик_1"]').fill("42");
    await page.locator('[aria-label="Задатчик_1"]').press("Enter");
    await page.waitForFunction(
      () => document.querySelector('[aria-label="Индикатор_1"]').textContent === "42.00");
    check(true, "a number typed into the box reaches its indicator");
    await page.locator('[aria-label="Текст_1"]').fill("Партия 9");
    await page.locator('[aria-label="Текст_1"]').press("Tab");
    await page.waitForFunction(
      () => document.querySelector('[aria-label="Индикатор_3"]').textContent === "Партия 9");
    check(true, "an entered text reaches its indicator");
    check(await page.locator("#message").isHidden(), "no message is left standing");
    if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-page.png") });
    check(errors.length === 0, `the page ran without script errors ${errors.join("; ")}`);
  } finally {
    if (browser) await browser.close();
    if (run) run.child.kill("SIGTERM");
    fs.rmSync(home, { recursive: true, force: true });
  }
}

runMain(main);
