// The beep through WebAudio: the window's tone (a square wave of 2 kHz for 100 ms, about -22 dB
// of full scale), beeps in a row sounding as one longer tone, at most a second queued. Browsers
// start audio only after a gesture: the first key, click or tap opens the audio context. The
// beep can be muted; the choice is kept in the browser (localStorage) for the next visits.
const toneHz = 2000;
const beepSeconds = 0.1;
const level = 2500 / 32768;
const maxQueuedSeconds = 1;
const mutedKey = 'vilo.muted';

// localStorage may be refused (a private window, storage off): the choice then lasts the visit.
function storedMuted() {
    try {
        return window.localStorage.getItem(mutedKey) === '1';
    } catch {
        return false;
    }
}

export class Beeper {
    constructor() {
        this.audio = null;
        this.endsAt = 0;
        this.sounded = 0; // beeps handed to the audio output
        this.missed = 0; // beeps before audio could start
        this.silenced = 0; // beeps while muted
        this.muted = storedMuted();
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

    setMuted(muted) {
        this.muted = muted;
        try {
            window.localStorage.setItem(mutedKey, muted ? '1' : '0');
        } catch {
            // Not kept: it holds for this visit.
        }
    }

    // A BEL reached the console.
    beep() {
        if (this.muted) {
            this.silenced += 1;
            return;
        }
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
