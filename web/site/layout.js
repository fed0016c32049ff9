// The screen's size on the page, as the window sizes its picture: the 640 x 400 screen (or 640 x
// 480 at 4:3) at the largest whole-number scale of the display's pixels that fits the room the
// page's other parts leave, centred; when even scale 1 does not fit (a phone), or with `fill`,
// as large as fits with its shape kept. The canvas's backing store stays 640 x 400; CSS scales
// it with sharp pixels.
import { HEIGHT, WIDTH } from './screen.js';

// The picture's height at scale 1.
export const pictureHeight = (aspect) => (aspect === '4:3' ? 480 : HEIGHT);

// The picture's size in CSS pixels for a room of roomW x roomH CSS pixels on a display of
// `ratio` device pixels a CSS pixel.
export function pictureSize(roomW, roomH, ratio, aspect, fill) {
    const height = pictureHeight(aspect);
    const fits = Math.min(roomW * ratio / WIDTH, roomH * ratio / height);
    const whole = Math.floor(fits);
    const scale = fill || whole < 1 ? fits : whole;
    return { width: WIDTH * scale / ratio, height: height * scale / ratio };
}

export class Layout {
    // `canvas` is scaled; `others` are the elements that share the page's height with it.
    constructor(canvas, others, { aspect = 'square', fill = false } = {}) {
        this.canvas = canvas;
        this.others = others;
        this.aspect = aspect;
        this.fill = fill;
        window.addEventListener('resize', () => this.fit());
        window.visualViewport?.addEventListener('resize', () => this.fit());
    }

    set(changes) {
        Object.assign(this, changes);
        this.fit();
    }

    fit() {
        const view = window.visualViewport;
        const roomW = view ? view.width : window.innerWidth;
        let roomH = view ? view.height : window.innerHeight;
        for (const element of this.others) {
            if (element.hidden) continue;
            const style = getComputedStyle(element);
            if (style.display === 'none' || style.position === 'fixed' || style.position === 'absolute')
                continue;
            roomH -= element.getBoundingClientRect().height + parseFloat(style.marginTop) +
                parseFloat(style.marginBottom);
        }
        const { width, height } = pictureSize(roomW, Math.max(1, roomH),
            window.devicePixelRatio || 1, this.aspect, this.fill);
        this.canvas.style.width = `${width}px`;
        this.canvas.style.height = `${height}px`;
    }
}
