// Skyhum's page in Debian's Chromium, driven by puppeteer-core: what
// window.skyhum.render returns against skyhum-render's float32 WAV for a
// table of setups (every sample's bits), the page worked by the keyboard
// alone, what its worklet plays across a knob move and a set change, axe-
// core's verdict, and the page opened from disk.
//   node page_test.js GROUP PAGE_DIR SKYHUM_RENDER NODE_MODULES
// GROUP: render, keyboard, crossfade, axe or file. Exits 0 when every check
// holds.
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const zlib = require('zlib');

const [group, pageDir, skyhumRender, modules] = process.argv.slice(2);
const puppeteer = require(path.resolve(modules, 'puppeteer-core'));

// The page's engine rate and loop, as skyhum-render writes them.
const sampleRate = 5996;

// A static server for the page's folder on a free port of 127.0.0.1.
function serve(folder) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };
  const server = http.createServer((request, response) => {
    const name = path.join(folder, path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname))
      .replace(/^([/\\])+/, '') || 'index.html');
    fs.readFile(name.endsWith(path.sep) || name === folder ? path.join(name, 'index.html') : name, (error, bytes) => {
      if (error) { response.writeHead(404); response.end(); return; }
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Channel 0 of a float32 WAV as the bits of each sample.
function wavChannelBits(file) {
  const bytes = fs.readFileSync(file);
  let at = 12;
  let channels = 0;
  while (at < bytes.length) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') channels = bytes.readUInt16LE(at + 10);
    if (id === 'data') {
      const frames = size / 4 / channels;
      const bits = new Uint32Array(frames);
      for (let f = 0; f < frames; f++) bits[f] = bytes.readUInt32LE(at + 8 + f * 4 * channels);
      return bits;
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file}: no data chunk`);
}

// What skyhum-render writes for a setup, in the options the hook mirrors.
function renderedByTool(setup, scratch) {
  const args = [];
  if (setup.universe !== undefined) args.push('--universe', setup.universe);
  if (setup.set === 'sky') args.push('--data', 'sky');
  if (setup.configuration !== undefined) args.push('--config', String(setup.configuration));
  if (setup.position !== undefined) args.push('--position', String(setup.position));
  if (setup.master !== undefined) args.push('--gain', String(setup.master));
  if (setup.band) args.push('--band', setup.band.join(':'));
  if (setup.peakWidth !== undefined) args.push('--peak-width', String(setup.peakWidth));
  const seconds = setup.seconds === undefined ? 3 : setup.seconds;
  args.push('--loops', String(Math.ceil(seconds / 3)));
  const out = path.join(scratch, 'tool.wav');
  execFileSync(skyhumRender, [...args, out], { stdio: ['ignore', 'ignore', 'inherit'] });
  return wavChannelBits(out).subarray(0, Math.round(seconds * sampleRate));
}

async function renderedByPage(page, setup) {
  const base64 = await page.evaluate(async (given) => {
    const samples = await window.skyhum.render(given);
    let text = '';
    const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, setup);
  const bytes = Buffer.from(base64, 'base64');
  return new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

function sameBits(page, tool, label) {
  assert.strictEqual(page.length, tool.length, `${label}: ${page.length} samples, skyhum-render ${tool.length}`);
  let silent = true;
  for (let i = 0; i < tool.length; i++) {
    if (page[i] !== tool[i]) {
      assert.fail(`${label}: sample ${i} is 0x${page[i].toString(16)}, skyhum-render's 0x${tool[i].toString(16)}`);
    }
    silent = silent && (tool[i] & 0x7fffffff) === 0;
  }
  assert.ok(!silent, `${label}: both silent, which proves nothing`);
}

// Points of both boxes and positions of both sets, with every option the
// hook takes moved somewhere; a render longer than a loop repeats it.
const renderCases = [
  { universe: '' },
  { universe: 'h=0.7 omega_b=0.025', master: 0.8 },
  { universe: 'A_s=2.6 n_s=0.93 tau_reio=0.08 N_eff=3.5', band: [100, 2000], peakWidth: 0.5 },
  { universe: 'omega_cdm=0.13 H0=62', seconds: 4 },
  { universe: 'Omega_Lambda=0.6 Omega_k=0.1 f_b=0.2' },
  { universe: 'Omega_m=0.25 f_b=0.1', master: 0.7, band: [50, 2500] },
  { universe: 'Omega_k=-0.15 Omega_Lambda=0.85 f_b=0.05', peakWidth: 0.6, seconds: 4 },
  { set: 'default' },
  { set: 'default', configuration: 3, position: 1.5, master: 0.3, band: [60, 2500], peakWidth: 0.8 },
  { set: 'sky', configuration: 2, position: 0.7 },
  { set: 'sky', configuration: 5, position: 2, seconds: 1.5 },
];

async function openPage(browser, url, beforeScripts) {
  const page = await browser.newPage();
  if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => /Ready/.test(document.getElementById('status').textContent), { timeout: 60000 });
  assert.deepStrictEqual(problems, []);
  return page;
}

// Runs in the page before its scripts: every loop the page hands its live
// player (at its start and by message) is kept, and tap.listen() puts a
// recorder behind the player, which keeps every frame the player puts out.
function tapThePlayer() {
  const Native = window.AudioWorkletNode;
  const tap = { loops: [], heard: [], frames: 0, node: null };
  window.skyhumTap = tap;
  window.AudioWorkletNode = class extends Native {
    constructor(context, name, options) {
      super(context, name, options);
      if (name !== 'skyhum-player' || context instanceof OfflineAudioContext) return;
      tap.node = this;
      tap.loops.push(Float64Array.from(options.processorOptions.loop));
      const post = this.port.postMessage.bind(this.port);
      this.port.postMessage = (message, transfer) => {
        if (message.loop) tap.loops.push(Float64Array.from(message.loop));
        post(message, transfer);
      };
    }
  };
  const recorder = `registerProcessor('skyhum-tap', class extends AudioWorkletProcessor {
    process(inputs) {
      const heard = inputs[0][0];
      this.port.postMessage(heard ? heard.slice() : new Float32Array(128));
      return true;
    }
  });`;
  tap.listen = async () => {
    const context = tap.node.context;
    await context.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(recorder));
    const node = new Native(context, 'skyhum-tap', { numberOfOutputs: 1, outputChannelCount: [1] });
    node.port.onmessage = (event) => { tap.heard.push(event.data); tap.frames += event.data.length; };
    tap.node.connect(node);
    node.connect(context.destination);
  };
}

// Checks that `heard` (the player's output from some frame of the first loop
// on) plays each of `loops` in turn at `gain`, on one running position, and
// goes from each to the next through a linear crossfade of exactly
// `fadeFrames` frames: the last frame before it is the old loop's, bit for
// bit, the fade's k-th frame (1..fadeFrames) is k/fadeFrames of the new loop
// and the rest of the old one, to float32 rounding, and from its last frame
// on the new loop plays bit for bit. No frame of a fade is further from the
// old loop than a fadeFrames-th of the two loops' difference: no jump.
function checkFades(heard, loops, gain, fadeFrames) {
  const length = loops[0].length;
  const played = (loop, at) => Math.fround(gain * loop[at % length]);
  // Where in the first loop the recording starts: the offset that matches
  // its first sounding frames.
  let first = 0;
  while (heard[first] === 0) first++;
  const matchLength = 64;
  let offset = -1;
  for (let p = 0; p < length && offset < 0; p++) {
    let k = 0;
    while (k < matchLength && heard[first + k] === played(loops[0], p + k)) k++;
    if (k === matchLength) offset = p;
  }
  assert.ok(offset >= 0, 'the recording matches no position of the first loop');
  const position = (n) => offset + n - first;
  let n = first;
  for (let m = 1; m < loops.length; m++) {
    const [from, to] = [loops[m - 1], loops[m]];
    while (n < heard.length && heard[n] === played(from, position(n))) n++;
    assert.ok(n + fadeFrames <= heard.length, `fade ${m}: the recording ends before it`);
    // Whether the fade's frames are a linear fade over `frames` frames.
    const fadesOver = (frames) => {
      for (let k = 1; k <= fadeFrames; k++) {
        const at = position(n + k - 1) % length;
        const share = Math.min(k / frames, 1);
        const mixed = gain * (from[at] * (1 - share) + to[at] * share);
        const rounding = 4 * 2 ** -24 * Math.max(Math.abs(gain * from[at]), Math.abs(gain * to[at]), 2 ** -100);
        if (Math.abs(heard[n + k - 1] - mixed) > rounding) return `frame ${k}: ${heard[n + k - 1]}, not ${mixed}`;
      }
      return '';
    };
    assert.strictEqual(fadesOver(fadeFrames), '', `fade ${m} is no linear fade over ${fadeFrames} frames`);
    // The loops differ enough that a fade a frame shorter or longer would
    // have shown.
    assert.notStrictEqual(fadesOver(fadeFrames - 1), '', `fade ${m}: the loops are too alike to tell`);
    assert.notStrictEqual(fadesOver(fadeFrames + 1), '', `fade ${m}: the loops are too alike to tell`);
    n += fadeFrames;
    // The fade's last frame is the new loop's own: the fade has ended.
    assert.strictEqual(heard[n - 1], played(to, position(n - 1)), `fade ${m} does not end on the new loop`);
  }
  // After the last fade, the last loop plays on to the end of the recording.
  let rest = n;
  while (rest < heard.length && heard[rest] === played(loops[loops.length - 1], position(rest))) rest++;
  assert.strictEqual(rest, heard.length, `frame ${rest}: after the last fade, the last loop does not play on`);
}

const groups = {
  async render(browser, url, scratch) {
    const page = await openPage(browser, url);
    for (const setup of renderCases) {
      const label = JSON.stringify(setup);
      sameBits(await renderedByPage(page, setup), renderedByTool(setup, scratch), label);
      console.log(`ok ${label}`);
    }
    // A point outside its box is refused with the tool's own words.
    const refusals = [
      ['h=2', /h = 2 is outside the box/],
      ['Omega_Lambda=0.9 Omega_k=0.1', /leave Omega_m = 1 - Omega_Lambda - Omega_k = 0, below the textbook box's least, 0\.1/],
    ];
    for (const [universe, words] of refusals) {
      const refusal = await page.evaluate((text) => window.skyhum.render({ universe: text }).then(() => '', (e) => e.message), universe);
      assert.match(refusal, words);
    }
    console.log('ok a point outside its box is refused');
  },

  async keyboard(browser, url) {
    const page = await openPage(browser, url);
    const focused = () => page.evaluate(() => document.activeElement.id);
    // Tab reaches the controls in the order they are read.
    const order = [];
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press('Tab');
      order.push(await focused());
    }
    assert.deepStrictEqual(order.slice(0, 6), ['set', 'configuration', 'position', 'band-low', 'band-high', 'peak-width']);
    // The arrow keys move the slider that has the focus, and its value text
    // follows with its unit.
    await page.focus('#position');
    const before = await page.$eval('#position', (e) => e.getAttribute('aria-valuetext'));
    await page.keyboard.press('ArrowRight');
    const after = await page.$eval('#position', (e) => [e.value, e.getAttribute('aria-valuetext')]);
    assert.notStrictEqual(after[1], before);
    // One key step of the desktop's, not one of the slider's thousandths.
    assert.strictEqual(Number(after[0]), 0.1);
    await page.focus('#knob-h');
    await page.keyboard.press('ArrowUp');
    assert.match(await page.$eval('#knob-h', (e) => e.getAttribute('aria-valuetext')), /^h = 0\.67\d\d × 100 km\/s\/Mpc$/);
    // A knob turned makes its universe the one heard, and says so.
    assert.match(await page.$eval('#status', (e) => e.textContent), /^Now heard: one universe, .*h = 0\.67\d\d × 100 km\/s\/Mpc/);
    // Space plays and stops, said in the live region.
    await page.focus('#master');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Playing.');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Stopped.');
    // The universe is heard from its button, and said so.
    await page.focus('#play-universe');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /one universe/.test(document.getElementById('status').textContent));
    console.log('ok keyboard: order, arrows, Space, Enter, live region');
    // A textbook knob: Ω_k to its end (a native key) opens space and brings
    // the textbook universe in, said with its matter; Ω_Λ then stops where
    // Ω_m reaches its least, well short of its box's end (0.9); Ω_k to its
    // other end closes space, said in the live region.
    const text = (id) => page.$eval(id, (e) => e.getAttribute('aria-valuetext'));
    const statusText = () => page.$eval('#status', (e) => e.textContent);
    await page.focus('#knob-Omega_k');
    await page.keyboard.press('End');
    assert.strictEqual(await text('#knob-Omega_k'), 'Ω_k = 0.200, Ω_m = 0.100 · open');
    assert.strictEqual(await statusText(),
      'Now heard: one universe of the textbook box, Ω_Λ = 0.700, Ω_k = 0.200, Ω_b/Ω_m = 0.160 (Ω_m = 0.100 · open)');
    await page.focus('#knob-Omega_Lambda');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowUp');
    assert.strictEqual(await text('#knob-Omega_Lambda'), 'Ω_Λ = 0.700, Ω_m = 0.100 · open');
    assert.ok(Number(await page.$eval('#knob-Omega_Lambda', (e) => e.value)) < 0.7 + 1e-9);
    await page.keyboard.press('ArrowDown');
    assert.strictEqual(await text('#knob-Omega_Lambda'), 'Ω_Λ = 0.690, Ω_m = 0.110 · open');
    assert.match(await page.$eval('#textbook-matter', (e) => e.textContent), /Ω_m = 0\.110 · open$/);
    await page.focus('#knob-Omega_k');
    await page.keyboard.press('Home');
    assert.strictEqual(await statusText(), 'Now heard: space closed, Ω_m = 0.510 · closed');
    console.log('ok keyboard: a textbook knob stops where matter runs out, the geometry said');
    // Where the context will not run at the engine's rate, the loop is
    // resampled to the context's, whole.
    const elsewhere = await openPage(browser, url + '?rate=44100');
    await elsewhere.keyboard.press('Space');
    await elsewhere.waitForFunction(() => document.getElementById('status').textContent === 'Playing.');
    assert.deepStrictEqual(await elsewhere.evaluate(() => window.skyhum.player), { rate: 44100, frames: 132300 });
    console.log('ok at 44100 frames a second the loop is resampled');
  },

  async crossfade(browser, url) {
    const page = await openPage(browser, url, tapThePlayer);
    await page.focus('#master');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Playing.');
    await page.evaluate(() => window.skyhumTap.listen());
    // A quarter of a second heard after each step, so that every fade is
    // whole and alone.
    const hearAWhile = async () => {
      const from = await page.evaluate(() => window.skyhumTap.frames);
      await page.waitForFunction((f) => window.skyhumTap.frames >= f + 1500, { timeout: 60000 }, from);
    };
    await hearAWhile();
    // A knob turned while the set plays: its universe comes in.
    await page.focus('#knob-h');
    await page.keyboard.press('ArrowUp');
    await hearAWhile();
    // A knob turned while the universe plays: the new universe comes in.
    await page.keyboard.press('ArrowUp');
    await hearAWhile();
    // A textbook knob turned: its box's universe comes in, then moves.
    await page.focus('#knob-Omega_Lambda');
    await page.keyboard.press('ArrowDown');
    await hearAWhile();
    await page.keyboard.press('ArrowDown');
    await hearAWhile();
    // Another set chosen.
    await page.select('#set', 'sky');
    await page.waitForFunction(() => /measured sky/.test(document.getElementById('status').textContent));
    await hearAWhile();
    const taken = await page.evaluate(() => {
      const tap = window.skyhumTap;
      const heard = new Float32Array(tap.frames);
      let at = 0;
      for (const block of tap.heard) { heard.set(block, at); at += block.length; }
      return { heard: Array.from(heard), loops: tap.loops.map((loop) => Array.from(loop)),
        master: Number(document.getElementById('master').value) };
    });
    assert.strictEqual(taken.loops.length, 6, `${taken.loops.length} loops handed to the player`);
    const tables = await page.evaluate(() => window.skyhum.ready.then((m) => JSON.parse(m.UTF8ToString(m._skyhum_tables()))));
    assert.strictEqual(tables.fadeFrames, 120);
    checkFades(Float32Array.from(taken.heard), taken.loops.map((loop) => Float64Array.from(loop)),
      Math.fround(taken.master), tables.fadeFrames);
    console.log(`ok crossfade: a knob move from the set, a knob move, a textbook knob's from the ΛCDM universe and within its own, a set change, each over ${tables.fadeFrames} frames`);
  },

  async axe(browser, url) {
    const page = await openPage(browser, url);
    await page.addScriptTag({ path: path.join(modules, 'axe-core', 'axe.min.js') });
    const result = await page.evaluate(() => window.axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] }));
    const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    assert.deepStrictEqual(found, []);
    console.log(`ok axe-core: no violation, ${result.passes.length} rules passed`);
  },

  async file(browser, url, scratch) {
    // The folder holds only what the page needs, small enough to hand out.
    const files = fs.readdirSync(pageDir).sort();
    assert.deepStrictEqual(files, ['index.html', 'skyhum.js']);
    const compressed = files.reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(pageDir, name))).length, 0);
    assert.ok(compressed <= 6 * 1024 * 1024, `${compressed} bytes compressed`);
    console.log(`ok the folder: ${files.join(', ')}, ${compressed} bytes compressed`);
    const page = await openPage(browser, 'file://' + path.resolve(pageDir, 'index.html'));
    const setup = { universe: 'h=0.65' };
    sameBits(await renderedByPage(page, setup), renderedByTool(setup, scratch), 'from file://');
    console.log('ok from file://: the engine loads and renders');
  },
};

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'skyhum-web-'));
  const server = await serve(pageDir);
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  let status = 0;
  try {
    await groups[group](browser, `http://127.0.0.1:${server.address().port}/index.html`, scratch);
  } catch (error) {
    console.error(`not ok ${group}: ${error.message}`);
    status = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  process.exit(status);
})();
