// The page: builds its controls from the engine's own tables, keeps them
// and the WebAssembly module's controls in step, hands each new loop to the
// worklet, draws and describes the spectrum heard, and offers
// window.skyhum.render, which renders a setup through the same worklet in
// an OfflineAudioContext, as skyhum-render writes it.
//
// A classic script, so that the page also runs opened from disk (file://),
// where browsers load neither module scripts nor the worklet from a file:
// the worklet comes from a data: URL made of its own source, built in
// beside this script (skyhumWorkletSource).
(function () {
  'use strict';

  const ready = createSkyhumModule();
  const workletUrl = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(skyhumWorkletSource);
  let tables = null;

  function check(module, done) {
    if (!done) throw new Error(module.UTF8ToString(module._skyhum_error()));
  }

  function loopAt(module, pointer) {
    return new Float64Array(module.HEAPF64.buffer, pointer, tables.loopLength).slice();
  }

  function tablesOf(module) {
    if (!tables) tables = JSON.parse(module.UTF8ToString(module._skyhum_tables()));
    return tables;
  }

  // ---- window.skyhum.render -------------------------------------------------

  // The loop skyhum-render writes for `setup`, before its gain.
  function renderedLoop(module, setup) {
    const band = setup.band || [tables.controls.band.minimum, tables.controls.band.start];
    const peakWidth = setup.peakWidth === undefined ? tables.controls.peakWidth.inEffectAtStart : setup.peakWidth;
    let pointer;
    if (setup.universe !== undefined) {
      pointer = module.ccall('skyhum_render_universe', 'number', ['string', 'number', 'number', 'number'],
        [String(setup.universe), band[0], band[1], peakWidth]);
    } else {
      const set = setup.set === 'sky' ? 1 : 0;
      const configuration = setup.configuration === undefined ? tables.controls.configuration.start : setup.configuration;
      const position = setup.position === undefined ? tables.controls.position.start : setup.position;
      pointer = module._skyhum_render_set(set, configuration, position, band[0], band[1], peakWidth);
    }
    check(module, pointer);
    return loopAt(module, pointer);
  }

  async function render(given) {
    const setup = given || {};
    const module = await ready;
    tablesOf(module);
    const loop = renderedLoop(module, setup);
    const seconds = setup.seconds === undefined ? tables.loopLength / tables.sampleRate : setup.seconds;
    const master = setup.master === undefined ? tables.controls.master.start : setup.master;
    const frames = Math.round(seconds * tables.sampleRate);
    const context = new OfflineAudioContext(1, frames, tables.sampleRate);
    await context.audioWorklet.addModule(workletUrl);
    const node = new AudioWorkletNode(context, 'skyhum-player', {
      numberOfInputs: 0, outputChannelCount: [1],
      processorOptions: { loop, gain: master, fadeFrames: tables.fadeFrames, playing: true },
    });
    node.connect(context.destination);
    const buffer = await context.startRendering();
    return buffer.getChannelData(0);
  }

  window.skyhum = { render, ready, lastLoopMilliseconds: null };

  // ---- the live page ----------------------------------------------------------

  const status = document.getElementById('status');
  const say = (text) => { status.textContent = text; };
  let audio = null; // { context, node }
  let playing = false;

  function decimalsOf(step) {
    const text = String(step);
    return text.includes('.') ? text.length - text.indexOf('.') - 1 : 0;
  }

  // A native slider with its label in words and a value text with its unit.
  function slider(parent, id, label, range, value, valueText, onInput) {
    const wrapper = document.createElement('label');
    wrapper.htmlFor = id;
    const name = document.createElement('span');
    name.textContent = label + ': ';
    const shown = document.createElement('output');
    shown.htmlFor = id;
    wrapper.append(name, shown);
    const input = document.createElement('input');
    Object.assign(input, { type: 'range', id, min: range.minimum, max: range.maximum, step: range.step });
    input.value = value;
    const show = () => {
      const text = valueText(Number(input.value));
      shown.textContent = text;
      input.setAttribute('aria-valuetext', text);
    };
    input.addEventListener('input', () => { onInput(Number(input.value)); show(); });
    show();
    parent.append(wrapper, input);
    return { input, show, set(value) { input.value = value; onInput(value); show(); } };
  }

  // "h = 0.6736 × 100 km/s/Mpc", as the universe view writes a knob.
  function knobText(knob, value) {
    return `${knob.symbol} = ${value.toFixed(knob.decimals)}${knob.unit ? ' ' + knob.unit : ''}`;
  }

  const keyDirections = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1 };

  // The arrow keys move a slider as the desktop's keys move its control:
  // `stepped(value, direction, fine)` says where to, Shift being fine.
  function stepWithKeys(control, stepped) {
    control.input.addEventListener('keydown', (event) => {
      const direction = keyDirections[event.key];
      if (!direction) return;
      event.preventDefault();
      control.set(stepped(Number(control.input.value), direction, event.shiftKey));
    });
  }

  // The key steps of a control of the table, inside its range.
  function tableSteps(row) {
    return (value, direction, fine) => Math.min(row.maximum, Math.max(row.minimum,
      value + direction * (fine && row.fineKeyStep > 0 ? row.fineKeyStep : row.keyStep)));
  }

  function build(module) {
    const c = tables.controls;
    const setBox = document.getElementById('set-controls');
    const fixed = (value, step) => value.toFixed(decimalsOf(step));
    const move = (control, value) => {
      const bits = module._skyhum_set_value(control.id, value);
      if (bits & 2) newLoop(module);
      if (bits & 1) sendGain(module);
    };
    slider(setBox, 'configuration', 'Configuration (vacuum energy)', c.configuration, c.configuration.start,
      (v) => `configuration ${v} of ${c.configuration.maximum}`, (v) => move(c.configuration, v));
    stepWithKeys(slider(setBox, 'position', 'Position between the variants: the baryon fraction', c.position,
      c.position.start, (v) => `${fixed(v, c.position.step)} (0 least baryons, 1 middle, 2 most)`,
      (v) => move(c.position, v)), tableSteps(c.position));
    const lowBand = slider(setBox, 'band-low', 'Lowest multipole heard', c.band, c.band.minimum,
      (v) => `l = ${v}, ${v} hertz`, () => moveBand());
    const highBand = slider(setBox, 'band-high', 'Highest multipole heard', c.band, c.band.start,
      (v) => `l = ${v}, ${v} hertz`, () => moveBand());
    function moveBand() {
      if (module._skyhum_set_band(Number(lowBand.input.value), Number(highBand.input.value)) & 2) newLoop(module);
    }
    slider(setBox, 'peak-width', 'Peak width (share of each peak heard)', c.peakWidth, c.peakWidth.start,
      (v) => `${fixed(v, c.peakWidth.step)} of each peak's width`, (v) => move(c.peakWidth, v));

    const soundBox = document.getElementById('sound-controls');
    stepWithKeys(slider(soundBox, 'master', 'Master volume', c.master, c.master.start,
      (v) => `${Math.round(v * 100)} percent`, (v) => move(c.master, v)), tableSteps(c.master));
    soundBox.append(document.getElementById('play'), document.getElementById('stop'));

    // Each box's knobs in a group of their own, as the universe view shows
    // them. A knob shows any value (its start is no point of its grid); a
    // key and a drag let go put it on the universe view's grid.
    const groups = { lambdaCdm: document.getElementById('universe-controls'),
      textbook: document.getElementById('textbook-controls') };
    standing = tables.knobs.map((knob) => knob.start);
    knobs = tables.knobs.map((knob, k) => {
      const control = slider(groups[knob.box], 'knob-' + knob.name, `${knob.words} (${knob.symbol})`,
        { minimum: knob.minimum, maximum: knob.maximum, step: 'any' }, knob.start,
        (v) => knob.box === 'textbook' ? `${knobText(knob, v)}, ${matterWords(module, k, v)}` : knobText(knob, v),
        (v) => moveKnob(module, k, v));
      stepWithKeys(control, (value, direction, fine) => module._skyhum_knob_stepped(k, value, direction, fine ? 1 : 0));
      control.input.addEventListener('change', () => {
        const snapped = module._skyhum_knob_snapped(k, Number(control.input.value));
        if (snapped !== Number(control.input.value)) control.set(snapped);
      });
      return control;
    });
    const matter = document.getElementById('textbook-matter');
    groups.lambdaCdm.append(document.getElementById('play-universe'), document.getElementById('play-set'));
    groups.textbook.append(matter, document.getElementById('play-textbook'));
    document.getElementById('textbook-hint').append(
      ` Ω_Λ and Ω_k stop where Ω_m would fall below ${tables.leastMatter}.`);
    showMatter(module);

    document.getElementById('set').addEventListener('change', (event) => playSet(module, event.target.value));
    document.getElementById('play').addEventListener('click', () => play(module));
    document.getElementById('stop').addEventListener('click', stop);
    document.getElementById('play-universe').addEventListener('click', () => hearBox(module, 'lambdaCdm'));
    document.getElementById('play-textbook').addEventListener('click', () => hearBox(module, 'textbook'));
    document.getElementById('play-set').addEventListener('click', () => playSet(module, document.getElementById('set').value));
    // Space plays and stops wherever the focus is, but on a button or a
    // list, which Space works by itself.
    document.addEventListener('keydown', (event) => {
      if (event.key !== ' ' || event.target.closest('button, select')) return;
      event.preventDefault();
      if (playing) stop(); else play(module);
    });
  }

  // The knobs' sliders, and where each box's universe last stood: always a
  // point of its box, so that it can be heard again as it was.
  let knobs = [];
  let standing = [];
  // The textbook universe's matter line and the geometry of its space in
  // words, where its knobs stand.
  let matterLine = '';
  let geometry = '';

  const knobsOfBox = (box) => tables.knobs.map((knob, k) => k).filter((k) => tables.knobs[k].box === box);

  // Makes the universe where `box`'s knobs stand the one heard (its loop
  // made at the next newLoop).
  function playBox(module, box) {
    const text = knobsOfBox(box).map((k) => `${tables.knobs[k].name}=${standing[k]}`).join(' ');
    check(module, module.ccall('skyhum_play_universe', 'number', ['string'], [text]));
  }

  function announceBox(box) {
    const texts = knobsOfBox(box).map((k) => knobText(tables.knobs[k], standing[k])).join(', ');
    say(box === 'textbook' ? `Now heard: one universe of the textbook box, ${texts} (${matterLine})`
      : `Now heard: one universe, ${texts}`);
  }

  function hearBox(module, box) {
    playBox(module, box);
    newLoop(module);
    showMatter(module);
    announceBox(box);
  }

  // A knob turned makes its box's universe the one heard, from where that
  // box's knobs stood; the engine limits the move to the box (and the
  // textbook's Ω_Λ and Ω_k to where matter runs out), and the slider shows
  // where it stopped.
  function moveKnob(module, k, value) {
    const box = tables.knobs[k].box;
    const entering = !module._skyhum_knob_plays(k);
    if (entering) playBox(module, box);
    const bits = module._skyhum_set_knob(k, value);
    standing[k] = module._skyhum_knob(k);
    knobs[k].input.value = standing[k];
    if (entering || bits & 2) newLoop(module);
    const before = geometry;
    showMatter(module);
    if (entering) announceBox(box);
    else if (geometry !== before) say(`Now heard: space ${geometry}, ${matterLine}`);
  }

  // The textbook universe's values in TextbookParameters::values()' order,
  // knob k at `value`, as the engine's tables index them.
  function textbookValues(k, value) {
    const values = [];
    for (const t of knobsOfBox('textbook')) values[tables.knobs[t].parameter] = t === k ? value : standing[t];
    return values;
  }

  // "Ω_m = 0.300 · flat" for the textbook knobs where they stand, knob k at
  // `value`: the matter they leave and the geometry of space, in core's words.
  function matterWords(module, k, value) {
    return module.UTF8ToString(module._skyhum_matter_words(...textbookValues(k, value)));
  }

  function geometryOf(module) {
    return module.UTF8ToString(module._skyhum_geometry_words(...textbookValues(-1, 0)));
  }

  // The matter line under the textbook knobs, and each knob's value text,
  // which says it too.
  function showMatter(module) {
    matterLine = matterWords(module, -1, 0);
    geometry = geometryOf(module);
    document.getElementById('textbook-matter').textContent = `Matter left and the geometry of space: ${matterLine}`;
    for (const k of knobsOfBox('textbook')) knobs[k].show();
  }

  function playSet(module, name) {
    say('Starting the set…');
    check(module, module._skyhum_play_set(name === 'sky' ? 1 : 0));
    newLoop(module);
    say(name === 'sky' ? 'Now heard: the measured sky set.' : 'Now heard: the computed set.');
  }

  // The loop the controls ask for, handed to the worklet, and the spectrum
  // drawn and described.
  function newLoop(module) {
    const started = performance.now();
    let loop = loopAt(module, module._skyhum_loop());
    window.skyhum.lastLoopMilliseconds = performance.now() - started;
    if (audio) {
      if (audio.rate !== tables.sampleRate) loop = resampled(module, audio.rate);
      audio.node.port.postMessage({ loop }, [loop.buffer]);
    }
    drawSpectrum(module);
  }

  // The loop at the context's rate, through skyhum-render's resampler of a
  // loop, which keeps it seamless.
  function resampled(module, rate) {
    const pointer = module._skyhum_resampled_loop(rate);
    check(module, pointer);
    return new Float32Array(module.HEAPF32.buffer, pointer, tables.loopLength * rate / tables.sampleRate).slice();
  }

  // The engine's own rate where the browser allows it (Chromium does),
  // else the browser's own; `?rate=R` in the address asks for R.
  function newContext() {
    const asked = Number(new URLSearchParams(location.search).get('rate')) || tables.sampleRate;
    try {
      return new AudioContext({ sampleRate: asked });
    } catch (error) {
      return new AudioContext();
    }
  }

  function sendGain(module) {
    if (audio) audio.node.port.postMessage({ gain: module._skyhum_value(tables.controls.master.id) });
  }

  async function play(module) {
    if (!audio) {
      const context = newContext();
      const rate = context.sampleRate;
      await context.audioWorklet.addModule(workletUrl);
      const loop = loopAt(module, module._skyhum_loop());
      const node = new AudioWorkletNode(context, 'skyhum-player', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: {
          loop: rate === tables.sampleRate ? loop : resampled(module, rate),
          gain: module._skyhum_value(tables.controls.master.id),
          // The crossfade lasts as long at any rate.
          fadeFrames: Math.round(tables.fadeFrames * rate / tables.sampleRate), playing: false,
        },
      });
      node.connect(context.destination);
      audio = { context, node, rate };
      window.skyhum.player = { rate, frames: rate === tables.sampleRate ? loop.length : tables.loopLength * rate / tables.sampleRate };
    }
    await audio.context.resume();
    audio.node.port.postMessage({ playing: true });
    playing = true;
    document.getElementById('play').disabled = true;
    document.getElementById('stop').disabled = false;
    say('Playing.');
  }

  function stop() {
    if (audio) audio.node.port.postMessage({ playing: false });
    playing = false;
    document.getElementById('play').disabled = false;
    document.getElementById('stop').disabled = true;
    document.getElementById('play').focus();
    say('Stopped.');
  }

  // ---- the spectrum ------------------------------------------------------------

  function drawSpectrum(module) {
    const n = tables.transformLength;
    const half = module._skyhum_spectrum() / 8;
    const bins = Math.floor(n / 2) + 1;
    const magnitude = new Float64Array(bins);
    for (let k = 0; k < bins; k++) {
      const re = module.HEAPF64[half + k];
      const im = k > 0 && k < n - k ? module.HEAPF64[half + n - k] : 0;
      magnitude[k] = Math.hypot(re, im);
    }
    let loudest = 0;
    for (const m of magnitude) loudest = Math.max(loudest, m);
    const peaks = new Int32Array(module.HEAP32.buffer, module._skyhum_peaks(), tables.peakSlots);
    const widths = new Int32Array(module.HEAP32.buffer, module._skyhum_peak_widths(), tables.peakSlots);
    const low = module._skyhum_band_low();
    const high = module._skyhum_band_high();
    const sounding = [];
    for (let i = 0; i < peaks.length && peaks[i] > 0; i++) {
      if (widths[i] > 0 && peaks[i] >= low && peaks[i] <= high) {
        // The loudest bin of the peak's sounding window: a single bin of a
        // loop with random phases is no measure of the peak.
        const reach = Math.max(1, Math.floor(widths[i] / 2));
        let l = peaks[i];
        for (let k = Math.max(0, peaks[i] - reach); k <= Math.min(bins - 1, peaks[i] + reach); k++) {
          if (magnitude[k] > magnitude[l]) l = k;
        }
        sounding.push({ l: peaks[i], at: l, height: loudest > 0 ? magnitude[l] / loudest : 0 });
      }
    }

    const canvas = document.getElementById('spectrum');
    const g = canvas.getContext('2d');
    const left = 60, bottom = canvas.height - 45, top = 15, right = canvas.width - 15;
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.strokeStyle = '#1a1a1a';
    g.beginPath();
    g.moveTo(left, top); g.lineTo(left, bottom); g.lineTo(right, bottom);
    g.stroke();
    g.fillStyle = '#1a1a1a';
    g.font = '14px sans-serif';
    g.textAlign = 'center';
    for (const l of tables.axisMarks) {
      const x = left + (right - left) * l / bins;
      g.fillText(String(l), x, bottom + 18);
    }
    g.fillText('multipole l (sounds at l hertz)', (left + right) / 2, bottom + 38);
    g.save();
    g.translate(18, (top + bottom) / 2);
    g.rotate(-Math.PI / 2);
    g.fillText('loudness (share of the loudest)', 0, 0);
    g.restore();
    g.strokeStyle = '#0b4f8a';
    g.beginPath();
    for (let k = 0; k < bins; k++) {
      const x = left + (right - left) * k / bins;
      const y = bottom - (bottom - top) * (loudest > 0 ? magnitude[k] / loudest : 0);
      if (k === 0) g.moveTo(x, y); else g.lineTo(x, y);
    }
    g.stroke();
    g.fillStyle = '#c24a00';
    for (const peak of sounding) {
      const x = left + (right - left) * peak.at / bins;
      const y = bottom - (bottom - top) * peak.height;
      g.beginPath();
      g.arc(x, y, 5, 0, 2 * Math.PI);
      g.fill();
    }
    document.getElementById('spectrum-words').textContent = sounding.length
      ? `Spectrum of what plays. Peaks that sound: ${sounding.map((p) =>
        `l ${p.l} at ${Math.round(p.height * 100)} percent`).join('; ')}.`
      : 'Spectrum of what plays: no peak sounds in this band.';
  }

  ready.then((module) => {
    tablesOf(module);
    build(module);
    newLoop(module);
    say('Ready. Press Play or Space to listen.');
  }, (error) => say('The engine could not start: ' + error));
})();
