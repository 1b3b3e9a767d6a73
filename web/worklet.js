// The page's player, on the audio thread: plays the loop it was last handed,
// over and over, goes over to a new one through the engine's linear
// crossfade, and applies the master as the desktop's callback does (the
// gain a 32-bit float, the product rounded to one). It only plays: every
// loop is made elsewhere and handed over whole.
class SkyhumPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const given = options.processorOptions;
    this.loop = given.loop;
    this.leaving = null;
    this.position = 0;
    this.gain = Math.fround(given.gain);
    this.fadeFrames = given.fadeFrames;
    this.faded = 0;
    this.playing = given.playing;
    this.port.onmessage = (event) => this.take(event.data);
  }

  take(message) {
    if (message.loop) {
      // A crossfade runs to its end before the next one starts, as in the
      // desktop's callback; the newest loop waits in `next` meanwhile.
      if (this.leaving) {
        this.next = message.loop;
      } else {
        this.startFade(message.loop);
      }
    }
    if (message.gain !== undefined) this.gain = Math.fround(message.gain);
    if (message.playing !== undefined) this.playing = message.playing;
  }

  startFade(loop) {
    if (this.fadeFrames > 0 && loop.length === this.loop.length) {
      this.leaving = this.loop;
      this.faded = 0;
    }
    this.loop = loop;
  }

  // The frame `faded` of `fadeFrames` between the two, as
  // engine::crossfaded weighs them.
  sample() {
    const to = this.loop[this.position];
    if (!this.leaving) return to;
    const from = this.leaving[this.position];
    const share = ++this.faded / this.fadeFrames;
    if (this.faded === this.fadeFrames) {
      this.leaving = null;
      if (this.next) {
        const next = this.next;
        this.next = null;
        this.startFade(next);
      }
    }
    return from * (1 - share) + to * share;
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const first = channels[0];
    if (this.playing) {
      for (let i = 0; i < first.length; i++) {
        first[i] = this.gain * this.sample();
        if (++this.position === this.loop.length) this.position = 0;
      }
    }
    for (let c = 1; c < channels.length; c++) channels[c].set(first);
    return true;
  }
}

registerProcessor('skyhum-player', SkyhumPlayer);
