#!/usr/bin/env node
// Faces that are live without a watch, in a real browser: the measurement demo's spectrum face
// draws its spectrum (the canvas holds the trace's colour) and its unwatched scope its trace, and
// in the unwatched fixture an indicator nobody watches follows its generator.
//   node live-faces.test.js --stendor PROGRAM --measurement FILE --unwatched FILE --driver DIR
//                           [--shots DIR]
// Exit code 0 passed, 77 skipped (no Chromium or no driver: says why), anything else failed.
"use strict";
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("./harness.js");

const args = h.parseArgs(process.argv);

// Canvas pixels of the spectrum's trace colour (#00dcff), counted in the page.
function traceColouredPixels(selector) {
  const canvas = document.querySelector(selector);
  if (!canvas || canvas.width === 0) return 0;
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let n = 0;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] < 60 && data[i + 1] > 150 && data[i + 2] > 200) ++n;
  return n;
}

async function main() {
  const chromium = h.chromiumDriver(args.driver);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "stendor-web-"));
  const runs = [];
  let browser;
  try {
    const setup = spawnSync(args.stendor, ["--setup"], { env: { ...process.env, STENDOR_HOME: home } });
    h.check(setup.status === 0, "the program sets up its home");
    browser = await h.launch(chromium);
    const page = await browser.newPage({ viewport: { width: 900, height: 560 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));

    runs.push(h.served(args.stendor, args.measurement, home));
    await page.goto(`${await runs[0].address}page/0`);
    await page.locator(".status.up").waitFor({ timeout: 10000 });
    const spectrum = '[aria-label="Спектр_1"] canvas';
    await page.waitForFunction((s) => Number(document.querySelector(s).dataset.points) > 1, spectrum,
      { timeout: 10000 });
    const pixels = await page.evaluate(traceColouredPixels, spectrum);
    h.check(pixels > 50, `the spectrum face draws its spectrum (${pixels} pixels of its trace)`);
    const points = Number(await page.locator(spectrum).getAttribute("data-points"));
    h.check(points <= 512, `the spectrum came thinned (${points} points)`);
    await page.waitForFunction(
      () => /Гц {2}-?\d+\.\d\d дБ$/.test(document.querySelector('[aria-label="Спектр_1"] .peak').textContent));
    h.check(true, "the spectrum face shows its peak in decibels, as its scale is");
    await page.waitForFunction(
      () => Number(document.querySelector('[aria-label="Осциллограф_1"] canvas').dataset.points) > 1);
    h.check(true, "the unwatched scope draws its trace");
    if (args.shots) await page.screenshot({ path: path.join(args.shots, "web-measurement.png") });
    runs[0].child.kill("SIGTERM");

    runs.push(h.served(args.stendor, args.unwatched, home));
    await page.goto(`${await runs[1].address}page/0`);
    await page.locator(".status.up").waitFor({ timeout: 10000 });
    // The page may come before the generator's first block; then each block shows.
    await page.waitForFunction(
      () => document.querySelector('[aria-label="Индикатор_1"]').textContent !== "---");
    const samples = await h.textsWithin(page, '[aria-label="Индикатор_1"]', 3000);
    h.check(samples.size >= 2 && !samples.has("---"),
      `the unwatched indicator changes (${[...samples].join(", ")})`);
    h.check(errors.length === 0, `the pages ran without script errors ${errors.join("; ")}`);
  } finally {
    if (browser) await browser.close();
    for (const run of runs) run.child.kill("SIGTERM");
    fs.rmSync(home, { recursive: true, force: true });
  }
}

h.runMain(main);
