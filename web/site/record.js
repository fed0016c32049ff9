// The Record control on the key bar ([data-action=record]) and the clips it gives. Pressing it
// starts a clip of the screen as shown from that moment (the input line `record start`); pressing
// it again, or the run's end, stops it (`record stop`). The host hands over each finished GIF,
// and the --record GIF of ?record at the run's end. The page then offers the last one: a
// download link and, where the browser shares files, a Share button.

const startLabel = 'rec';
const startTitle = 'Record the screen as a GIF';
const stopLabel = '■ rec';
const stopTitle = 'Stop recording';

// `send(line)` the input; `name` the clip's file name; `offer` the element that offers it;
// `onChange()` is told when the offer appears or goes.
export function makeRecorder({ send, name, offer, onChange }) {
    let button = null;
    let recording = false;
    let ended = false;
    let last = null;
    let url = null;

    const show = (on) => {
        recording = on;
        if (button === null) return;
        button.setAttribute('aria-pressed', String(on));
        button.textContent = on ? stopLabel : startLabel;
        button.title = on ? stopTitle : startTitle;
        button.setAttribute('aria-label', on ? stopTitle : startTitle);
    };

    const control = {
        id: 'record', label: startLabel, title: startTitle, toggle: false,
        action: (b) => {
            button = b;
            if (ended) return;
            send(recording ? 'record stop' : 'record start');
            show(!recording);
        },
    };

    function offerClip(bytes) {
        last = new Uint8Array(bytes);
        const file = new File([last], name, { type: 'image/gif' });
        if (url !== null) URL.revokeObjectURL(url);
        url = URL.createObjectURL(file);
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.dataset.action = 'record-download';
        link.textContent = `Download the clip (${name}, ${Math.ceil(last.length / 1024)} KB)`;
        const share = document.createElement('button');
        share.type = 'button';
        share.dataset.action = 'record-share';
        share.textContent = 'Share';
        share.hidden = !navigator.canShare?.({ files: [file] });
        share.addEventListener('click', () => {
            navigator.share({ files: [file], title: name }).catch(() => {});
        });
        offer.replaceChildren(link, ' ', share);
        offer.hidden = false;
        onChange?.();
    }

    return {
        control,
        // The control stands for a clip being recorded; ?record's recording from the start is
        // the run's own, not the control's.
        bind(bar) { button = bar.querySelector('[data-control="record"]'); },
        clip: offerClip,
        // The run has ended: a clip being recorded is stopped by it; no new one can start.
        ended() {
            ended = true;
            show(false);
            if (button !== null) button.disabled = true;
        },
        recording: () => last,
    };
}
