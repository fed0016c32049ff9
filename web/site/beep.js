// The beep through WebAudio: the window's tone (a square wave of 2 kHz for 100 ms, about -22 dB
// of full scale), beeps in a row sounding as one longer tone, at most a second queued. Browsers
// start audio only after a gesture: the first key, click or tap opens the audio context.
const toneHz = 2000;
const beepSeconds = 0.1;
const level = 2500 / 32768;
const maxQueuedSeconds = 1;

export class Beeper {
    constructor() {
        this.audio = null;
        this.endsAt = 0;
        this.sounded = 0; // beeps handed to the audio output
        this.missed = 0; // beeps before audio could start
        const unlock = () => this.unlock();
        for (const type of ['keydown', 'pointerdown', 'touchend'])
            window.addEventListener(type, unlock, { capture: true });
    }

    unlock() {
        const Context = window.AudioContext ?? window.webkitAudioContext;
        if (!Context) return;
        this.audio ??= new Context();
        if (this.audio.state === 'suspended') this.audio.resume().catch(() => {});
    }

    // A BEL reached the console.
    beep() {
        if (this.audio === null || this.audio.state !== 'running') {
            this.missed += 1;
            return;
        }
        const now = this.audio.currentTime;
        const start = Math.max(now, this.endsAt);
        if (start - now + beepSeconds > maxQueuedSeconds) return;
        const tone = this.audio.createOscillator();
        tone.type = 'square';
        tone.frequency.value = toneHz;
        const gain = this.audio.createGain();
        gain.gain.value = level;
        tone.connect(gain).connect(this.audio.destination);
        tone.start(start);
        tone.stop(start + beepSeconds);
        this.endsAt = start + beepSeconds;
        this.sounded += 1;
    }
}
