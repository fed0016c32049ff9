// The page's input for the program, in a SharedArrayBuffer the page writes and the worker reads:
// lines of the input tape's language (`key F1`, `move 10 20`, ...) in a ring of bytes, and a
// counter the page bumps and notifies after each line, which the worker sleeps on with
// Atomics.wait. In the single-thread build the same ring lives in an ordinary ArrayBuffer.
const seqSlot = 0;  // bumped after every line written
const headSlot = 1; // bytes written, ever
const tailSlot = 2; // bytes read, ever
const headerBytes = 16;
const ringBytes = 1 << 16;

export class InputRing {
    constructor(buffer) {
        this.buffer = buffer;
        this.ctl = new Int32Array(buffer, 0, headerBytes / 4);
        this.bytes = new Uint8Array(buffer, headerBytes, ringBytes);
        this.shared = typeof SharedArrayBuffer !== 'undefined' && buffer instanceof SharedArrayBuffer;
    }

    static make(shared) {
        const size = headerBytes + ringBytes;
        return new InputRing(shared ? new SharedArrayBuffer(size) : new ArrayBuffer(size));
    }

    // The page: one line; false when the ring is full (the program is not taking input). Wakes
    // the worker's sleep, or calls onWrite (the single-thread build's sleep).
    write(line) {
        const data = new TextEncoder().encode(line + '\n');
        const head = Atomics.load(this.ctl, headSlot);
        const tail = Atomics.load(this.ctl, tailSlot);
        if (head - tail + data.length > ringBytes) return false;
        for (let i = 0; i < data.length; ++i) this.bytes[(head + i) % ringBytes] = data[i];
        Atomics.store(this.ctl, headSlot, head + data.length);
        Atomics.add(this.ctl, seqSlot, 1);
        if (this.shared) Atomics.notify(this.ctl, seqSlot);
        else this.onWrite?.();
        return true;
    }

    pending() {
        return Atomics.load(this.ctl, headSlot) !== Atomics.load(this.ctl, tailSlot);
    }

    // The worker: up to `into.length` bytes taken; the count.
    read(into) {
        const head = Atomics.load(this.ctl, headSlot);
        const tail = Atomics.load(this.ctl, tailSlot);
        const n = Math.min(head - tail, into.length);
        for (let i = 0; i < n; ++i) into[i] = this.bytes[(tail + i) % ringBytes];
        Atomics.store(this.ctl, tailSlot, tail + n);
        return n;
    }

    // The worker: sleeps until a line comes or `ms` pass.
    sleep(ms) {
        const seq = Atomics.load(this.ctl, seqSlot);
        if (this.pending() || ms <= 0) return;
        Atomics.wait(this.ctl, seqSlot, seq, ms);
    }
}
