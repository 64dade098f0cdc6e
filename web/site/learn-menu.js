// A knob's MIDI learn menu (Learn, Forget, Invert, Forget all) and the marks that show the
// mappings: the controller in the knob's corner, the learning knob's outline, the slider's
// description for screen readers.
import { parameters, accessibleName } from './params.js';
import { describe } from './learn.js';
import { openMenu } from './menu.js';
import { status } from './notice.js';

export function openLearnMenu (state, row, x, y, saved) {
    const learn = state.learn;
    const mapping = learn.mappings[row];
    const learning = learn.learning === row;
    const name = accessibleName (parameters[row]);
    const items = [
        { label: learning ? 'Cancel learning' : 'Learn MIDI controller', action: () => {
            if (learning) learn.cancelLearning();
            else { learn.startLearning (row); status (`${name}: move a MIDI controller to learn it; Escape cancels`); }
        } },
        { label: mapping ? `Forget MIDI controller (${describe (mapping)})` : 'Forget MIDI controller', enabled: !!mapping,
          action: () => learn.forget (row) },
        { label: 'Invert', enabled: !!mapping, checked: !!mapping?.inverted, action: () => learn.setInverted (row, !mapping.inverted) },
        null,
        { label: 'Forget all MIDI controllers', enabled: learn.hasMappings(), action: () => learn.forgetAll() },
    ];
    openMenu (state, { label: `MIDI learn: ${name}`, items, x, y, owner: state.cells[row].input,
                       after: () => { showLearn (state); saved(); } });
}

export function showLearn (state) {
    state.cells.forEach (({ cell, mark, input }, row) => {
        const mapping = state.learn.mappings[row];
        mark.textContent = mapping ? `CC${mapping.controller}` : '';
        cell.toggleAttribute ('data-learning', state.learn.learning === row);
        input.setAttribute ('aria-description', mapping ? `MIDI ${describe (mapping)}${mapping.inverted ? ', inverted' : ''}` : '');
    });
}

// A press on the knob that is learning cancels it (the plug-in's click on the waiting knob).
export function pressCancelsLearning (state, row) {
    if (state.learn.learning !== row) return false;
    state.learn.cancelLearning();
    showLearn (state);
    return true;
}
