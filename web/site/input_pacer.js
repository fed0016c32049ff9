// The input lines in the order they came, with a button's release held back until the program
// has taken the press: a click or a tap whose press and release come at once (a touchpad's tap,
// a finger's tap, a scripted click) would otherwise reach a program that looks at the buttons from
// time to time as no click at all. A held line goes once the program waits for input again after
// the press and a few of the display's retraces have passed (a program may look at the keyboard
// before the buttons), or after at most a quarter of a second; the lines after it wait their turn.
//
// No line is dropped: while the input ring is full (the program is busy and takes no input) the
// lines wait here and go as the program takes the ones before. Pointer moves that pile up meanwhile
// are merged: a move that follows a move still waiting takes its place, as the pointer's last
// place is all the program sees of them. A key or a button never merges.
const leastMs = 50;
const holdMs = 250;
const retryMs = 10;
const isMove = (line) => /^move -?\d+ -?\d+$/.test(line);

export class InputPacer {
    // `write(line)` hands a line to the program, and is false when the ring has no room for it;
    // `later(again)` calls `again` a moment later, to try again.
    constructor(write, later = (again) => setTimeout(again, retryMs)) {
        this.write = write;
        this.later = later;
        this.queue = []; // [line, held]
        this.holding = false;
        this.retrying = false;
    }

    send(line) {
        const last = this.queue.at(-1);
        if (isMove(line) && last !== undefined && !last[1] && isMove(last[0])) last[0] = line;
        else this.queue.push([line, false]);
        this.pump();
    }

    // A line that goes once the program has taken the ones before it.
    sendSettled(line) {
        this.queue.push([line, true]);
        this.pump();
    }

    pump() {
        while (!this.holding && this.queue.length > 0) {
            const [line, held] = this.queue[0];
            if (held) {
                this.queue[0][1] = false;
                this.holding = true;
                const least = new Promise((resolve) => setTimeout(resolve, leastMs));
                Promise.all([least, programSettled(holdMs)]).then(() => {
                    this.holding = false;
                    this.pump();
                });
                return;
            }
            if (!this.write(line)) {
                if (!this.retrying) {
                    this.retrying = true;
                    this.later(() => {
                        this.retrying = false;
                        this.pump();
                    });
                }
                return;
            }
            this.queue.shift();
        }
    }
}

// Resolves when the program next begins to wait for input (the page's state becomes 'waiting'
// after being something else), or after at most `ms`.
function programSettled(ms) {
    const root = document.documentElement;
    return new Promise((resolve) => {
        let left = root.dataset.viloState !== 'waiting';
        const observer = new MutationObserver(() => {
            if (root.dataset.viloState !== 'waiting') left = true;
            else if (left) done();
        });
        const timer = setTimeout(done, ms);
        function done() {
            observer.disconnect();
            clearTimeout(timer);
            resolve();
        }
        observer.observe(root, { attributes: true, attributeFilter: ['data-vilo-state'] });
    });
}
