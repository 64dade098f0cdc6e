// The OUT meter: the loudest block of the last ~20 ms, falling back 20 dB a second like a needle.
export function showPeak (meterState, peak) {
    const now = performance.now();
    meterState.shown = Math.max (peak, meterState.shown * Math.pow (10, -(now - meterState.shownAt) / 1000));
    meterState.shownAt = now;
    const shown = meterState.shown;
    const meter = document.querySelector ('#out');
    const db = 20 * Math.log10 (Math.max (shown, 1e-6));
    meter.querySelector ('.meter-fill').style.width = `${Math.max (0, Math.min (1, (db + 60) / 60)) * 100}%`;
    meter.toggleAttribute ('data-hot', shown > 0.92);
    meter.setAttribute ('aria-valuenow', shown.toFixed (4));
    meter.setAttribute ('aria-valuetext', shown < 1e-4 ? 'silent' : `${db.toFixed (0)} dB`);
}
