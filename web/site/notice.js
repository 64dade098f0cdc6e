// What the page tells the player: a notice above the knobs for what needs reading (several join
// into one), and a polite status line for screen readers. Text only, never markup.
export function notice (text) {
    const element = document.querySelector ('#notice');
    if (element.textContent.includes (text)) return;
    element.hidden = false;
    element.textContent = element.textContent ? `${element.textContent} ${text}` : text;
}

export function status (text) {
    document.querySelector ('#status').textContent = text;
}
