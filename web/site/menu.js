// A small popup menu of buttons (the MIDI learn menu, the preset menu): opened at a point with
// its items, walked by the arrow keys, closed by Escape, Tab or a click elsewhere, giving the focus
// back to the element it was opened from. Items: { label, action, enabled, checked } or null for
// a separator; labels are text.
const menuElement = () => document.querySelector ('#menu');

export function openMenu (state, { label, items, x, y, owner, after = () => {} }) {
    const menu = menuElement();
    menu.replaceChildren();
    menu.setAttribute ('aria-label', label);
    for (const item of items) {
        if (!item) { menu.append (document.createElement ('hr')); continue; }
        const button = document.createElement ('button');
        button.type = 'button';
        button.textContent = item.label;
        button.setAttribute ('role', item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem');
        if (item.checked !== undefined) button.setAttribute ('aria-checked', String (item.checked));
        button.disabled = item.enabled === false;
        button.addEventListener ('click', () => { closeMenu (state); item.action(); after(); });
        menu.append (button);
    }
    menu.hidden = false;
    state.menuOwner = owner;
    const box = menu.getBoundingClientRect();
    menu.style.left = `${Math.max (4, Math.min (x, innerWidth - box.width - 4))}px`;
    menu.style.top = `${Math.max (4, Math.min (y, innerHeight - box.height - 4))}px`;
    menu.querySelector ('button:not(:disabled)')?.focus();
}

export function closeMenu (state) {
    const menu = menuElement();
    if (menu.hidden) return;
    menu.hidden = true;
    state.menuOwner?.focus ({ preventScroll: true });
    state.menuOwner = null;
}

export function isInMenu (target) {
    return menuElement().contains (target);
}

// A key while the menu is open; true when the menu used it.
export function menuKey (state, e) {
    const menu = menuElement();
    if (menu.hidden) return false;
    const buttons = [...menu.querySelectorAll ('button:not(:disabled)')];
    const at = buttons.indexOf (document.activeElement);
    if (e.key === 'Escape' || e.key === 'Tab') { e.preventDefault(); closeMenu (state); return true; }
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        buttons[(at + (e.key === 'ArrowDown' ? 1 : buttons.length - 1)) % buttons.length]?.focus();
        return true;
    }
    return false;
}
