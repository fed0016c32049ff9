// Touch on the canvas, as a phone's or tablet's user expects of a mouse program: the pointer
// goes where a finger lands and follows it (a drag moves the pointer, no button down); a tap is
// a left press and release where it lands; a press held still for half a second is the right
// button, released when the finger lifts. One finger counts; the browser's own gestures
// (scrolling, zooming, the mouse events it would make up after a tap) are held back.
const holdMs = 500;
const stillPx = 10; // how far a finger may wander (CSS pixels) and still be held still

// `point(touch)` gives the screen pixel under a touch ({x, y}); `send(line)` the input;
// `sendSettled(line)` sends a tap's release once the program has taken the press
// (input_pacer.js), as a finger's or a mouse's would take that long.
export function listenTouch(canvas, { point, send, sendSettled }) {
    let finger = null; // { id, startX, startY, moved, held, timer }
    const move = (touch) => {
        const { x, y } = point(touch);
        send(`move ${x} ${y}`);
    };
    const find = (list) => [...list].find((t) => t.identifier === finger?.id);

    canvas.addEventListener('touchstart', (event) => {
        event.preventDefault();
        canvas.focus();
        if (finger !== null) return;
        const touch = event.changedTouches[0];
        finger = { id: touch.identifier, startX: touch.clientX, startY: touch.clientY,
            moved: false, held: false, timer: 0 };
        move(touch);
        const mine = finger;
        finger.timer = setTimeout(() => {
            if (finger !== mine || mine.moved) return;
            mine.held = true;
            send('press right');
        }, holdMs);
    }, { passive: false });

    canvas.addEventListener('touchmove', (event) => {
        event.preventDefault();
        const touch = find(event.changedTouches);
        if (!touch) return;
        if (!finger.moved && Math.hypot(touch.clientX - finger.startX,
            touch.clientY - finger.startY) <= stillPx) return;
        finger.moved = true;
        move(touch);
    }, { passive: false });

    const lift = (event, cancelled) => {
        event.preventDefault();
        const touch = find(event.changedTouches);
        if (!touch) return;
        const { held, moved, timer } = finger;
        clearTimeout(timer);
        finger = null;
        if (held) send('release right');
        else if (!moved && !cancelled) {
            const { x, y } = point(touch);
            send(`move ${x} ${y}; press left`);
            sendSettled('release left');
        }
    };
    canvas.addEventListener('touchend', (event) => lift(event, false), { passive: false });
    canvas.addEventListener('touchcancel', (event) => lift(event, true), { passive: false });
}
