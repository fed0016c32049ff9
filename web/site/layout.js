// The screen's size on the page, as the window sizes its picture: the 640 x 400 screen (or 640 x
// 480 at 4:3) at the largest whole-number scale of the display's pixels that fits the room the
// page's other parts leave. A dense display (a phone: 2 or more device pixels a CSS pixel) has the
// screen as large as fits instead, as has a room where even scale 1 does not fit, or `fill`; the
// shape is kept. The canvas's backing store stays 640 x 400. CSS scales it with sharp pixels. A
// scale that is not whole has the sharp filter: the largest whole scale, then only the last step
// smoothed. Under 2, CSS smooths the canvas itself (the class `smooth`: the whole step is 1).
// From 2 on, a copy of the screen at the whole scale (WholeStep) is shown smoothed, over which the
// canvas lies unseen and takes the mouse and touches.
//
// The screen stays where it is when the parts under it change (the status line, the end
// buttons, the drive's list, the Share field): the page's top margin centres the screen and its
// steady controls in the viewport. The controls that come and go (`passing`: the status line,
// the end buttons) and what comes after the controls only lengthen the page. The legend keeps
// the tallest height it has had at the viewport's size, so fewer lines leave the screen put.
//
// The key bar's rows are kept even: where its buttons are a finger's targets (a grid), in as few
// rows as fit and as many columns as fill those rows evenly; else (a flow that wraps) the bar
// as narrow as keeps its number of rows. The last row is not left with a lone button while the
// others are full, whatever the number of buttons.
import { screenHeight, screenWidth } from './screen.js';

// The picture's height at scale 1.
const pictureHeight = (aspect) => (aspect === '4:3' ? 480 : screenHeight);

// The picture's size in CSS pixels for a room of roomW x roomH CSS pixels on a display of
// `ratio` device pixels a CSS pixel.
function pictureSize(roomW, roomH, ratio, aspect, fill) {
    const height = pictureHeight(aspect);
    const fits = Math.min(roomW * ratio / screenWidth, roomH * ratio / height);
    const whole = Math.floor(fits);
    const scale = fill || whole < 1 || ratio >= 2 ? fits : whole;
    // A last step to smooth: by CSS under 2, else from a copy at the whole scale.
    const last = scale !== whole;
    return { width: screenWidth * scale / ratio, height: height * scale / ratio,
        smooth: last && whole < 2, whole: last && whole >= 2 ? whole : 0 };
}

// The sharp filter's whole step from scale 2 on: a canvas the screen is copied to at each of the
// display's frames, `scale` device pixels a screen pixel with hard edges, shown smoothed at the
// screen's size.
class WholeStep {
    constructor(screen) {
        this.screen = screen;
        this.copy = null;
        this.running = false;
    }

    show(scale, width, height) {
        this.screen.classList.toggle('over-whole-step', scale >= 2);
        if (scale < 2) {
            this.copy?.remove();
            this.copy = null;
            return;
        }
        if (this.copy === null) {
            this.copy = document.createElement('canvas');
            this.copy.className = 'whole-step';
            this.copy.setAttribute('aria-hidden', 'true');
            this.screen.before(this.copy);
        }
        const h = Math.round(height / width * screenWidth * scale);
        if (this.copy.width !== screenWidth * scale || this.copy.height !== h) {
            this.copy.width = screenWidth * scale;
            this.copy.height = h;
        }
        this.copy.style.width = `${width}px`;
        this.copy.style.height = `${height}px`;
        if (!this.running) this.draw();
    }

    draw() {
        this.running = this.copy !== null;
        if (!this.running) return;
        const context = this.copy.getContext('2d', { alpha: false });
        context.imageSmoothingEnabled = false;
        context.drawImage(this.screen, 0, 0, this.copy.width, this.copy.height);
        requestAnimationFrame(() => this.draw());
    }
}

// A screen too low for the screen and its controls under it (a phone on its side) has them beside.
const beside = () => window.innerWidth > window.innerHeight && window.innerHeight < 560;

// The number of rows the buttons are laid out in.
const rowsOf = (buttons) => new Set(buttons.map((b) => b.offsetTop)).size;

// Keeps a key bar's rows even. Laid out as a grid: as few rows as the buttons' least width
// allows, and the buttons spread evenly over them. Laid out as a flow that wraps: the bar as
// narrow as holds its buttons in the same number of rows, which fills the last row the most.
function tidyRows(bar) {
    const style = getComputedStyle(bar);
    const buttons = [...bar.children].filter((b) => !b.hidden);
    bar.style.gridTemplateColumns = '';
    bar.style.maxWidth = '';
    if (buttons.length === 0) return;
    if (style.display !== 'grid') {
        const rows = rowsOf(buttons);
        if (rows === 1) return;
        let [narrow, wide] = [0, Math.ceil(bar.getBoundingClientRect().width)];
        while (wide - narrow > 1) {
            const width = Math.floor((narrow + wide) / 2);
            bar.style.maxWidth = `${width}px`;
            if (rowsOf(buttons) === rows) wide = width;
            else narrow = width;
        }
        bar.style.maxWidth = `${wide}px`;
        return;
    }
    const least = parseFloat(getComputedStyle(buttons[0]).minWidth) || 44;
    const gap = parseFloat(style.columnGap) || 0;
    const room = bar.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const most = Math.max(1, Math.floor((room + gap) / (least + gap)));
    const columns = Math.ceil(buttons.length / Math.ceil(buttons.length / most));
    bar.style.gridTemplateColumns = `repeat(${columns}, minmax(${least}px, 1fr))`;
}

export class Layout {
    // `canvas` is scaled; `controls` (the legend, the text field, the key bar) go under it, or
    // beside it on a low screen; `alongside` are made as wide as the screen when under it;
    // `passing` are controls that come and go and take no room from the screen; `bar` is the
    // key bar, whose rows are kept tidy.
    constructor(canvas, { controls, alongside = [], passing = [], bar = null, aspect = 'square',
        fill = false }) {
        this.canvas = canvas;
        this.wholeStep = new WholeStep(canvas);
        this.controls = controls;
        this.alongside = alongside;
        this.passing = passing;
        this.bar = bar;
        this.room = null; // the room the alongside's heights are kept for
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
        const side = beside();
        document.documentElement.classList.toggle('controls-beside', side);
        if (this.bar !== null) tidyRows(this.bar);
        const view = window.visualViewport;
        const viewW = view ? view.width : window.innerWidth;
        const viewH = view ? view.height : window.innerHeight;
        // The controls alongside keep the tallest height they have had in this room: a legend
        // of fewer lines (a dialog's, the run's end) leaves the screen where it is.
        const room = [viewW, viewH, side, this.aspect, this.fill].join(' ');
        if (room !== this.room) {
            for (const element of this.alongside) element.style.minHeight = '';
            this.room = room;
        }
        let size = null;
        if (side) {
            for (const element of this.alongside) element.style.width = '';
            size = this.pictureIn(viewW - this.steadySize().width, viewH);
        } else {
            // The legend under the screen is as wide as the screen, and as tall as its lines
            // wrap to at that width: a few rounds settle both.
            let width = viewW;
            for (let round = 0; round < 3; ++round) {
                for (const element of this.alongside) element.style.width = `${width}px`;
                size = this.pictureIn(viewW, viewH - this.steadySize().height);
                if (size.width === width) break;
                width = size.width;
            }
        }
        for (const element of this.alongside) {
            const height = element.getBoundingClientRect().height;
            if (height > (parseFloat(element.style.minHeight) || 0)) {
                element.style.minHeight = `${height}px`;
            }
        }
        this.canvas.style.width = `${size.width}px`;
        this.canvas.style.height = `${size.height}px`;
        this.canvas.classList.toggle('smooth', size.smooth);
        this.wholeStep.show(size.whole, size.width, size.height);
        this.centre(side, viewH);
    }

    // The top margin that centres the screen and its controls in the viewport. Beside the
    // controls, the screen is centred on their steady height, not on what comes and goes.
    centre(side, viewH) {
        const main = this.canvas.closest('main');
        if (main === null) return;
        const screenH = this.canvas.getBoundingClientRect().height;
        const controlsH = this.steadySize().height;
        const height = side ? Math.max(screenH, controlsH) : screenH + controlsH;
        main.style.paddingTop = `${Math.max(0, Math.floor((viewH - height) / 2))}px`;
        let frame = this.canvas;
        while (frame.parentElement !== main) frame = frame.parentElement;
        frame.style.marginTop = side ? `${Math.max(0, Math.floor((controlsH - screenH) / 2))}px` : '';
    }

    // The controls' size without those that come and go.
    steadySize() {
        const size = outerSize(this.controls);
        for (const element of this.passing) size.height -= outerSize(element).height;
        return size;
    }

    // The picture's size in a room of the page's.
    pictureIn(roomW, roomH) {
        return pictureSize(Math.max(1, roomW), Math.max(1, roomH), window.devicePixelRatio || 1,
            this.aspect, this.fill);
    }
}

// An element's size with its margins; nothing when it does not show or lies out of the flow.
function outerSize(element) {
    const style = getComputedStyle(element);
    if (element.hidden || style.display === 'none' || style.position === 'fixed' ||
        style.position === 'absolute') return { width: 0, height: 0 };
    const box = element.getBoundingClientRect();
    return {
        width: box.width + parseFloat(style.marginLeft) + parseFloat(style.marginRight),
        height: box.height + parseFloat(style.marginTop) + parseFloat(style.marginBottom),
    };
}
