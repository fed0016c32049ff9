// Fullscreen for the whole page (the screen, its legend and the key bar), with the keyboard
// locked where the browser has Keyboard Lock, so that the keys it keeps for itself (Ctrl+W,
// Ctrl+T, Alt+Tab, ESC leaving fullscreen) reach the program; holding ESC still leaves.
export function toggleFullscreen() {
    if (document.fullscreenElement) {
        document.exitFullscreen?.();
        return;
    }
    const page = document.documentElement;
    const request = page.requestFullscreen ?? page.webkitRequestFullscreen;
    if (!request) return;
    Promise.resolve(request.call(page, { navigationUI: 'hide' }))
        .then(() => navigator.keyboard?.lock?.())
        .catch(() => {});
}

// `onChange(fullscreen)` is told when the page enters or leaves fullscreen.
export function watchFullscreen(onChange) {
    document.addEventListener('fullscreenchange', () => {
        const on = document.fullscreenElement !== null;
        if (!on) navigator.keyboard?.unlock?.();
        onChange(on);
    });
}
