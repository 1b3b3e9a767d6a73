// The time a knob's move costs in the page, in Debian's Chromium: the
// emulator's spectrum and the universe's loop (what the page's script waits
// for before it hands the worklet a new loop), over 50 moves of a knob by
// its arrow key; prints the median and the spread. A figure, not a test:
// docs/PERFORMANCE.md keeps it.
//   node bench/web_knob_move.js PAGE_DIR NODE_MODULES
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const [pageDir, modules] = process.argv.slice(2);
const puppeteer = require(path.resolve(modules, 'puppeteer-core'));
const moves = 50;

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'skyhum-web-bench-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: path.join(scratch, 'profile'),
    args: ['--no-sandbox'],
  });
  try {
    const page = await browser.newPage();
    await page.goto('file://' + path.resolve(pageDir, 'index.html'));
    await page.waitForFunction(() => /Ready/.test(document.getElementById('status').textContent), { timeout: 60000 });
    await page.click('#play-universe');
    await page.waitForFunction(() => /one universe/.test(document.getElementById('status').textContent));
    await page.focus('#knob-omega_b');
    const times = [];
    for (let i = 0; i < moves; i++) {
      // Up and down in turn, so every move makes a new loop inside the box.
      await page.keyboard.press(i % 2 ? 'ArrowDown' : 'ArrowUp');
      times.push(await page.evaluate(() => window.skyhum.lastLoopMilliseconds));
    }
    times.sort((a, b) => a - b);
    const at = (share) => times[Math.min(times.length - 1, Math.floor(share * times.length))].toFixed(2);
    console.log(`knob move (emulation + loop) over ${moves} moves: median ${at(0.5)} ms, ` +
      `fastest ${at(0)} ms, 90th percentile ${at(0.9)} ms, slowest ${at(1)} ms`);
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
})();
