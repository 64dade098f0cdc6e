// The page's naming field and number choice: one modal dialog that asks for a preset's name or
// its program number (Enter takes it, Escape cancels). Resolves to the answer, or null.
export function askName (title, initial = '') {
    return ask (title, 'name', (dialog) => {
        const input = dialog.querySelector ('#ask-name');
        input.value = initial;
        return () => (input.value.trim() === '' ? null : input.value);
    });
}

// choices: [{ value, label }]; current: the value chosen at first.
export function askChoice (title, choices, current) {
    return ask (title, 'choice', (dialog) => {
        const select = dialog.querySelector ('#ask-choice');
        select.replaceChildren (...choices.map (({ value, label }) => new Option (label, value)));
        select.value = current;
        return () => select.value;
    });
}

function ask (title, kind, prepare) {
    const dialog = document.querySelector ('#ask');
    dialog.querySelector ('#ask-title').textContent = title;
    dialog.dataset.kind = kind;
    const answer = prepare (dialog);
    // Enter takes the answer from the number list too (a list does not submit its form by itself).
    dialog.querySelector ('#ask-choice').onkeydown = (e) => { if (e.key === 'Enter') { e.preventDefault(); dialog.close ('ok'); } };
    dialog.returnValue = '';
    dialog.showModal();
    dialog.querySelector (kind === 'name' ? '#ask-name' : '#ask-choice').focus();
    return new Promise ((resolve) => {
        dialog.addEventListener ('close', () => resolve (dialog.returnValue === 'ok' ? answer() : null), { once: true });
    });
}
